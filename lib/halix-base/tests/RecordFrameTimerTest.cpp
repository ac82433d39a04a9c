#include <Halix/System/Exceptions.h>
#include <Halix/Time/RecordFrameTimer.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace Halix;

namespace {

std::string text(double value)
{
    UString result;
    result.append2(value);
    return result.c_str();
}

} // namespace

TEST(RecordFrameTimerTest, StepsByTheTruncatedFrameTime)
{
    struct Case
    {
        double fps;
        int64_t dt;
        const char* shownFps;
    };
    const Case cases[] = {
        {60.0, 16666, "60.0024"},
        {30.0, 33333, "30.0003"},
        {24.0, 41666, "24.0004"},
        {25.0, 40000, "25"},
    };
    for (const Case& c : cases)
    {
        RecordFrameTimer timer(c.fps);
        EXPECT_EQ(c.dt, timer.getDt().asMicroseconds()) << c.fps;
        EXPECT_EQ(c.dt, timer.getTargetDt().asMicroseconds()) << c.fps;
        EXPECT_EQ(c.shownFps, text(timer.getFps())) << c.fps;
        for (int i = 0; i < 3; ++i)
        {
            timer.update();
        }
        timer.addRenderFrame();
        EXPECT_EQ(3 * c.dt, timer.getElapsed().asMicroseconds()) << c.fps;
        EXPECT_EQ(4u, timer.getUpdateFrame()) << c.fps;
        EXPECT_EQ(2u, timer.getRenderFrame()) << c.fps;
    }
}

TEST(RecordFrameTimerTest, DescribesItself)
{
    RecordFrameTimer timer(60.0);
    EXPECT_EQ(UString("RecordFrameTimer(updateFrame=1, renderFrame=1, dt=Timestamp(0.016666timeMicroseconds=16666), "
                      "elapsed=Timestamp(0timeMicroseconds=0), fps=60.0024)"),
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

        RecordFrameTimer timer(60.0);
        timer.update();
        EXPECT_THROW(timer.reset(c.fps), IllegalParametersException) << c.name;
        EXPECT_EQ(60.0, timer.getRecordFps()) << c.name;
        EXPECT_EQ(16666, timer.getDt().asMicroseconds()) << c.name;
        EXPECT_EQ(16666, timer.getElapsed().asMicroseconds()) << c.name;
        EXPECT_EQ(2u, timer.getUpdateFrame()) << c.name;
    }
}
