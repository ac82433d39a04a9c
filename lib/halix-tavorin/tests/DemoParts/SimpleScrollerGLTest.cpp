// "halix.simplescroller" through the part harness with the layer's default bitmap font: the line
// moves left, the letters drawn at the example time, frames off screen that touch nothing, and an
// empty text.

#include "PartHarness.h"

#include <Halix/Render/Render.h>
#include <Halix/Tavorin/Player/DemoPart.h>

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Halix {
namespace {

// The leftmost lit column, or -1.
int leftmostLit(PartHarness& h)
{
    const Image frame = h.gl().readImage();
    const Vector2i size = frame.getResolutioni();
    for (int x = 0; x < size.x; ++x) {
        for (int y = 0; y < size.y; ++y) {
            const RgbaColorf p = frame.getPixel(x, y);
            if (p.r > 0.25f || p.g > 0.25f || p.b > 0.25f) {
                return x;
            }
        }
    }
    return -1;
}

TEST(SimpleScrollerTest, TheLineMovesLeftAtItsSpeed)
{
    PartHarness h;
    h.load(R"({"type": "halix.simplescroller", "params": {"text": "MMMM"}})");
    h.create();
    // x = 1 - 0.4 t: 0.6 at 1 s (pixel 96), 0.4 at 1.5 s (pixel 64).
    h.render(1.0);
    const int first = leftmostLit(h);
    h.render(1.5);
    const int later = leftmostLit(h);
    h.gl().savePng("SimpleScrollerTest.moved.png");
    EXPECT_NEAR(first, 96, 3);
    EXPECT_NEAR(later, 64, 3);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(h.gl().expectNoGlError());
}

TEST(SimpleScrollerTest, AtFiveSecondsCodePointElevenStartsJustLeftOfTheScreen)
{
    // The default line at t = 5: x = -1 and letters 0.08 wide, 0.09 apart (spacing 0.01), so
    // eleven letters lie wholly left of the screen and the 12th (a space) starts at -0.01. The
    // same letters placed there by hand give the same picture.
    PartHarness h;
    h.load(R"({"type": "halix.simplescroller"})");
    h.create();
    h.render(5.0);
    const Image scrolled = h.gl().readImage();
    h.gl().savePng("SimpleScrollerTest.fiveSeconds.png");

    h.load(R"({"type": "halix.simplescroller", "params": {"text": " scroller text.", "scrollSpeedX": 0,
        "scrollPosX": -0.01}})");
    h.create();
    h.render(5.0);
    const Image placed = h.gl().readImage();
    int lit = 0;
    int different = 0;
    for (int y = 0; y < 90; ++y) {
        for (int x = 0; x < 160; ++x) {
            const RgbaColorf a = scrolled.getPixel(x, y);
            const RgbaColorf b = placed.getPixel(x, y);
            lit += a.r > 0.25f ? 1 : 0;
            different += std::abs(a.r - b.r) > 0.02f ? 1 : 0;
        }
    }
    EXPECT_GT(lit, 50);
    EXPECT_EQ(different, 0);
    EXPECT_TRUE(h.gl().expectNoGlError());
}

TEST(SimpleScrollerTest, OffScreenFramesTouchNothingAndAnEmptyTextOnlyClears)
{
    PartHarness h;
    struct Case
    {
        const char* name;
        const char* params;
        double seconds;
        bool cleared;
    };
    const Case cases[] = {
        {"right of the screen", R"("scrollPosX": 1.5)", 0.0, false},
        {"moving right, past the right edge", R"("scrollSpeedX": -0.4)", 1.0, false},
        {"below the screen", R"("relativePositionY": 1.2)", 0.0, false},
        {"left of the screen for good", R"("text": "MM")", 10.0, false},
        {"empty text on screen clears", R"("text": [])", 1.0, true},
        {"empty text left of the screen", R"("text": [])", 3.0, false},
        {"letter width 0 on screen clears", R"("relativeCharacterSize": [0, 0.08])", 1.0, true},
    };
    for (const Case& c : cases) {
        h.load(std::string(R"({"type": "halix.simplescroller", "params": {"clear": {"color": [0, 0, 1, 1]}, )") +
               c.params + "}}");
        h.create();
        Render::clearScreen(RgbaColorf(0, 1, 0, 1), true, true);
        glEnable(GL_BLEND);
        h.render(c.seconds);
        const Pixel expected = c.cleared ? Pixel{0, 0, 255} : Pixel{0, 255, 0};
        EXPECT_TRUE(h.gl().expectPixel(5, 5, expected, 2)) << c.name;
        EXPECT_EQ(glIsEnabled(GL_BLEND) == GL_TRUE, !c.cleared) << c.name << ": state set only when drawn";
        glDisable(GL_BLEND);
    }
    EXPECT_TRUE(h.gl().expectNoGlError());
}

} // namespace
} // namespace Halix

namespace Halix {
namespace {

TEST(SimpleScrollerTest, LineFeedsScrollAsSpaces)
{
    PartHarness h;
    h.load(R"({"type": "halix.simplescroller", "params": {"text": ["MM\nM", "\nMM"]}})");
    h.create();
    h.render(1.0);
    const Image withLineFeeds = h.gl().readImage();
    h.load(R"({"type": "halix.simplescroller", "params": {"text": "MM M MM"}})");
    h.create();
    h.render(1.0);
    const Image withSpaces = h.gl().readImage();
    int lit = 0;
    int different = 0;
    for (int y = 0; y < 90; ++y) {
        for (int x = 0; x < 160; ++x) {
            lit += withSpaces.getPixel(x, y).r > 0.25f ? 1 : 0;
            different += std::abs(withSpaces.getPixel(x, y).r - withLineFeeds.getPixel(x, y).r) > 0.02f ? 1 : 0;
        }
    }
    EXPECT_GT(lit, 50);
    EXPECT_EQ(different, 0);
}

} // namespace
} // namespace Halix

namespace Halix {
namespace {

// Red summed over each column.
std::vector<float> columnProfile(const Image& frame)
{
    const Vector2i size = frame.getResolutioni();
    std::vector<float> profile(static_cast<std::size_t>(size.x), 0.0f);
    for (int x = 0; x < size.x; ++x) {
        for (int y = 0; y < size.y; ++y) {
            profile[static_cast<std::size_t>(x)] += frame.getPixel(x, y).r;
        }
    }
    return profile;
}

// How many pixels to the left `after` shows the picture of `before`: the shift within +-limit
// with the least squared difference, away from the edges where letters come and go.
int leftShift(const std::vector<float>& before, const std::vector<float>& after, int limit)
{
    const int width = static_cast<int>(before.size());
    int best = 0;
    double bestScore = -1.0;
    for (int shift = -limit; shift <= limit; ++shift) {
        double score = 0.0;
        for (int x = limit; x < width - limit; ++x) {
            const double d = after[static_cast<std::size_t>(x)] - before[static_cast<std::size_t>(x + shift)];
            score += d * d;
        }
        if (bestScore < 0.0 || score < bestScore) {
            bestScore = score;
            best = shift;
        }
    }
    return best;
}

// Wide spacing (8 pixels at 160) and 4 pixels per frame: letters 12.8 pixels wide, 20.8 apart,
// the first one leaving on the left at frame 16, then one about every fifth frame. Each frame
// must show the line 4 pixels further left, also on the frames where a letter has just left.
TEST(SimpleScrollerTest, TheLineMovesTheSameDistanceEveryFrame)
{
    PartHarness h;
    h.load(R"({"type": "halix.simplescroller", "params": {"text": "MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM",
        "scrollSpeedX": 0.5, "scrollPosX": 0.3, "relativeSpacing": [0.05, 0.01]}})");
    h.create();
    const double step = 0.05;
    std::vector<float> before;
    for (int frame = 0; frame <= 30; ++frame) {
        h.render(frame * step, step);
        const std::vector<float> profile = columnProfile(h.gl().readImage());
        if (frame == 15 || frame == 16) {
            h.gl().savePng("SimpleScrollerTest.steady." + std::to_string(frame) + ".png");
        }
        if (!before.empty()) {
            EXPECT_NEAR(leftShift(before, profile, 10), 4, 1) << "frame " << frame;
        }
        before = profile;
    }
    EXPECT_TRUE(h.gl().expectNoGlError());
}

} // namespace
} // namespace Halix
