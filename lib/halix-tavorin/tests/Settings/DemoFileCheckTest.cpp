#include <Halix/Tavorin/Settings/DemoFileCheck.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

using namespace Halix;

namespace {

// The frame times forEachFrameTime gives for [start, end), in whole microseconds.
std::vector<int64_t> frameTimesOf(double start, double end)
{
    std::vector<int64_t> times;
    DemoFileCheck::forEachFrameTime(start, end, [&times](double seconds) {
        times.push_back(std::llround(seconds * 1000000.0));
        return true;
    });
    return times;
}

} // namespace

// The times a recording draws a part at (frame k at k / fps in whole microseconds, the part drawn
// from the first frame at or after its start through the first at or after its end, the demo's
// time never past its end), which a check tries a script part at.
TEST(DemoFileCheckTest, FrameTimesAreThoseARecordingDrawsAPartAt)
{
    const struct
    {
        const char* name;
        double fps;
        double demoSeconds;
        double start;
        double end;
        std::vector<int64_t> times;
    } cases[] = {
        {"a part from the demo's start", 10, 2, 0, 0.3, {0, 100000, 200000, 300000}},
        {"a start between frames, an end on one", 10, 2, 0.55, 0.9, {600000, 700000, 800000, 900000}},
        {"an end between frames: the frame after it", 10, 2, 0.55, 0.75, {600000, 700000, 800000}},
        {"steps of 16,667 and 16,666 us", 60, 2, 0.95, 1.0, {950000, 966667, 983333, 1000000}},
        {"a part shorter than a frame gap", 10, 2, 0.51, 0.52, {600000}},
        {"a part of no length on a frame", 10, 2, 0.5, 0.5, {500000}},
        {"a part beyond the demo's end shows its end", 10, 1, 0.8, 5, {800000, 900000, 1000000}},
        {"the demo's end between frames", 30, 0.05, 0, 1, {0, 33333, 50000}},
        {"a part after the demo's end", 10, 1, 1.5, 2, {}},
        {"a start far into a long demo", 1000, 1e6, 5e5, 5e5 + 0.002, {500000000000, 500000001000, 500000002000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DemoFileCheck check;
        DemoFileCheck::setDemoFrames(c.fps, c.demoSeconds);
        EXPECT_EQ(frameTimesOf(c.start, c.end), c.times);
    }
}

TEST(DemoFileCheckTest, FrameTimesStopWhenAskedAndNeedACheckWithItsFrames)
{
    EXPECT_FALSE(DemoFileCheck::forEachFrameTime(0, 1, [](double) { return true; })) << "outside a check";
    DemoFileCheck::setDemoFrames(10, 2); // ignored outside a check
    const DemoFileCheck check;
    EXPECT_TRUE(frameTimesOf(0, 1).empty()) << "before the demo's frames are known";
    DemoFileCheck::setDemoFrames(10, 2);
    int calls = 0;
    EXPECT_TRUE(DemoFileCheck::forEachFrameTime(0, 1, [&calls](double) { return ++calls < 3; }));
    EXPECT_EQ(calls, 3);
}
