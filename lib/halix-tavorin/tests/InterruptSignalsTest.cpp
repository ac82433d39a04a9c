#include <Halix/Tavorin/InterruptSignals.h>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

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
