#pragma once

// Drives the process clock from the tests: install a ManualTimeSource and move time by hand.

#include <Halix/Time/Clock.h>
#include <Halix/Time/ITimeSource.h>

#include <gtest/gtest.h>

#include <cstdint>

namespace HalixTest {

// Reads `now`; with a tick, every reading moves time on by that much afterwards (a clock that runs
// while a loop polls it).
class ManualTimeSource : public Halix::ITimeSource
{
public:
    Halix::UString getName() const override { return Halix::UString("Manual"); }
    int64_t getCurrentMicrosecs() override
    {
        const int64_t reading = now;
        now += tick;
        return reading;
    }

    int64_t now = 0;
    int64_t tick = 0;
};

// Installs a ManualTimeSource (reading `startMicroseconds`, so the clock's elapsed count starts at
// zero there) for the test and puts the previous source back afterwards.
class ManualClockTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previous = Halix::Clock::instance().getSource();
        source.now = startMicroseconds;
        Halix::Clock::instance().changeSource(&source);
    }
    void TearDown() override { Halix::Clock::instance().changeSource(previous); }

    void advance(int64_t microseconds) { source.now += microseconds; }

    static constexpr int64_t startMicroseconds = 1000000000;
    ManualTimeSource source;
    Halix::ITimeSource* previous = nullptr;
};

} // namespace HalixTest
