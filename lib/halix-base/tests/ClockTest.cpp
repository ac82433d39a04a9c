/*
 * Checks the StdChrono wall-clock source and the Clock singleton's elapsed time, text form and
 * change of source. The Clock tests run on the ManualClockTest fixture and use its source,
 * previous and advance members, so their expected times are exact microsecond counts.
 */
#include <Halix/System/Exceptions.h>
#include <Halix/Time/Clock.h>
#include <Halix/Time/StdChrono.h>

#include "support/ManualTimeSource.h"

#include <gtest/gtest.h>

#include <string>

using namespace Halix;
using HalixTest::ManualTimeSource;

class ClockTest : public HalixTest::ManualClockTest
{
};

// The reading only has to lie within 60e6 microseconds, one minute, of the system clock, so a slow
// run does not fail.
TEST(StdChronoTest, ReadsTheWallClock)
{
    StdChrono chrono;
    EXPECT_EQ(UString("StdChrono"), chrono.getName());
    const int64_t sinceEpoch =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    EXPECT_NEAR(static_cast<double>(sinceEpoch), static_cast<double>(chrono.getCurrentMicrosecs()), 60e6);
}

TEST_F(ClockTest, DescribesItsBuiltInSource)
{
    // The source in place before the fixture installed its own is the built-in one.
    Clock::instance().changeSource(previous);
    const std::string text = Clock::instance().toStringDebug().c_str();
    // The start time varies between runs, so only the fixed head and the source tail of the text
    // are compared.
    EXPECT_EQ(0u, text.find("Clock(started=")) << text;
    const std::string ending = ", source=StdChrono)";
    EXPECT_EQ(text.size() - ending.size(), text.rfind(ending)) << text;
}

TEST_F(ClockTest, CountsFromTheChangeOfSource)
{
    // Changing the source restarts the count at 0; toString shows the manual source's time 1000 as
    // the start.
    EXPECT_EQ(0, Clock::instance().getElapsed().asMicroseconds());
    advance(250);
    EXPECT_EQ(250, Clock::instance().getElapsed().asMicroseconds());
    EXPECT_EQ(&source, Clock::instance().getSource());
    EXPECT_EQ(UString("started=1000, source=Manual"), Clock::instance().toString());

    // A new source resets elapsed to 0 even though its time, 77, lies below the old start of 1000.
    ManualTimeSource other;
    other.now = 77;
    Clock::instance().changeSource(&other);
    EXPECT_EQ(0, Clock::instance().getElapsed().asMicroseconds());
}

TEST_F(ClockTest, RefusesANullSourceAndKeepsCounting)
{
    advance(400);
    try
    {
        Clock::instance().changeSource(nullptr);
        FAIL() << "no exception";
    }
    catch (const IllegalParametersException& e)
    {
        EXPECT_EQ("source was nullptr.", e.getMessage());
        EXPECT_EQ("void Halix::Clock::changeSource(Halix::ITimeSource*)", e.getFunction());
        EXPECT_EQ("", e.getResources());
    }
    // The rejected nullptr leaves the source and its 400 elapsed microseconds untouched.
    EXPECT_EQ(&source, Clock::instance().getSource());
    EXPECT_EQ(400, Clock::instance().getElapsed().asMicroseconds());
}
