#include <Halix/Tavorin/Record/InterruptSignals.h>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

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
    for (int first : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(first);
        const int second = first == SIGINT ? SIGTERM : SIGINT;
        HandlerInPlace interrupt(SIGINT, &earlierHandler);
        HandlerInPlace terminate(SIGTERM, &earlierHandler);
        earlierHandlerSaw = 0;
        {
            InterruptSignals signals;
            EXPECT_EQ(signals.getSignal(), 0);
            std::raise(first);
            EXPECT_EQ(signals.getSignal(), first);
            std::raise(second);
            EXPECT_EQ(signals.getSignal(), first);
        }
        EXPECT_EQ(earlierHandlerSaw, 0);
        std::raise(first);
        EXPECT_EQ(earlierHandlerSaw, first);
    }
}

TEST(InterruptSignalsTest, AnIgnoredSignalStaysIgnored)
{
    HandlerInPlace interrupt(SIGINT, SIG_IGN);
    InterruptSignals signals;
    std::raise(SIGINT);
    EXPECT_EQ(signals.getSignal(), 0);
}

// A second Ctrl-C ends a process that did not stop after the first.
TEST(InterruptSignalsTest, ASecondSignalHasItsDefaultEffect)
{
    const pid_t child = fork();
    if (child == 0) {
        std::signal(SIGINT, SIG_DFL);
        InterruptSignals signals;
        std::raise(SIGINT);
        if (signals.getSignal() != SIGINT) {
            std::_Exit(1);
        }
        std::raise(SIGINT);
        std::_Exit(2);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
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

// After a signal the watchdog waits as long as the work notes progress (here twice its grace
// period), then ends the process once progress stops, naming what the program was doing.
TEST(InterruptSignalsTest, TheWatchdogNeverCutsWorkThatGoesOn)
{
    const ChildEnd end = runChild([] {
        InterruptSignals signals;
        signals.setActivity("finishing a test");
        std::raise(SIGINT);
        const auto until =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(2 * InterruptSignals::gracePeriodMs);
        while (std::chrono::steady_clock::now() < until) {
            InterruptSignals::noteProgress();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        writeLine("work done\n");
        std::this_thread::sleep_for(std::chrono::minutes(1));
    });
    EXPECT_EQ(end.exitCode, 130);
    EXPECT_EQ(end.err, "work done\nStopped while finishing a test (SIGINT)\n");
}

// Once bounded, the end after a signal stays bounded after the object is gone: a teardown that
// hangs is ended by the watchdog with its line.
TEST(InterruptSignalsTest, ABoundedExitCoversWhatComesAfterTheObject)
{
    const ChildEnd end = runChild([] {
        {
            InterruptSignals signals;
            signals.boundTheExit();
            std::raise(SIGINT);
        }
        writeLine("object gone\n");
        std::this_thread::sleep_for(std::chrono::minutes(1));
    });
    EXPECT_EQ(end.exitCode, 130);
    EXPECT_EQ(end.err, "object gone\nStopped by SIGINT: the program did not end in time on its own\n");
}
