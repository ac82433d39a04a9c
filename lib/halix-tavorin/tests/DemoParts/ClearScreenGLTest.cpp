// "halix.clearscreen" driven through the part harness: the colour track is sampled at the part's
// own time, and the flag decides what is cleared.

#include "PartHarness.h"

#include <Halix/Render/Render.h>
#include <Halix/System/Exceptions.h>
#include <Halix/Tavorin/Player/DemoPart.h>

#include <gtest/gtest.h>

namespace Halix {
namespace {

const char* const fadeEntry = R"({"type": "halix.clearscreen", "start": 5, "params": {"clear": {
    "color": {"interpolationType": "Linear", "keyframes": [
        {"time": 0, "value": [1, 0, 0, 1]}, {"time": 2, "value": [0, 0, 1, 1]}]}}}})";

TEST(ClearScreenTest, ColourTrackFollowsThePartsOwnTime)
{
    PartHarness h(Vector2i(32, 32));
    h.load(fadeEntry);
    h.create();
    struct Case {
        double seconds;
        Pixel expected;
    };
    // Part time, not demo time: the entry starts at 5 s and the track still begins red.
    for (const Case& c : {Case{0.0, {255, 0, 0}}, Case{1.0, {128, 0, 128}}, Case{2.0, {0, 0, 255}},
                          Case{9.0, {0, 0, 255}}}) {
        h.render(c.seconds);
        EXPECT_TRUE(h.gl().expectPixel(16, 16, c.expected, 2)) << "at " << c.seconds << " s";
    }
    EXPECT_TRUE(h.gl().expectNoGlError());
}

TEST(ClearScreenTest, FlagNoneLeavesTheFrame)
{
    PartHarness h(Vector2i(32, 32));
    h.load(R"({"type": "halix.clearscreen", "params": {"clear": {"flag": "None", "color": [1, 1, 1, 1]}}})");
    h.create();
    Render::clearScreen(RgbaColorf(0, 1, 0, 1), true, true);
    h.render(0.5);
    EXPECT_TRUE(h.gl().expectPixel(3, 3, Pixel{0, 255, 0}, 1));
}

TEST(ClearScreenTest, UnknownTypeLeavesNoPart)
{
    PartHarness h(Vector2i(16, 16));
    EXPECT_THROW(h.load(R"({"type": "halix.nosuchpart"})"), ObjectNotFoundException);
    EXPECT_FALSE(h.hasPart());
    EXPECT_THROW(h.load("{not json"), IllegalFormatException);
}

} // namespace
} // namespace Halix
