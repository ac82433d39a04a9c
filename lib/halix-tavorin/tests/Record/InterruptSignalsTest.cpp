#include "support/FailingThreadStarts.h"

#include <Halix/Tavorin/Record/InterruptSignals.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

using namespace Halix;

namespace {

volatile std::sig_atomic_t earlierHandlerSaw = 0;

extern "C" void earlierHandler(int signal)
{
    earlierHandlerSaw = signal;
}

// The handler a test finds in place, and puts back when it ends.
class HandlerInPlace {
public:
    HandlerInPlace(int signal, void (*handler)(int)) : signal(signal) { previous = std::signal(signal, handler); }
    ~HandlerInPlace() { std::signal(signal, previous); }
    HandlerInPlace(const HandlerInPlace&) = delete;
    HandlerInPlace& operator=(const HandlerInPlace&) = delete;

private:
    int signal;
    void (*previous)(int);
};

} // namespace

// The first signal is kept and the process goes on; once the object is gone the handler it found
// gets the signals again.
TEST(InterruptSignalsTest, KeepsTheFirstSignalAndPutsTheEarlierHandlerBack)
{
    for (const auto& [first, name] :
         {std::pair{SIGINT, "SIGINT"}, std::pair{SIGTERM, "SIGTERM"}, std::pair{SIGHUP, "SIGHUP"}}) {
        SCOPED_TRACE(first);
        HandlerInPlace interrupt(SIGINT, &earlierHandler);
        HandlerInPlace terminate(SIGTERM, &earlierHandler);
        HandlerInPlace hangUp(SIGHUP, &earlierHandler);
        earlierHandlerSaw = 0;
        {
            InterruptSignals signals;
            EXPECT_EQ(signals.getSignal(), 0);
            std::raise(first);
            EXPECT_EQ(signals.getSignal(), first);
            EXPECT_STREQ(signals.getSignalName(), name);
        }
        EXPECT_EQ(earlierHandlerSaw, 0);
        std::raise(first);
        EXPECT_EQ(earlierHandlerSaw, first);
    }
}

// An ignored signal stays ignored (a run under nohup keeps running when its terminal closes).
TEST(InterruptSignalsTest, AnIgnoredSignalStaysIgnored)
{
    for (int signal : {SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        HandlerInPlace ignored(signal, SIG_IGN);
        InterruptSignals signals;
        std::raise(signal);
        EXPECT_EQ(signals.getSignal(), 0);
    }
}

// While the object lives, a closed output pipe and a write past the limit on a file's size never
// end the process: the write fails (EPIPE, EFBIG) and the run goes on. The handler found before is
// put back.
TEST(InterruptSignalsTest, AFailedWriteOnlyFailsTheWrite)
{
    struct Case
    {
        const char* name;
        int signal;
        int error;
    };
    for (const Case& c : {Case{"a closed pipe", SIGPIPE, EPIPE}, Case{"past the file size limit", SIGXFSZ, EFBIG}}) {
        SCOPED_TRACE(c.name);
        const std::string file = testing::TempDir() + "interrupt-signals-limit.txt";
        const pid_t child = fork();
        if (child == 0) {
            std::signal(c.signal, SIG_DFL);
            int target = -1;
            if (c.signal == SIGPIPE) {
                int ends[2];
                if (pipe(ends) != 0) {
                    std::_Exit(3);
                }
                close(ends[0]);
                target = ends[1];
            } else {
                const rlimit limit{4, 4};
                target = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                if (target < 0 || setrlimit(RLIMIT_FSIZE, &limit) != 0 || write(target, "line", 4) != 4) {
                    std::_Exit(3);
                }
            }
            {
                InterruptSignals signals;
                if (write(target, "line\n", 5) != -1 || errno != c.error || signals.getSignal() != 0) {
                    std::_Exit(1);
                }
            }
            struct sigaction after
            {};
            sigaction(c.signal, nullptr, &after);
            std::_Exit(after.sa_handler == SIG_DFL ? 0 : 2);
        }
        ASSERT_GT(child, 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        std::remove(file.c_str());
    }
}

// A second signal, of either kind, ends a process that did not stop after the first: its default
// effect at once (a service manager sends SIGTERM after the user's Ctrl-C).
TEST(InterruptSignalsTest, ASecondSignalHasItsDefaultEffect)
{
    for (const auto& [first, second] :
         {std::pair{SIGINT, SIGINT}, std::pair{SIGINT, SIGTERM}, std::pair{SIGTERM, SIGINT},
          std::pair{SIGTERM, SIGTERM}, std::pair{SIGHUP, SIGINT}, std::pair{SIGINT, SIGHUP}}) {
        SCOPED_TRACE(std::to_string(first) + " then " + std::to_string(second));
        const pid_t child = fork();
        if (child == 0) {
            std::signal(SIGINT, SIG_DFL);
            std::signal(SIGTERM, SIG_DFL);
            std::signal(SIGHUP, SIG_DFL);
            InterruptSignals signals;
            std::raise(first);
            if (signals.getSignal() != first) {
                std::_Exit(1);
            }
            std::raise(second);
            std::_Exit(2);
        }
        ASSERT_GT(child, 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == second) << status;
    }
}

// A watchdog that cannot start (no room for another thread) fails the object and leaves nothing
// installed: the signals keep their handlers, and a later object works.
TEST(InterruptSignalsTest, AWatchdogThatCannotStartLeavesNothingBehind)
{
    HandlerInPlace interrupt(SIGINT, &earlierHandler);
    {
        const HalixTest::FailingThreadStarts failing;
        EXPECT_THROW(InterruptSignals signals, std::system_error);
    }
    earlierHandlerSaw = 0;
    std::raise(SIGINT);
    EXPECT_EQ(earlierHandlerSaw, SIGINT);
    InterruptSignals signals;
    std::raise(SIGINT);
    EXPECT_EQ(signals.getSignal(), SIGINT);
}

TEST(InterruptSignalsTest, OneAtATime)
{
    InterruptSignals signals;
    EXPECT_ANY_THROW(InterruptSignals second);
}

namespace {

struct ChildEnd
{
    int exitCode = -1;
    std::string err;
};

// Runs `body` in a child process with its standard error in a pipe; the child ends with 0 when
// `body` returns.
ChildEnd runChild(const std::function<void()>& body)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        ADD_FAILURE() << "pipe failed";
        return {};
    }
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        dup2(pipeEnds[1], STDERR_FILENO);
        std::signal(SIGINT, SIG_DFL);
        body();
        std::_Exit(0);
    }
    close(pipeEnds[1]);
    ChildEnd end;
    char buffer[256];
    for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof(buffer))) > 0;) {
        end.err.append(buffer, static_cast<size_t>(got));
    }
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    end.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return end;
}

void writeLine(const char* text)
{
    const ssize_t ignored = write(STDERR_FILENO, text, std::strlen(text));
    (void)ignored;
}

} // namespace

// After a signal the watchdog waits as long as the work goes on (here twice its grace period):
// while progress is noted, and while a step that cannot note it is under way on another thread.
// Once it stops the watchdog ends the process, naming what the program was doing.
TEST(InterruptSignalsTest, TheWatchdogNeverCutsWorkThatGoesOn)
{
    const auto workFor = [](const std::function<void()>& step) {
        const auto until =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(2 * InterruptSignals::gracePeriodMs);
        while (std::chrono::steady_clock::now() < until) {
            step();
        }
    };
    const std::vector<std::pair<const char*, std::function<void()>>> works = {
        {"progress noted",
         [&workFor] {
             workFor([] {
                 InterruptSignals::noteProgress();
                 std::this_thread::sleep_for(std::chrono::milliseconds(10));
             });
         }},
        {"one long step on another thread",
         [&workFor] {
             std::thread([&workFor] {
                 const InterruptSignals::Work step;
                 workFor([] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); });
             }).join();
         }},
    };
    for (const auto& [name, work] : works) {
        SCOPED_TRACE(name);
        const ChildEnd end = runChild([&work] {
            InterruptSignals signals;
            signals.setActivity("finishing a test");
            std::raise(SIGINT);
            work();
            writeLine("work done\n");
            std::this_thread::sleep_for(std::chrono::minutes(1));
        });
        EXPECT_EQ(end.exitCode, 130);
        EXPECT_EQ(end.err, "work done\nStopped while finishing a test (SIGINT)\n");
    }
}

// Once bounded, the end after a signal stays bounded after the object is gone: a teardown that
// hangs is ended by the watchdog, with its line, or, once the program has told how the run ends,
// without one and with the code the program gave (128 + the signal when the program wrote its
// line but gave no code).
TEST(InterruptSignalsTest, ABoundedExitCoversWhatComesAfterTheObject)
{
    struct Case
    {
        const char* name;
        // The program's own last line, when it writes one.
        bool tells;
        int toldExitCode;
        int exitCode;
        const char* err;
    };
    const Case cases[] = {
        {"untold", false, -1, 130, "object gone\nStopped by SIGINT: the program did not end in time on its own\n"},
        {"told", false, 1, 1, "object gone\n"},
        {"a line without a code", true, -1, 130, "stopped\nobject gone\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ChildEnd end = runChild([&c] {
            {
                InterruptSignals signals;
                signals.boundTheExit();
                std::raise(SIGINT);
                if (c.tells && InterruptSignals::tellTheEnd()) {
                    writeLine("stopped\n");
                }
                if (c.toldExitCode >= 0) {
                    InterruptSignals::setEndTold(c.toldExitCode);
                }
            }
            writeLine("object gone\n");
            std::this_thread::sleep_for(std::chrono::minutes(1));
        });
        EXPECT_EQ(end.exitCode, c.exitCode);
        EXPECT_EQ(end.err, c.err);
    }
}

// Once the run has told its end, a teardown that hangs (a graphics driver waiting for a thread that
// never started) is ended within the bound with the code told, without a line of the watchdog's,
// standard output flushed; one that ends in time ends as it would have, also where it takes longer
// than the bound because its threads wait for a processor.
TEST(InterruptSignalsTest, ABoundedTeardownEndsWithTheCodeTold)
{
    struct Case
    {
        const char* name;
        bool hangs;
        // The teardown shares one processor with another busy thread for longer than the bound:
        // each waits for it half the time, which comes on top.
        bool busy;
        int exitCode;
        const char* output;
    };
    const Case cases[] = {
        {"hanging", true, false, 3, "the last line\nbuffered"},
        {"ending", false, false, 0, "the last line\nbuffered, object gone\n"},
        {"slow on a busy processor", false, true, 0, "the last line\nbuffered, object gone\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ChildEnd end = runChild([&c] {
            dup2(STDERR_FILENO, STDOUT_FILENO);
            if (c.busy) {
                // The watchdog and the other thread start from here and keep to the same processor.
                cpu_set_t one;
                CPU_ZERO(&one);
                CPU_SET(sched_getcpu(), &one);
                sched_setaffinity(0, sizeof(one), &one);
            }
            {
                InterruptSignals signals;
                signals.boundTheExit();
                writeLine("the last line\n");
                signals.boundTheTeardown(3);
                std::printf("buffered");
                if (c.hangs) {
                    // Waits for what never comes; the test waits for the process's end.
                    for (;;) {
                        pause();
                    }
                }
                if (c.busy) {
                    const auto spin = [] {
                        const auto until = std::chrono::steady_clock::now() +
                                           std::chrono::milliseconds(InterruptSignals::teardownBoundMs * 5 / 4);
                        while (std::chrono::steady_clock::now() < until) {
                        }
                    };
                    std::thread other(spin);
                    spin();
                    other.join();
                }
            }
            std::printf(", object gone\n");
            std::fflush(stdout);
        });
        EXPECT_EQ(end.exitCode, c.exitCode);
        EXPECT_EQ(end.err, c.output);
    }
}
