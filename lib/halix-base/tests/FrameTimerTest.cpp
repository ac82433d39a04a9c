#include <Halix/Time/FrameTimer.h>

#include "support/ManualTimeSource.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

using namespace Halix;

class FrameTimerTest : public HalixTest::ManualClockTest
{
};

TEST_F(FrameTimerTest, StartsAtFrameOne)
{
    FrameTimer timer(0.0, Timestamp::seconds(0.5));
    EXPECT_EQ(UString("updateFrame=1, renderFrame=1, dt=Timestamp(0timeMicroseconds=0), lastAverageDt=0, "
                      "elapsed=Timestamp(0timeMicroseconds=0), fps=inf, lastAverageFps=inf, lastSkippedFrames=0"),
              timer.toString());
    EXPECT_EQ(std::numeric_limits<int64_t>::max(), timer.getTargetDt().asMicroseconds());

    advance(1000);
    timer.update();
    timer.addRenderFrame();
    EXPECT_EQ(2u, timer.getUpdateFrame());
    EXPECT_EQ(2u, timer.getRenderFrame());
    EXPECT_EQ(1000, timer.getDt().asMicroseconds());
    EXPECT_DOUBLE_EQ(1000.0, timer.getFps());
}

TEST_F(FrameTimerTest, UnpacedUpdateWaitsForTheClockToMove)
{
    FrameTimer timer(0.0, Timestamp::seconds(0.5));
    // From here on each reading moves the clock by 1 us: the first poll finds it where the timer was
    // built, the retry one microsecond on.
    source.tick = 1;
    timer.update();
    EXPECT_EQ(1, timer.getDt().asMicroseconds());
    EXPECT_EQ(2u, timer.getUpdateFrame());
}

TEST_F(FrameTimerTest, PacedUpdateReleasesTheRealTimeOfEachStep)
{
    // Every clock reading moves time on by 1,000 us while update polls. At 60 fps a step falls due
    // 16,666 us after the previous one, less the carried overshoot: the steps are released at the
    // readings 17,000, 34,000 and 50,000, and each delta is the real time since the previous one.
    FrameTimer timer(60.0, Timestamp::seconds(0.5));
    source.tick = 1000;
    const int64_t deltas[] = {17000, 17000, 16000};
    int64_t elapsed = 0;
    for (const int64_t delta : deltas)
    {
        timer.update();
        elapsed += delta;
        EXPECT_EQ(delta, timer.getDt().asMicroseconds());
        EXPECT_EQ(elapsed, timer.getElapsed().asMicroseconds());
    }
    EXPECT_EQ(4u, timer.getUpdateFrame());
    EXPECT_EQ(16666, timer.getTargetDt().asMicroseconds());
}

TEST_F(FrameTimerTest, LatchesTheAverageWhenAPeriodCloses)
{
    struct Case
    {
        const char* name;
        int rendersPerUpdate;
        int updates;
        uint64_t lastRenderFrames;
        double lastAverageDt;
        uint64_t lastSkippedFrames;
    };
    // Frames of 100 ms and a period of 0.5 s: the period closes on the first render after the fifth
    // update, and its average divides by the renders.
    const Case cases[] = {
        {"one render per update", 1, 5, 5, 0.1, 0},
        {"two renders per update", 2, 5, 9, 0.5 / 9, 18446744073709551612u},
    };
    for (const Case& c : cases)
    {
        FrameTimer timer(0.0, Timestamp::seconds(0.5));
        for (int update = 1; update <= c.updates; ++update)
        {
            advance(100000);
            timer.update();
            for (int render = 0; render < c.rendersPerUpdate; ++render)
            {
                EXPECT_EQ(0.0, timer.getLastAverageDt()) << c.name << ": closed too early";
                timer.addRenderFrame();
                if (timer.getLastRenderFrames() != 0)
                {
                    break;
                }
            }
        }
        EXPECT_DOUBLE_EQ(c.lastAverageDt, timer.getLastAverageDt()) << c.name;
        EXPECT_DOUBLE_EQ(1.0 / c.lastAverageDt, timer.getLastAverageFps()) << c.name;
        EXPECT_EQ(5u, timer.getLastUpdateFrames()) << c.name;
        EXPECT_EQ(c.lastRenderFrames, timer.getLastRenderFrames()) << c.name;
        EXPECT_EQ(c.lastSkippedFrames, timer.getLastSkippedFrames()) << c.name;
        const std::string debug = timer.toStringDebug().c_str();
        EXPECT_NE(std::string::npos,
                  debug.find(", measureFrequency=0.5, measureSumTime=0, measureSumUpdateFrames=0, "
                             "measureSumRenderFrames=0, lastUpdateFrames=5, lastRenderFrames=" +
                             std::to_string(c.lastRenderFrames) + ")"))
            << debug;
        EXPECT_EQ(0u, debug.find("FrameTimer(updateFrame=6, ")) << debug;
    }
}

TEST_F(FrameTimerTest, ZeroPeriodClosesOnEveryRender)
{
    FrameTimer timer(0.0, Timestamp());
    advance(20000);
    timer.update();
    timer.addRenderFrame();
    EXPECT_DOUBLE_EQ(0.02, timer.getLastAverageDt());
    timer.addRenderFrame();
    EXPECT_DOUBLE_EQ(0.0, timer.getLastAverageDt());
    EXPECT_EQ(0u, timer.getLastUpdateFrames());
}

TEST_F(FrameTimerTest, ResetStartsOverAtTheNewRate)
{
    FrameTimer timer(60.0, Timestamp::seconds(0.5));
    source.tick = 1000;
    timer.update();
    timer.addRenderFrame();

    timer.reset(30.0, Timestamp::seconds(1.0));
    EXPECT_EQ(1u, timer.getUpdateFrame());
    EXPECT_EQ(1u, timer.getRenderFrame());
    EXPECT_EQ(0, timer.getElapsed().asMicroseconds());
    EXPECT_EQ(30.0, timer.getTargetFps());
    EXPECT_EQ(33333, timer.getTargetDt().asMicroseconds());
    EXPECT_EQ(1000000, timer.getMeasureFrequency().asMicroseconds());
    // Pacing follows the new rate too.
    timer.update();
    EXPECT_EQ(34000, timer.getDt().asMicroseconds());
}
