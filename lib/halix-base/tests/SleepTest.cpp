/*
 * Tests that a sleep lasts its whole requested time even when a signal interrupts it, and that
 * requests below one microsecond, negative, NaN, infinite or too large for 64-bit microseconds
 * return at once. secondsTaken times a call on the steady clock. InterruptingAlarm, while it is
 * alive, installs a SIGALRM handler and a one-shot 20 ms timer, and on destruction it disarms the
 * timer and restores the previous handler.
 */
#include <Halix/Time/Sleep.h>

#include <gtest/gtest.h>

#include <sys/time.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <functional>
#include <limits>

using namespace Halix;

namespace {

// Written by the signal handler and read by the test, hence volatile sig_atomic_t.
volatile std::sig_atomic_t alarms = 0;

double secondsTaken(const std::function<void()>& sleep)
{
    const auto start = std::chrono::steady_clock::now();
    sleep();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Delivers SIGALRM after 20 ms to a handler installed without SA_RESTART, so it interrupts a sleep.
class InterruptingAlarm
{
public:
    InterruptingAlarm()
    {
        // sa_flags stays zero, leaving out SA_RESTART, so the interrupted sleep call returns early
        // with EINTR rather than being restarted.
        struct sigaction action{};
        action.sa_handler = [](int) { alarms = alarms + 1; };
        sigaction(SIGALRM, &action, &previous);
        itimerval timer{};
        // it_interval stays zero, so the alarm fires once only.
        timer.it_value.tv_usec = 20000;
        setitimer(ITIMER_REAL, &timer, nullptr);
    }
    ~InterruptingAlarm()
    {
        itimerval off{};
        // The timer is disarmed before the old handler is restored, so no pending alarm reaches
        // that handler.
        setitimer(ITIMER_REAL, &off, nullptr);
        sigaction(SIGALRM, &previous, nullptr);
    }

private:
    struct sigaction previous{};
};

} // namespace

TEST(SleepTest, SleepsTheWholeTimeThroughASignal)
{
    // Just over a second, so the request has both a seconds and a sub-second part.
    struct Case
    {
        const char* name;
        std::function<void()> sleep;
    };
    const Case cases[] = {
        {"seconds", [] { Sleep::seconds(1.02); }},
        {"milliseconds", [] { Sleep::milliseconds(1020); }},
        {"microseconds", [] { Sleep::microseconds(1020000); }},
    };
    for (const Case& c : cases)
    {
        alarms = 0;
        double taken = 0.0;
        {
            // Scoped, so the timer and handler are gone before the counts are checked.
            const InterruptingAlarm alarm;
            taken = secondsTaken(c.sleep);
        }
        // Exactly one alarm shows the sleep was interrupted, and a duration of at least 1.02 s
        // shows it went on to sleep the remainder.
        EXPECT_EQ(1, alarms) << c.name;
        EXPECT_GE(taken, 1.02) << c.name;
    }
}

TEST(SleepTest, ReturnsAtOnceBelowOneMicrosecond)
{
    struct Case
    {
        const char* name;
        std::function<void()> sleep;
    };
    const Case cases[] = {
        {"zero seconds", [] { Sleep::seconds(0.0); }},
        {"half a microsecond", [] { Sleep::seconds(0.5e-6); }},
        {"negative seconds", [] { Sleep::seconds(-1.0); }},
        {"not a number", [] { Sleep::seconds(std::nan("")); }},
        {"infinite", [] { Sleep::seconds(std::numeric_limits<double>::infinity()); }},
        {"beyond 64-bit microseconds", [] { Sleep::seconds(1e300); }},
        {"zero milliseconds", [] { Sleep::milliseconds(0); }},
        {"negative milliseconds", [] { Sleep::milliseconds(-5); }},
        {"negative microseconds", [] { Sleep::microseconds(-5); }},
    };
    for (const Case& c : cases)
    {
        // Generous: what matters is that none of them sleeps for long, or forever.
        EXPECT_LT(secondsTaken(c.sleep), 0.5) << c.name;
    }
}
