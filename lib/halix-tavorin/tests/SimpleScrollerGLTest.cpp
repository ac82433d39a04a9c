// "halix.simplescroller" through the part harness with the layer's default bitmap font: the line
// moves left, the letters drawn at the example time, frames off screen that touch nothing, and an
// empty text.

#include "PartHarness.h"

#include <Halix/Render/Render.h>
#include <Halix/Tavorin/DemoPart.h>

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <string>

namespace Halix {
namespace {

// The leftmost lit column, or -1.
int leftmostLit(PartHarness& h)
{
    // A pixel counts as lit when any colour channel is above 0.25; columns are scanned from the
    // left and each column from top to bottom, so the first hit is the leftmost lit column.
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
    // Drawing the line leaves blending disabled; the off-screen cases below rely on the same state
    // to tell a drawn frame from an untouched one.
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(h.gl().expectNoGlError());
}

TEST(SimpleScrollerTest, AtFiveSecondsCodePointsTwelveToTwentyFiveStartJustLeftOfTheScreen)
{
    // The default line at t = 5: x = -1, twelve letters skipped, the 13th starting at -0.04, 14
    // letters drawn. The same letters placed there by hand give the same picture.
    PartHarness h;
    h.load(R"({"type": "halix.simplescroller"})");
    h.create();
    h.render(5.0);
    const Image scrolled = h.gl().readImage();
    h.gl().savePng("SimpleScrollerTest.fiveSeconds.png");

    // Loading again destroys the first part; this one starts at the 13th letter, and a speed of 0
    // keeps it at -0.04 at any time.
    h.load(R"({"type": "halix.simplescroller", "params": {"text": "scroller text.", "scrollSpeedX": 0,
        "scrollPosX": -0.04}})");
    h.create();
    h.render(5.0);
    const Image placed = h.gl().readImage();
    int lit = 0;
    int different = 0;
    // Only the red channel of the 160 by 90 corner is compared, counting lit pixels in the
    // scrolled picture and pixels whose red differs by more than 0.02.
    for (int y = 0; y < 90; ++y) {
        for (int x = 0; x < 160; ++x) {
            const RgbaColorf a = scrolled.getPixel(x, y);
            const RgbaColorf b = placed.getPixel(x, y);
            lit += a.r > 0.25f ? 1 : 0;
            different += std::abs(a.r - b.r) > 0.02f ? 1 : 0;
        }
    }
    // The lit count keeps two blank pictures from passing as equal.
    EXPECT_GT(lit, 100);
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
        // Every case clears to blue, so a frame that only clears shows blue while an untouched one
        // keeps the green set below.
        h.load(std::string(R"({"type": "halix.simplescroller", "params": {"clear": {"color": [0, 0, 1, 1]}, )") +
               c.params + "}}");
        h.create();
        // The green screen and enabled blending are what the part finds; a frame that touches
        // nothing leaves both, and a frame that draws switches blending off.
        Render::clearScreen(RgbaColorf(0, 1, 0, 1), true, true);
        glEnable(GL_BLEND);
        h.render(c.seconds);
        const Pixel expected = c.cleared ? Pixel{0, 0, 255} : Pixel{0, 255, 0};
        EXPECT_TRUE(h.gl().expectPixel(5, 5, expected, 2)) << c.name;
        EXPECT_EQ(glIsEnabled(GL_BLEND) == GL_TRUE, !c.cleared) << c.name << ": state set only when drawn";
        // Blending is turned off again so the next case starts from the same state.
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
    // The two strings are joined with nothing between them, giving "MM\nM\nMM", which must render
    // exactly like the same text with spaces.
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
    // At least 50 lit pixels, so the equal comparison is not between two blank frames.
    EXPECT_GT(lit, 50);
    EXPECT_EQ(different, 0);
}

} // namespace
} // namespace Halix
