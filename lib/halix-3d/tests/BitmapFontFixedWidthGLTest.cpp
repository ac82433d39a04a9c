// Bitmap text from a synthetic 16 x 16 cell font ('A' red, 'B' green, 'C' blue): the cells land where
// the centred and left-aligned layouts put them, lines, tabs and letters outside the grid, the
// letter-by-letter draw, and the load errors.

#include <Halix/Font/BitmapFontFixedWidth.h>
#include <Halix/Gpu/Texture.h>
#include <Halix/Render/Render.h>
#include <Halix/System/Exceptions.h>

#include "support/RenderFixture.h"

#include <gtest/gtest.h>

#include <string>

#include <unistd.h>

using namespace Halix;

namespace {

const Pixel black{0, 0, 0, 255};
const Pixel red{255, 0, 0, 255};
const Pixel green{0, 255, 0, 255};
const Pixel blue{0, 0, 255, 255};

class BitmapFontFixedWidthTest : public RenderFixture
{
protected:
    static void SetUpTestSuite() { suiteResolution = Vector2i(160, 90); }

    // 64 x 64 pixels, cells of 4 x 4: cell 65 red, 66 green, 67 blue, everything else transparent.
    static std::string fontFile()
    {
        // One file per test process: ctest runs the suite's tests side by side.
        const std::string path =
            ::testing::TempDir() + "bitmapfont-abc-" + std::to_string(static_cast<long>(::getpid())) + ".png";
        Image image;
        image.create(64, 64, true, AspectRatio(), RgbaColorf(0, 0, 0, 0));
        const RgbaColorf colours[3] = {RgbaColorf(1, 0, 0, 1), RgbaColorf(0, 1, 0, 1), RgbaColorf(0, 0, 1, 1)};
        for (int k = 0; k < 3; ++k) {
            const int cell = 65 + k;
            for (int y = 0; y < 4; ++y) {
                for (int x = 0; x < 4; ++x) {
                    image.setPixel((cell % 16) * 4 + x, (cell / 16) * 4 + y, colours[k]);
                }
            }
        }
        EXPECT_TRUE(image.saveToFile(path.c_str(), ImageSaveFormat::Png, false));
        return path;
    }

    void SetUp() override
    {
        RenderFixture::SetUp();
        font.createFromFile(harness().getWindow(), fontFile().c_str(), MinFilter::Nearest, MagFilter::Nearest,
                            Vector2f(0.0625f, 0.0625f), 0, 4);
    }

    // Cells of 16 x 18 pixels in the 160 x 90 target.
    void drawText(const char* text, bool centered, const Vector3f& position, float angle = 0.0f)
    {
        fresh();
        font.updateText(text, Vector2f(0.0f, 0.0f), centered);
        font.renderText(harness().getWindow(), planeCamera(), position, Vector2f(0.1f, 0.2f), RefScale::ViewportSize,
                        1.0f, angle);
    }

    BitmapFontFixedWidth font;
};

} // namespace

TEST_F(BitmapFontFixedWidthTest, CentredAndLeftAlignedLayoutsLightTheExpectedCells)
{
    drawText("AB", true, Vector3f(0.5f, 0.5f, 0.0f));
    saveFrame("centred");
    // Block 32 x 18 centred on (80, 45): A in x 64..80, B in x 80..96, y 36..54.
    EXPECT_TRUE(harness().expectPixel(72, 45, red, 10));
    EXPECT_TRUE(harness().expectPixel(88, 45, green, 10));
    EXPECT_TRUE(harness().expectPixel(60, 45, black, 10));
    EXPECT_TRUE(harness().expectPixel(100, 45, black, 10));
    EXPECT_TRUE(harness().expectPixel(72, 32, black, 10));
    EXPECT_TRUE(harness().expectPixel(72, 57, black, 10));

    drawText("AB", false, Vector3f(0.25f, 0.25f, 0.0f));
    saveFrame("left");
    // Top-left on (40, 22.5).
    EXPECT_TRUE(harness().expectPixel(48, 31, red, 10));
    EXPECT_TRUE(harness().expectPixel(64, 31, green, 10));
    EXPECT_TRUE(harness().expectPixel(36, 31, black, 10));
    EXPECT_TRUE(harness().expectPixel(48, 19, black, 10));

    // Turned half a revolution about the position: the text now lies up and left of it.
    drawText("AB", false, Vector3f(0.5f, 0.5f, 0.0f), 180.0f);
    EXPECT_TRUE(harness().expectPixel(72, 36, red, 10));
    EXPECT_TRUE(harness().expectPixel(56, 36, green, 10));
    EXPECT_TRUE(harness().expectPixel(88, 54, black, 10));
    EXPECT_TRUE(harness().expectNoGlError());
}

TEST_F(BitmapFontFixedWidthTest, LinesTabsAndCodePointsOutsideTheGridAdvance)
{
    // Lines centred each: "A" over "BC", the block 32 x 36 centred on (80, 45).
    drawText("A\nBC", true, Vector3f(0.5f, 0.5f, 0.0f));
    saveFrame("lines");
    EXPECT_TRUE(harness().expectPixel(80, 36, red, 10));
    EXPECT_TRUE(harness().expectPixel(68, 36, black, 10));
    EXPECT_TRUE(harness().expectPixel(72, 54, green, 10));
    EXPECT_TRUE(harness().expectPixel(88, 54, blue, 10));

    // From (16, 9): a tab jumps to column 4, U+0100 (beyond the 256 cells) and an invalid byte each
    // take one column without drawing.
    drawText("A\tB\xc4\x80\xff"
             "C",
             false, Vector3f(0.1f, 0.1f, 0.0f));
    saveFrame("tab");
    EXPECT_TRUE(harness().expectPixel(24, 18, red, 10));
    EXPECT_TRUE(harness().expectPixel(40, 18, black, 10));
    EXPECT_TRUE(harness().expectPixel(16 + 4 * 16 + 8, 18, green, 10));
    EXPECT_TRUE(harness().expectPixel(16 + 5 * 16 + 8, 18, black, 10));
    EXPECT_TRUE(harness().expectPixel(16 + 6 * 16 + 8, 18, black, 10));
    EXPECT_TRUE(harness().expectPixel(16 + 7 * 16 + 8, 18, blue, 10));

    // A shorter text after a longer one leaves no letter of the old one behind.
    drawText("C", true, Vector3f(0.5f, 0.5f, 0.0f));
    EXPECT_TRUE(harness().expectPixel(80, 45, blue, 10));
    EXPECT_EQ(litBox().width, 16);
    EXPECT_TRUE(harness().expectNoGlError());
}

TEST_F(BitmapFontFixedWidthTest, IndividualLettersStartAtThePositionWithSpacing)
{
    fresh();
    // Spacing 0.05 of the viewport width: 8 pixels between the letters.
    font.renderTextIndividualLetters(harness().getWindow(), planeCamera(), "ABC", Vector3f(0.25f, 0.25f, 0.0f),
                                     Vector2f(0.1f, 0.2f), Vector2f(0.05f, 0.0f), RefScale::ViewportSize, 1.0f, 0.0f,
                                     false);
    saveFrame("letters");
    EXPECT_TRUE(harness().expectPixel(48, 31, red, 10));
    EXPECT_TRUE(harness().expectPixel(60, 31, black, 10));
    EXPECT_TRUE(harness().expectPixel(72, 31, green, 10));
    EXPECT_TRUE(harness().expectPixel(96, 31, blue, 10));

    // Each letter turned a quarter about its own centre stays in its own place.
    fresh();
    font.renderTextIndividualLetters(harness().getWindow(), planeCamera(), "AB", Vector3f(0.25f, 0.25f, 0.0f),
                                     Vector2f(0.1f, 0.2f), Vector2f(0.0f, 0.0f), RefScale::ViewportSize, 1.0f, 90.0f,
                                     true);
    EXPECT_TRUE(harness().expectPixel(48, 31, red, 10));
    EXPECT_TRUE(harness().expectPixel(64, 31, green, 10));
    EXPECT_TRUE(harness().expectNoGlError());
}

TEST_F(BitmapFontFixedWidthTest, BadFilesAndCellsThrowAndUncreatedFontsAreInert)
{
    BitmapFontFixedWidth other;
    EXPECT_THROW(other.createFromFile(harness().getWindow(), "/nonexistent/font.png", MinFilter::Linear,
                                      MagFilter::Linear, Vector2f(0.0625f, 0.0625f), 0, 4),
                 FileNotFoundException);
    EXPECT_THROW(other.createFromFile(harness().getWindow(), fontFile().c_str(), MinFilter::Linear, MagFilter::Linear,
                                      Vector2f(0.0f, 0.0625f), 0, 4),
                 IllegalParametersException);
    EXPECT_FALSE(other.isCreated());
    EXPECT_EQ(other.getTexture(), nullptr);
    fresh();
    other.updateText("AB", Vector2f(0, 0), true);
    other.renderText(harness().getWindow(), planeCamera(), Vector3f(0.5f, 0.5f, 0), Vector2f(0.1f, 0.2f),
                     RefScale::ViewportSize, 1.0f, 0.0f);
    EXPECT_EQ(litBox().width, 0);

    // A moved font draws; the source is empty.
    BitmapFontFixedWidth moved(std::move(font));
    EXPECT_FALSE(font.isCreated());
    moved.updateText("A", Vector2f(0, 0), true);
    moved.renderText(harness().getWindow(), planeCamera(), Vector3f(0.5f, 0.5f, 0), Vector2f(0.1f, 0.2f),
                     RefScale::ViewportSize, 1.0f, 0.0f);
    EXPECT_TRUE(harness().expectPixel(80, 45, red, 10));
    EXPECT_TRUE(harness().expectNoGlError());
}
