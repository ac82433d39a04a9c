/*
 * Tests SteppedTimer on a manual clock that the fixture moves with advance. restart releases the
 * time since the last step only once a whole step is due. The amount by which a step was late is
 * kept as a reserve that makes the next step due that much earlier. The reserve is not capped, so
 * it can pass several calls in a row. Without a usable positive rate the timer is unpaced and
 * releases every lap, and a clock set back releases nothing and clears the reserve.
 */
#include <Halix/Time/SteppedTimer.h>

#include "support/ManualTimeSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Halix;

class SteppedTimerTest : public HalixTest::ManualClockTest
{
};

TEST_F(SteppedTimerTest, IsUnpacedWithoutAPositiveRate)
{
    // 1e7 steps per second would be a step below one microsecond, so it is unpaced like zero,
    // negative and NaN.
    const double rates[] = {0.0, -5.0, std::nan(""), 1e7};
    for (const double rate : rates)
    {
        SteppedTimer timer(rate);
        EXPECT_EQ(0, timer.getTargetDt().asMicroseconds()) << rate;
        advance(1234);
        EXPECT_EQ(1234, timer.restart().asMicroseconds()) << rate;
        advance(1);
        EXPECT_EQ(1, timer.restart().asMicroseconds()) << rate;
        EXPECT_EQ(0, timer.restart().asMicroseconds()) << rate;
    }
}

TEST_F(SteppedTimerTest, ReleasesWholeStepsAndCarriesTheOvershoot)
{
    // At 60 steps per second: withheld before 16,666 us, then the real time since the previous step
    // is released and the overshoot carried, so the next step falls due that much earlier.
    struct Step
    {
        const char* name;
        int64_t advance;
        int64_t released;
        int64_t reserve;
    };
    // Trace: at 20,000 us the 16,666 step is late by 3,334, which is kept; the next step is then
    // due after 16,666 - 3,334 = 13,332 us, so 13,331 is withheld and one more microsecond
    // releases it all with nothing left over.
    const Step steps[] = {
        {"not yet due", 10000, 0, 0},
        {"late by 3,334", 10000, 20000, 3334},
        {"one microsecond early", 13331, 0, 3334},
        {"exactly due", 1, 13332, 0},
    };
    SteppedTimer timer(60.0);
    EXPECT_EQ(16666, timer.getTargetDt().asMicroseconds());
    int64_t now = 0;
    for (const Step& step : steps)
    {
        advance(step.advance);
        now += step.advance;
        EXPECT_EQ(step.released, timer.restart().asMicroseconds()) << step.name;
        EXPECT_EQ(step.reserve, timer.getReserve().asMicroseconds()) << step.name;
    }
    // started is the clock at the last released step: 10,000 + 10,000 + 13,331 + 1 = 33,332.
    EXPECT_EQ(now, timer.getStarted().asMicroseconds());
}

TEST_F(SteppedTimerTest, CatchesUpAfterAStall)
{
    // A stall of 100,000 us at 60 steps per second, then calls every 1,000 us: the carried reserve
    // lets five of them through back to back before stepping resumes.
    struct Step
    {
        int64_t advance;
        int64_t released;
        int64_t reserve;
    };
    // Trace: 100,000 - 16,666 = 83,334, and each 1,000 us call then adds 1,000 and spends 16,666
    // (83,334 + 1,000 - 16,666 = 67,668). At 5,004 + 1,000 = 6,004, short of 16,666, the call is
    // withheld and the reserve is kept.
    const Step steps[] = {
        {100000, 100000, 83334}, {1000, 1000, 67668}, {1000, 1000, 52002}, {1000, 1000, 36336},
        {1000, 1000, 20670},     {1000, 1000, 5004},  {1000, 0, 5004},
    };
    SteppedTimer timer(60.0);
    int step = 0;
    for (const Step& s : steps)
    {
        advance(s.advance);
        EXPECT_EQ(s.released, timer.restart().asMicroseconds()) << "step " << step;
        EXPECT_EQ(s.reserve, timer.getReserve().asMicroseconds()) << "step " << step;
        ++step;
    }
}

TEST_F(SteppedTimerTest, ResumesOneStepAfterTheClockWasSetBack)
{
    const double rates[] = {60.0, 0.0};
    for (const double rate : rates)
    {
        SteppedTimer timer(rate);
        advance(20000);
        timer.restart();
        // Setting the clock back half a second after a step leaves negative elapsed time, which is
        // released as nothing.
        advance(-500000);
        EXPECT_EQ(0, timer.restart().asMicroseconds()) << rate;
        EXPECT_EQ(0, timer.getReserve().asMicroseconds()) << rate;
        // With rate 0 the target is 0, so this advances one microsecond and releases exactly that.
        advance(timer.getTargetDt().asMicroseconds() + 1);
        EXPECT_EQ(timer.getTargetDt().asMicroseconds() + 1, timer.restart().asMicroseconds()) << rate;
    }
}

TEST_F(SteppedTimerTest, DescribesItself)
{
    // The clock reads 11,983,334 us at construction, so after the 17,666 us step the timer started
    // at 12 s and holds a 1,000 us reserve.
    advance(11983334);
    SteppedTimer timer(60.0);
    advance(17666);
    ASSERT_EQ(17666, timer.restart().asMicroseconds());
    advance(249000);
    // elapsed shows 0.25: the 249,000 us since the step plus the 1,000 us reserve.
    EXPECT_EQ(UString("elapsed=0.25, targetDt=0.016666, targetFps=60"), timer.toString());
    EXPECT_EQ(UString("SteppedTimer(elapsed=0.25, targetDt=0.016666, targetFps=60reserve=0.001started=12)"),
              timer.toStringDebug());
}
