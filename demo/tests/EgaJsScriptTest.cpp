// The limits an EgaJs script runs under wherever its code runs: frames, the text of its errors,
// finalizers and its end, regular expressions, the engine's steps that copy, fill, grow or collect,
// a pause of the program, and the heap's budget.

#include "frostane2022/EgaJsScript.h"

#include <Halix/System/Exceptions.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace Halix {
namespace {

constexpr const char* function = "EgaJsScriptTest";
const std::string timeout = "RangeError: execution timeout (the call ran longer than 0.1 s)";

// The program's limits are 2 s and 512 MB; the tests use a tenth of a second and 16 MB (the memory
// test no time limit that matters: it is about the budget, and on a loaded machine the page faults
// of filling buffers take seconds).
class EgaJsScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ScriptDeadline::setLimit(std::chrono::milliseconds(100));
        ScriptMemory::setBudget(budget);
    }
    void TearDown() override
    {
        ScriptDeadline::setLimit(programLimit);
        ScriptDeadline::setBackstop(programBackstop);
        ScriptMemory::setBudget(programBudget);
    }

    static double secondsSince(std::chrono::steady_clock::time_point start)
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    // The processor time of the calling thread, which runs the script.
    static double processorSeconds()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) + 1e-9 * double(now.tv_nsec);
    }

    // The resources of the exception the frame at `seconds` throws; "" when it returns.
    std::string frameError(EgaJsScript& script, double seconds, bool first)
    {
        try {
            script.call(seconds, first, function);
            return "";
        } catch (const ErrorException& e) {
            EXPECT_EQ(e.getMessage(), "Duktape JavaScript error");
            EXPECT_EQ(e.getFunction(), function);
            return e.getResources();
        }
    }

    // `body` runs in the first frame and is stopped by the deadline; the next frame runs as usual.
    // The bound is on the processor time the call used, which a busy machine does not stretch, and
    // loose: what it tells apart is a call the limit did not stop.
    void expectStoppedAndUsable(const std::string& body)
    {
        EgaJsScript script("function (t, fb, first) { if (t >= 1) { " + body + " } fb[0] = 5; }", framebuffer,
                           sizeof(framebuffer), function);
        const double before = processorSeconds();
        EXPECT_EQ(frameError(script, 1.0, true), timeout);
        EXPECT_LT(processorSeconds() - before, 5.0);
        framebuffer[0] = 0;
        EXPECT_EQ(frameError(script, 0.0, false), "");
        EXPECT_EQ(framebuffer[0], 5);
    }

    const std::chrono::microseconds programLimit = ScriptDeadline::getLimit();
    const std::chrono::microseconds programBackstop = ScriptDeadline::getBackstop();
    const std::size_t programBudget = ScriptMemory::getBudget();
    static constexpr std::size_t budget = std::size_t(16) << 20;
    uint8_t framebuffer[16] = {};
};

TEST_F(EgaJsScriptTest, TheProgramsLimitsAreTwoSecondsAndHalfAGigabyte)
{
    EXPECT_EQ(programLimit, std::chrono::seconds(2));
    EXPECT_EQ(programBackstop, std::chrono::seconds(30));
    EXPECT_EQ(programBudget, std::size_t(512) << 20);
}

TEST_F(EgaJsScriptTest, ScriptCodeOutsideTheFrameFunctionIsStoppedByTheSameDeadline)
{
    struct Case {
        const char* name;
        const char* body;
    };
    // Each hangs for ever or for many seconds without the deadline around that code.
    const std::vector<Case> cases = {
        {"thrown value whose toString loops", "throw {toString: function () { for (;;) {} }};"},
        {"error with a looping message getter",
         "var e = new Error('x'); Object.defineProperty(e, 'message', {get: function () { for (;;) {} }}); throw e;"},
        {"thrown Proxy with a looping trap", "throw new Proxy({}, {get: function () { for (;;) {} }});"},
        {"toString that loops after catching the timeout",
         "throw {toString: function () { for (;;) { try { for (;;) {} } catch (e) {} } }};"},
        {"catastrophic regular expression", "/^(a+)+$/.test('aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa!');"},
        {"regular expression retried in a loop",
         "for (;;) { try { /^(a+)+$/.test('aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa!'); } catch (e) {} }"},
        // Finalizers made by the Function constructor: a closure would hold its object in a
        // cycle, which only a collection finds.
        {"finalizer of a garbage object that loops",
         "(function () { Duktape.fin({}, new Function('for (;;) {}')); })(); fb[1] = 1;"},
        {"finalizer of a collected cycle that loops",
         "(function () { var o = {}; Duktape.fin(o, function () { for (;;) {} }); })(); Duktape.gc(); fb[1] = 1;"},
        {"finalizer of the dropped result that loops",
         "var o = {}; Duktape.fin(o, new Function('for (;;) {}')); return o;"},
        {"finalizer of the thrown value that loops",
         "var o = new Error('thrown'); Duktape.fin(o, new Function('for (;;) {}')); throw o;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectStoppedAndUsable(c.body);
    }
}

// One native step of the engine, not a loop of the script, that would run for minutes or hours (a
// quadratic search, billions of property reads over a sparse length) or seconds (a sort).
TEST_F(EgaJsScriptTest, NativeStepsThatRunLongAreStoppedByTheDeadline)
{
    struct Case
    {
        const char* name;
        const char* body;
    };
    const std::string setup = "var s = 'a'.repeat(4 << 20); var n = 'a'.repeat(256 << 10) + 'b'; ";
    const std::vector<Case> cases = {
        {"indexOf of a long needle", "s.indexOf(n);"},
        {"lastIndexOf of a long needle", "s.lastIndexOf(n);"},
        {"split by a long separator", "s.split(n);"},
        {"replace of a long pattern", "s.replace(n, '');"},
        {"indexOf over a length of 2^31 - 1", "Array.prototype.indexOf.call({length: 2147483647}, 1);"},
        {"join of a length of 2^32 - 1 without a separator", "Array.prototype.join.call({length: 4294967295}, '');"},
        {"sort of 300,000 numbers as strings",
         "var a = []; for (var i = 0; i < 300000; i++) a.push(i * 7919 % 300007); a.sort();"},
        {"JSON.parse of 100,000 nested brackets, retried",
         "var text = '['.repeat(100000); for (;;) { try { JSON.parse(text); } catch (e) {} }"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectStoppedAndUsable(setup + c.body);
    }
}

// One step of the engine that copies, fills or grows a block of up to hundreds of megabytes, or
// collects a heap full of small strings again and again when the budget refuses an allocation: each
// ran on for a second or more of processor time past a limit of 0.1 s, unnoticed by the engine's
// checks (three times as long at the program's limit and budget), most of it in page faults. A call
// now ends within its limit and a quarter of a second (a second in the sanitizer build); the bound
// checked is twice that. The input is made in a first frame, under a limit and backstop that only a
// hang meets.
//
// The limit of the step is 5 ms: where page faults are cheap (transparent huge pages) the fastest of
// these steps reaches its end or the budget in some 30 ms, which a limit of 0.1 s let it do.
TEST_F(EgaJsScriptTest, StepsThatCopyFillGrowOrCollectAreStoppedByTheDeadline)
{
    struct Case {
        const char* name;
        std::size_t budgetMegabytes;
        const char* input;
        const char* step;
    };
    const std::vector<Case> cases = {
        {"repeat to 200 MB", 256, "", "'ab'.repeat(1e8);"},
        {"Float64Array of 240 MB", 256, "", "new Float64Array(3e7);"},
        {"toUpperCase of 35 M characters", 256, "s = '\\u00e9'.repeat(3.5e7);", "s.toUpperCase();"},
        {"toLowerCase of 35 M characters", 256, "s = '\\u00c9'.repeat(3.5e7);", "s.toLowerCase();"},
        {"encodeURIComponent of 12 M characters", 256, "s = '\\u00e9'.repeat(1.2e7);", "encodeURIComponent(s);"},
        {"decodeURIComponent of 15 M characters", 256, "s = '%C3%A9'.repeat(1.5e7);", "decodeURIComponent(s);"},
        {"a string doubled until the budget refuses it", 256, "", "var d = 'ab'; for (;;) d = d + d;"},
        {"a string doubled, its alloc failed caught", 256, "",
         "var d = 'ab'; for (;;) { try { d = d + d; } catch (e) {} }"},
        {"JSON.parse of a million strings past the budget", 64,
         "var c = []; for (var k = 0; k < 10; k++) { var p = []; for (var i = 0; i < 1e5; i++) "
         "p.push('\"' + (k * 1e5 + i) + '\"'); c.push(p.join(',')); } s = '[' + c.join(',') + ']';",
         "JSON.parse(s);"},
    };
    const auto limit = std::chrono::milliseconds(5);
    const std::string stepTimeout = "RangeError: execution timeout (the call ran longer than 0.005 s)";
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's allocator maps, poisons and quarantines a large block on its own, past the
    // memory functions' reach: half a second more for the blocks of hundreds of megabytes here.
    const auto overrun = std::chrono::milliseconds(1000);
#else
    const auto overrun = std::chrono::milliseconds(250);
#endif
    const double bound = std::chrono::duration<double>(limit + overrun).count();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptMemory::setBudget(c.budgetMegabytes << 20);
        EgaJsScript script(std::string("function (t, fb, first) { if (first) { ") + c.input +
                               " return; } if (t == 1) { " + c.step + " } fb[0] = 5; }",
                           framebuffer, sizeof(framebuffer), function);
        // Only a hang stops the set-up: on a busy machine or in the sanitizer build it takes many
        // seconds of wall-clock time.
        ScriptDeadline::setLimit(std::chrono::minutes(10));
        ScriptDeadline::setBackstop(std::chrono::minutes(10));
        ASSERT_EQ(frameError(script, 0.0, true), "");
        ScriptDeadline::setLimit(limit);
        ScriptDeadline::setBackstop(programBackstop);
        const double before = processorSeconds();
        EXPECT_EQ(frameError(script, 1.0, false), stepTimeout);
        EXPECT_LE(processorSeconds() - before, 2 * bound);
        // The next frame may collect what the stopped step left.
        ScriptDeadline::setLimit(programLimit);
        framebuffer[0] = 0;
        EXPECT_EQ(frameError(script, 2.0, false), "");
        EXPECT_EQ(framebuffer[0], 5);
    }
}

// The backstop counts the time a call runs or waits for a processor, in wall-clock time: the call
// ends long before its limit of processor time (without the backstop it would use all of it).
TEST_F(EgaJsScriptTest, TheBackstopStopsACallWithinItsProcessorTimeLimit)
{
    ScriptDeadline::setLimit(std::chrono::seconds(10));
    ScriptDeadline::setBackstop(std::chrono::milliseconds(300));
    EgaJsScript script("function (t, fb, first) { for (;;) {} }", framebuffer, sizeof(framebuffer), function);
    const double before = processorSeconds();
    EXPECT_EQ(frameError(script, 0.0, true), "RangeError: execution timeout (the call ran longer than 10 s)");
    EXPECT_LT(processorSeconds() - before, 5.0);
}

// A child process runs a call that waits for the test to release it; the test stops the child
// (SIGSTOP, as Ctrl-Z or a debugger does) for twice the backstop in the middle of the call. The
// call, which uses little processor time, returns as usual.
TEST_F(EgaJsScriptTest, APauseOfTheProgramDoesNotCountAgainstTheBackstop)
{
    ScriptDeadline::setLimit(std::chrono::seconds(1));
    ScriptDeadline::setBackstop(std::chrono::seconds(2));
    const std::chrono::seconds pause(4);
    // Shared with the child: [0] released by the test, [1] set by the call when it runs.
    void* shared = mmap(nullptr, sizeof(framebuffer), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(shared, MAP_FAILED);
    auto* flags = static_cast<volatile uint8_t*>(shared);
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        int status = 1;
        try {
            EgaJsScript script("function (t, fb, first) { fb[1] = 1; while (fb[0] == 0) {} }",
                               static_cast<uint8_t*>(shared), sizeof(framebuffer), function);
            script.call(0.0, true, function);
            status = 0;
        } catch (const ErrorException& e) {
            std::fprintf(stderr, "the paused call failed: %s\n", e.getResources().c_str());
        }
        _exit(status);
    }
    // Whatever fails below, the child does not outlive the test.
    struct Reaper {
        pid_t pid;
        int status = -1;
        ~Reaper()
        {
            if (status == -1) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
            }
        }
    } reaper{child};

    const auto start = std::chrono::steady_clock::now();
    while (flags[1] == 0 && secondsSince(start) < 60.0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(flags[1], 1) << "the call did not start";
    int status = 0;
    ASSERT_EQ(kill(child, SIGSTOP), 0);
    ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
    ASSERT_TRUE(WIFSTOPPED(status));
    std::this_thread::sleep_for(pause);
    ASSERT_EQ(kill(child, SIGCONT), 0);
    // The call runs on a little before it is released.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    flags[0] = 1;
    ASSERT_EQ(waitpid(child, &reaper.status, 0), child);
    EXPECT_TRUE(WIFEXITED(reaper.status) && WEXITSTATUS(reaper.status) == 0) << "status " << reaper.status;
    munmap(shared, sizeof(framebuffer));
}

// A number that is no array index (negative, fractional, 2^32 and beyond, NaN) names no byte of the
// framebuffer: nothing is written, and reading it gives no byte either.
TEST_F(EgaJsScriptTest, KeysThatAreNoIndexWriteNoByte)
{
    EgaJsScript script("function (t, fb, first) { var keys = [-1, -0.5, 4294967295, 4294967296, 1e300, -1e300, NaN]; "
                       "for (var i = 0; i < keys.length; i++) { fb[keys[i]] = 5; if (fb[keys[i]] === 5) fb[1] = 1; } "
                       "fb[-0] = 7; }",
                       framebuffer, sizeof(framebuffer), function);
    EXPECT_EQ(frameError(script, 0.0, true), "");
    EXPECT_EQ(framebuffer[0], 7) << "-0 is index 0";
    for (size_t i = 1; i < sizeof(framebuffer); ++i) {
        EXPECT_EQ(framebuffer[i], 0) << i;
    }
}

TEST_F(EgaJsScriptTest, FinalizersRunInFramesAndNotAtTheEnd)
{
    {
        EgaJsScript script("function (t, fb, first) { buffer = fb; Duktape.fin({}, new Function('buffer[0] = 7')); }",
                           framebuffer, sizeof(framebuffer), function);
        EXPECT_EQ(frameError(script, 0.0, true), "");
        EXPECT_EQ(framebuffer[0], 7) << "a finalizer runs inside the frame that dropped its object";
    }
    framebuffer[0] = 0;
    const double before = processorSeconds();
    {
        EgaJsScript script("function (t, fb, first) { kept = {}; Duktape.fin(kept, function () { fb[0] = 9; "
                           "for (;;) {} }); }",
                           framebuffer, sizeof(framebuffer), function);
        EXPECT_EQ(frameError(script, 0.0, true), "");
    }
    EXPECT_LT(processorSeconds() - before, 5.0);
    EXPECT_EQ(framebuffer[0], 0) << "the end of the script ran a finalizer";
}

TEST_F(EgaJsScriptTest, TheHeapStopsAtItsBudgetWithTheScriptsAllocFailedError)
{
    struct Case {
        const char* name;
        const char* body;
        int failingFrame;
    };
    const std::vector<Case> cases = {
        {"4 MB buffers in a loop", "var keep = []; for (;;) keep.push(new ArrayBuffer(4 << 20));", 0},
        {"10 MB kept per frame", "if (first) kept = []; kept.push(new ArrayBuffer(10 << 20));", 1},
    };
    // Filling the buffers takes seconds of page faults on a busy machine: only a hang is stopped.
    ScriptDeadline::setLimit(std::chrono::minutes(10));
    ScriptDeadline::setBackstop(std::chrono::minutes(10));
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EgaJsScript script(std::string("function (t, fb, first) { ") + c.body + " }", framebuffer, sizeof(framebuffer),
                           function);
        for (int frame = 0; frame < c.failingFrame; ++frame) {
            EXPECT_EQ(frameError(script, frame, frame == 0), "");
        }
        const std::string error = frameError(script, c.failingFrame, c.failingFrame == 0);
        EXPECT_NE(error.find("alloc failed"), std::string::npos) << error;
        EXPECT_LE(script.getPeakBytes(), budget);
        EXPECT_GT(script.getPeakBytes(), budget / 2);
    }
    // Without the budget the first script takes gigabytes within the program's time limit.
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, long(3 * budget / 1024));
}

} // namespace
} // namespace Halix
