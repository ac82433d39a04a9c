/*
 * Runs each logging scenario in a fresh child process and compares its captured output, so the
 * start and end banners and the exit status are part of every check. Expected texts carry <now>
 * and [N ms] where times stand, and only match after normalizeLog has processed the output. Where
 * an elapsed count matters, millisecondsAfter reads it from the raw output instead. The tests
 * cover line decoration, which stream each level goes to, the count between decorated lines,
 * logging after the logger has ended, and one logger per loaded library.
 */
#include <Halix/System/Logger.h>
#include <Halix/Time/Sleep.h>

#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

using namespace Halix;
using HalixTest::normalizeLog;
using HalixTest::runInFreshProcess;

namespace {

// __LINE__ is 254 here, so the constant is 258, the line of LOG_ERROR_AT_SOURCE below. Adding or
// removing a line between them changes the line the expected text names.
constexpr long ErrorEntryLine = __LINE__ + 4;
void writeErrorEntry()
{
    // Plain LOG_ERROR writes one line. The AT_SOURCE form adds a second line naming the function,
    // file and line.
    LOG_ERROR("demo", "bad " << "thing");
    LOG_ERROR_AT_SOURCE("demo", "broken program " << 2);
}

} // namespace

TEST(LoggerTest, WritesBannersAndDecoratedLinesByteForByte)
{
    const HalixTest::ChildResult child = runInFreshProcess([] {
        LOG_INFO("halix-base", "answer " << 42 << ' ' << 1.5 << ' ' << UString("text"));
        // getOut writes straight to the log stream, with no level, tag or elapsed count.
        Logger::instance().getOut() << "undecorated" << '\n';
        writeErrorEntry();
    });

    // The exit status is checked first, so a crashed child is reported as a crash rather than as a
    // text mismatch.
    ASSERT_TRUE(child.exitedWith(0));
    EXPECT_EQ("<now> Logging started\n"
              "INFO [halix-base] answer 42 1.5 text [N ms]\n"
              "undecorated\n"
              "ERROR [demo] bad thing [N ms]\n"
              "ERROR [demo] broken program 2 [N ms]\n"
              "  in void {anonymous}::writeErrorEntry() at \"lib/halix-base/tests/LoggerTest.cpp\":" +
                  std::to_string(ErrorEntryLine) +
                  "\n"
                  "<now> Logging ended\n",
              normalizeLog(child.output));
}

// What went wrong goes where people and scripts look for it: ERROR entries (with the second line of
// a program fault) and WARNING lines on standard error, INFO lines on standard output.
TEST(LoggerTest, ErrorsAndWarningsGoToStandardError)
{
    const HalixTest::ChildResult child = runInFreshProcess([] {
        // Standard error goes nowhere: what is captured is standard output alone.
        const int nothing = open("/dev/null", O_WRONLY);
        // From here on, standard error in the child points at /dev/null, so the WARNING and both
        // ERROR lines vanish while the INFO lines remain.
        dup2(nothing, STDERR_FILENO);
        LOG_INFO("t", "shown");
        LOG_WARNING("t", "warned");
        writeErrorEntry();
        LOG_INFO("t", "shown too");
    });

    ASSERT_TRUE(child.exitedWith(0));
    EXPECT_EQ("<now> Logging started\n"
              "INFO [t] shown [N ms]\n"
              "INFO [t] shown too [N ms]\n"
              "<now> Logging ended\n",
              normalizeLog(child.output));

    // Without the redirect the warning does appear, so the capture takes in standard error too.
    // The first half therefore shows the lines went to standard error, not that they were never
    // written.
    const HalixTest::ChildResult both = runInFreshProcess([] { LOG_WARNING("t", "value " << 3); });
    EXPECT_EQ("<now> Logging started\n"
              "WARNING [t] value 3 [N ms]\n"
              "<now> Logging ended\n",
              normalizeLog(both.output));
}

TEST(LoggerTest, CountsFromThePreviousDecoratedLineOnly)
{
    const HalixTest::ChildResult child = runInFreshProcess([] {
        LOG_INFO("t", "first");
        Sleep::milliseconds(30);
        // Undecorated output in between does not restart the count.
        Logger::instance().getOut() << "undecorated" << '\n';
        LOG_INFO("t", "second");
    });

    ASSERT_TRUE(child.exitedWith(0));
    // value_or(-1) turns a missing "second" line into a failed check. A count of at least 30 shows
    // the undecorated line did not reset the clock.
    EXPECT_GE(HalixTest::millisecondsAfter(child.output, "second").value_or(-1), 30) << child.output;
}

TEST(LoggerTest, ElapsedMillisecondsTruncateTowardZero)
{
    using std::chrono::nanoseconds;
    struct Case
    {
        const char* name;
        int64_t gapNanoseconds;
        int32_t expected;
    };
    const Case cases[] = {
        {"under one millisecond", 999999, 0},
        {"a nanosecond short of two", 1999999, 1},
        {"exactly two", 2000000, 2},
        {"clock set back by 1.5 ms", -1500000, -1},
        {"clock set back by 3 ms", -3000000, -3},
    };
    // The start time only serves as a base; the gap alone decides each result.
    const Logger::TimePoint from{std::chrono::seconds(1700000000)};
    for (const Case& c : cases)
    {
        // -1500000 ns gives -1, not -2, so negative gaps truncate toward zero just as positive
        // ones do.
        EXPECT_EQ(c.expected, Logger::elapsedMilliseconds(from, from + nanoseconds(c.gapNanoseconds))) << c.name;
    }
}

TEST(LoggerTest, GetOutAfterTheEndOfLoggingFailsTheAssertion)
{
    const HalixTest::ChildResult child = runInFreshProcess([] {
        // Registered before the logger exists, so it runs after the logger has ended.
        std::atexit([] {
            try
            {
                LOG_INFO("t", "too late");
            }
            catch (const AssertException& e)
            {
                // Writes with std::cout directly and flushes, since the logger can no longer write
                // and the process is ending.
                std::cout << "refused: " << e.getExpression() << " | " << e.getMessage() << " | " << e.getFunction()
                          << '\n'
                          << std::flush;
            }
        });
        LOG_INFO("t", "in time");
    });

    ASSERT_TRUE(child.exitedWith(0));
    EXPECT_EQ("<now> Logging started\n"
              "INFO [t] in time [N ms]\n"
              "<now> Logging ended\n"
              "refused: out != nullptr | Internal variable 'out' was null. | std::ostream& Halix::Logger::getOut() const\n",
              normalizeLog(child.output));
}

// Each library counts its own milliseconds, but the run shows one pair of banners: the first
// logger writes the start, the last one to end writes the end.
TEST(LoggerTest, EachLibraryHasItsOwnLogger)
{
    const HalixTest::ChildResult child = runInFreshProcess([] {
        using Probe = const void* (*)(const char*);
        // RTLD_LOCAL keeps each library's symbols private, so both can export halixLoggerProbeLog
        // and each dlsym below finds its own copy.
        void* libraryA = dlopen(HALIX_LOGGER_PROBE_A, RTLD_NOW | RTLD_LOCAL);
        void* libraryB = dlopen(HALIX_LOGGER_PROBE_B, RTLD_NOW | RTLD_LOCAL);
        if (libraryA == nullptr || libraryB == nullptr)
        {
            // The child still exits 0 here, so the printed dlerror text shows up in the failing
            // output comparison.
            std::cout << "cannot load: " << dlerror() << '\n';
            return;
        }
        const auto logA = reinterpret_cast<Probe>(dlsym(libraryA, "halixLoggerProbeLog"));
        const auto logB = reinterpret_cast<Probe>(dlsym(libraryB, "halixLoggerProbeLog"));
        // Each probe logs one line and returns an address standing for its logger. Comparing the
        // two addresses below tells whether the libraries share one logger.
        const void* loggerA = logA("first");
        Sleep::milliseconds(40);
        const void* loggerB = logB("second");
        logA("third");
        std::cout << (loggerA == loggerB ? "one logger" : "two loggers") << '\n';
    });

    ASSERT_TRUE(child.exitedWith(0));
    EXPECT_EQ("<now> Logging started\n"
              "INFO [probe-a] first [N ms]\n"
              "INFO [probe-b] second [N ms]\n"
              "INFO [probe-a] third [N ms]\n"
              "two loggers\n"
              "<now> Logging ended\n",
              normalizeLog(child.output));
    // probe-b's line in between did not restart probe-a's count.
    EXPECT_GE(HalixTest::millisecondsAfter(child.output, "third").value_or(-1), 40) << child.output;
}
