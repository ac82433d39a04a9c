/*
 * Tests a recording timer whose frame times come from the frame count at a fixed rate, not from
 * the real clock. Each update moves elapsed time to the next frame's time, rounded to the
 * microsecond, and getDt gives the step that took it there. The target step is the rate's frame
 * time truncated instead. Update and render frames are counted separately, both starting at 1. A
 * rate with no usable step throws IllegalParametersException, from the constructor and from reset
 * alike, and a refused reset leaves the timer as it was.
 */
#include <Halix/System/Exceptions.h>
#include <Halix/Time/RecordFrameTimer.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

using namespace Halix;

// Frame n is at n / fps, rounded to the nearest microsecond: the steps alternate where the frame
// time is not a whole number of microseconds, and their sum never drifts from the frame times.
TEST(RecordFrameTimerTest, FrameTimesComeFromTheFrameCount)
{
    // Worked example at 60 fps: frames 1 to 3 fall at 16,666.67, 33,333.33 and 50,000 us, rounded
    // to 16,667, 33,333 and 50,000. That gives steps of 16,667, 16,666 and 16,667, summing to
    // 50,000, while targetDt truncates 16,666.67 to 16,666.
    struct Case
    {
        double fps;
        int64_t targetDt;
        int64_t steps[3];
    };
    const Case cases[] = {
        {60.0, 16666, {16667, 16666, 16667}},
        {30.0, 33333, {33333, 33334, 33333}},
        {24.0, 41666, {41667, 41666, 41667}},
        {25.0, 40000, {40000, 40000, 40000}},
    };
    for (const Case& c : cases)
    {
        RecordFrameTimer timer(c.fps);
        EXPECT_EQ(c.targetDt, timer.getTargetDt().asMicroseconds()) << c.fps;
        EXPECT_EQ(c.fps, timer.getFps()) << c.fps;
        // Before any update, getDt already reports the step that leads to frame 1.
        EXPECT_EQ(c.steps[0], timer.getDt().asMicroseconds()) << "before the first update, " << c.fps;
        int64_t sum = 0;
        for (int64_t step : c.steps)
        {
            timer.update();
            EXPECT_EQ(step, timer.getDt().asMicroseconds()) << c.fps;
            sum += step;
        }
        // Three updates take the update frame from 1 to 4, while one render call takes the render
        // frame only from 1 to 2.
        timer.addRenderFrame();
        EXPECT_EQ(sum, timer.getElapsed().asMicroseconds()) << c.fps;
        EXPECT_EQ(4u, timer.getUpdateFrame()) << c.fps;
        EXPECT_EQ(2u, timer.getRenderFrame()) << c.fps;
    }
}

// At 144 fps this is 86,400 frames; ASSERT_EQ inside the loop stops at the first mismatch instead
// of reporting every later frame.
TEST(RecordFrameTimerTest, TenMinutesEndOnTheSecond)
{
    for (double fps : {10.0, 29.97, 60.0, 144.0})
    {
        RecordFrameTimer timer(fps);
        const uint64_t frames = timer.getFrameCount(600.0);
        for (uint64_t frame = 1; frame <= frames; ++frame)
        {
            timer.update();
            ASSERT_EQ(timer.getFrameTime(frame), timer.getElapsed()) << fps << " frame " << frame;
        }
        // The last frame is the first at or past the end.
        EXPECT_GE(timer.getElapsed().asMicroseconds(), 600000000) << fps;
        // Elapsed time minus the last step is the previous frame's time, which must still fall
        // short of 600 s.
        EXPECT_LT(timer.getElapsed().asMicroseconds() - timer.getDt().asMicroseconds(), 600000000) << fps;
    }
}

TEST(RecordFrameTimerTest, CountsTheFramesOfALength)
{
    // Ten seconds at 29.97 fps is 299.7 frame times, so the count is 300. At 10 fps, frame 10
    // lands exactly on 1 s, so one microsecond more needs frame 11, while 0.4 us more does not.
    // Zero, negative and NaN lengths still give one frame, and infinity gives UINT64_MAX.
    struct Case
    {
        const char* name;
        double fps;
        double seconds;
        uint64_t frames;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"the bundled demo", 60.0, 16.0, 960},
        {"a range of 3.5 s", 60.0, 3.5, 210},
        {"a third of a second at 24 fps, not a whole microsecond", 24.0, 1.0 / 3.0, 8},
        {"one frame's time", 60.0, 1.0 / 60.0, 1},
        {"less than a frame", 60.0, 0.01, 1},
        {"a microsecond past a frame", 10.0, 1.000001, 11},
        {"less than half a microsecond past a frame", 10.0, 1.0000004, 10},
        {"a rate that is not whole", 29.97, 10.0, 300},
        {"zero records one frame", 60.0, 0.0, 1},
        {"negative records one frame", 60.0, -2.0, 1},
        {"not a number records one frame", 60.0, std::nan(""), 1},
        {"beyond any recording", 60.0, inf, UINT64_MAX},
    };
    for (const Case& c : cases)
    {
        RecordFrameTimer timer(c.fps);
        EXPECT_EQ(c.frames, timer.getFrameCount(c.seconds)) << c.name;
    }
}

TEST(RecordFrameTimerTest, DescribesItself)
{
    RecordFrameTimer timer(60.0);
    EXPECT_EQ(UString("RecordFrameTimer(updateFrame=1, renderFrame=1, dt=Timestamp(0.016667timeMicroseconds=16667), "
                      "elapsed=Timestamp(0timeMicroseconds=0), fps=60)"),
              timer.toStringDebug());
}

TEST(RecordFrameTimerTest, ResetStartsOver)
{
    RecordFrameTimer timer(60.0);
    timer.update();
    timer.addRenderFrame();
    timer.reset(30.0);
    EXPECT_EQ(30.0, timer.getRecordFps());
    EXPECT_EQ(33333, timer.getDt().asMicroseconds());
    EXPECT_EQ(0, timer.getElapsed().asMicroseconds());
    EXPECT_EQ(1u, timer.getUpdateFrame());
    EXPECT_EQ(1u, timer.getRenderFrame());
}

// A rate of 2e6 fps would give a step of 0.5 us, which is below the one-microsecond resolution, so
// it is refused like zero, negative, NaN and infinite rates.
TEST(RecordFrameTimerTest, RefusesRatesWithoutAUsableStep)
{
    struct Case
    {
        const char* name;
        double fps;
        const char* resources;
    };
    const Case cases[] = {
        {"zero", 0.0, "0"},
        {"negative", -5.0, "-5"},
        {"not a number", std::nan(""), "nan"},
        {"infinite", std::numeric_limits<double>::infinity(), "inf"},
        {"step below a microsecond", 2e6, "2e+06"},
    };
    for (const Case& c : cases)
    {
        // try/catch rather than EXPECT_THROW, so that the exception's message can be checked,
        // along with the resources that carry the rate as text.
        try
        {
            RecordFrameTimer timer(c.fps);
            ADD_FAILURE() << "constructed: " << c.name;
        }
        catch (const IllegalParametersException& e)
        {
            EXPECT_EQ("Invalid record frame rate", e.getMessage()) << c.name;
            EXPECT_EQ(c.resources, e.getResources()) << c.name;
        }

        // One update at 60 fps puts elapsed at 16,667 and the update frame at 2; the refused reset
        // must leave all of these, and the rate, unchanged.
        RecordFrameTimer timer(60.0);
        timer.update();
        EXPECT_THROW(timer.reset(c.fps), IllegalParametersException) << c.name;
        EXPECT_EQ(60.0, timer.getRecordFps()) << c.name;
        EXPECT_EQ(16667, timer.getDt().asMicroseconds()) << c.name;
        EXPECT_EQ(16667, timer.getElapsed().asMicroseconds()) << c.name;
        EXPECT_EQ(2u, timer.getUpdateFrame()) << c.name;
    }
}
