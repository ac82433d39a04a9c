/*
 * Tests Timer on the fixture's manual clock, and ManualTimer, which moves only by its own advance
 * calls, backward included. For both, restart returns the time since the start or last restart and
 * begins the next lap from zero.
 */
#include <Halix/Time/ManualTimer.h>
#include <Halix/Time/Timer.h>

#include "support/ManualTimeSource.h"

#include <gtest/gtest.h>

using namespace Halix;

class TimerTest : public HalixTest::ManualClockTest
{
};

TEST_F(TimerTest, RestartReturnsTheLap)
{
    // The clock reads 2 s before construction, so started=2 and elapsed counts only from
    // construction.
    advance(2000000);
    Timer timer;
    advance(1500000);
    EXPECT_EQ(1500000, timer.getElapsed().asMicroseconds());
    EXPECT_EQ(UString("Timer(elapsed=1.5started=2)"), timer.toStringDebug());

    EXPECT_EQ(1500000, timer.restart().asMicroseconds());
    advance(200);
    EXPECT_EQ(200, timer.restart().asMicroseconds());
    EXPECT_EQ(0, timer.restart().asMicroseconds());
    EXPECT_EQ(UString("elapsed=0"), timer.toString());
}

TEST(ManualTimerTest, MovesOnlyWhenAdvanced)
{
    ManualTimer timer;
    EXPECT_EQ(0, timer.getElapsed().asMicroseconds());
    timer.advance(Timestamp::seconds(0.5));
    EXPECT_EQ(UString("ManualTimer(elapsed=0.5)"), timer.toStringDebug());
    // A negative advance moves the timer back: 0.5 - 0.2 = 0.3 s.
    timer.advance(Timestamp::seconds(-0.2));
    EXPECT_EQ(300000, timer.getElapsed().asMicroseconds());

    EXPECT_EQ(300000, timer.restart().asMicroseconds());
    EXPECT_EQ(0, timer.getElapsed().asMicroseconds());
    EXPECT_EQ(UString("elapsed=0"), timer.toString());
}
