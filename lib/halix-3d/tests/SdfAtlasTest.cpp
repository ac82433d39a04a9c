// The processor side of SdfFont: atlas building from the copied TrueType font, the refusals of
// files that are not fonts, corrupted fonts and requests too large for an atlas, and the text
// layout.

#include "Halix/Font/SdfAtlas.h"

#include "support/CorruptFonts.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <random>

using namespace Halix;

namespace {

// Glyphs FreeType rendered in this process: the library's calls of FT_Render_Glyph reach the
// definition below (the program's symbols come first), which counts and passes them on.
int renderedGlyphs = 0;

} // namespace

// Defined in the executable, this override is reached by the library's calls; each call is counted
// and then forwarded. dlsym with RTLD_NEXT finds the next definition in lookup order, which is
// FreeType's, and the static local looks it up only on the first call.
extern "C" FT_Error FT_Render_Glyph(FT_GlyphSlot slot, FT_Render_Mode mode)
{
    using Render = FT_Error (*)(FT_GlyphSlot, FT_Render_Mode);
    static const Render freetype = reinterpret_cast<Render>(dlsym(RTLD_NEXT, "FT_Render_Glyph"));
    ++renderedGlyphs;
    return freetype(slot, mode);
}

namespace {

std::vector<uint8_t> fontBytes()
{
    return fontFixtures::readFontFile();
}

// Printable ASCII at 64 pixels, built on the first call and shared by the later tests; a build
// failure is reported in whichever test calls first.
const sdf::Atlas& atlas64()
{
    static const sdf::Atlas atlas = [] {
        sdf::Atlas a;
        std::string error;
        EXPECT_TRUE(sdf::buildAtlas(fontBytes(), 64.0f, 32, 96, 8, 128, 0.0f, 0, a, error)) << error;
        return a;
    }();
    return atlas;
}

} // namespace

// However many threads render the glyphs, each glyph is rendered once, into its own box.
TEST(SdfAtlasTest, OneThreadBuildsTheAtlasManyDo)
{
    // Builds with one and with two threads and compares each against the shared atlas built
    // without a thread count.
    for (const unsigned threads : {1u, 2u}) {
        SCOPED_TRACE(threads);
        sdf::Atlas atlas;
        std::string error;
        ASSERT_TRUE(sdf::buildAtlas(fontBytes(), 64.0f, 32, 96, 8, 128, 0.0f, 0, atlas, error, threads)) << error;
        EXPECT_EQ(atlas.width, atlas64().width);
        EXPECT_EQ(atlas.height, atlas64().height);
        // The pixels have to match byte for byte, not just in size.
        EXPECT_TRUE(atlas.pixels == atlas64().pixels);
        ASSERT_EQ(atlas.glyphs.size(), atlas64().glyphs.size());
        for (size_t i = 0; i < atlas.glyphs.size(); ++i) {
            EXPECT_EQ(atlas.glyphs[i].x, atlas64().glyphs[i].x) << i;
            EXPECT_EQ(atlas.glyphs[i].advance, atlas64().glyphs[i].advance) << i;
        }
    }
}

TEST(SdfAtlasTest, PrintableAsciiBuildsIntoAPowerOfTwoAtlas)
{
    const sdf::Atlas& atlas = atlas64();
    EXPECT_EQ(atlas.glyphs.size(), 96u);
    // A power of two has a single bit set, so w & (w - 1) is 0; e.g. 256 & 255 = 0.
    EXPECT_EQ(atlas.width & (atlas.width - 1), 0) << atlas.width;
    EXPECT_GE(atlas.width, 256);
    EXPECT_LE(atlas.height, 4096);
    const sdf::Glyph* a = atlas.find('A');
    ASSERT_NE(a, nullptr);
    EXPECT_GT(a->width, 16);
    EXPECT_EQ(atlas.find(' ')->width, 0) << "a space has no outline";
    // 200 lies past the 96 code points from 32, which end at 127.
    EXPECT_EQ(atlas.find(200), nullptr);
    // The centre of 'l' (a vertical bar) is inside: above the on-edge value 128.
    const sdf::Glyph* l = atlas.find('l');
    // Pixels are one byte each, stored row by row: index = row × width + column.
    EXPECT_GT(atlas.pixels[size_t(l->y + l->height / 2) * size_t(atlas.width) + size_t(l->x + l->width / 2)], 128);
    // The top-left corner of the box is padding, outside the outline.
    EXPECT_LT(atlas.pixels[size_t(l->y) * size_t(atlas.width) + size_t(l->x)], 128) << "the padding corner is outside";
}

TEST(SdfAtlasTest, FilesThatAreNotFontsAndBadArgumentsAreRefused)
{
    const std::vector<uint8_t> font = fontBytes();
    std::vector<uint8_t> random(4096);
    // A fixed seed makes the random bytes the same on every run.
    std::mt19937 generator(7);
    for (uint8_t& b : random) {
        b = uint8_t(generator());
    }
    std::vector<uint8_t> wrongDirectory = font;
    wrongDirectory[5] = 0xFF; // claims 255 tables
    std::vector<uint8_t> text(100, 'x');
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        uint32_t first, count;
        int atlasWidth;
    };
    // count 0 asks for nothing; 0x10FFF0 + 100 runs past U+10FFFF, the last Unicode code point; a
    // width of 16 is narrower than a 64-pixel glyph with padding.
    const Case cases[] = {
        {"text file", text, 32, 96, 0},
        {"random bytes", random, 32, 96, 0},
        {"empty", {}, 32, 96, 0},
        {"truncated font", std::vector<uint8_t>(font.begin(), font.begin() + 600), 32, 96, 0},
        {"table directory past the end", std::vector<uint8_t>(wrongDirectory.begin(), wrongDirectory.begin() + 2000), 32, 96, 0},
        {"no code points", font, 32, 0, 0},
        {"beyond Unicode", font, 0x10FFF0, 100, 0},
        {"atlas too narrow", font, 32, 96, 16},
    };
    for (const Case& c : cases) {
        sdf::Atlas atlas;
        std::string error;
        EXPECT_FALSE(sdf::buildAtlas(c.bytes, 64.0f, c.first, c.count, 8, 128, 0.0f, c.atlasWidth, atlas, error))
            << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

TEST(SdfAtlasTest, LayoutPlacesLinesTabsAndMissingCodepoints)
{
    const sdf::Atlas& atlas = atlas64();
    sdf::Layout layout;
    // Arguments after the text are scale 1, letter spacing 0 and a tab of 4 spaces. Each glyph
    // takes 4 vertices of 5 floats, so B starts at index 20.
    sdf::layoutText(atlas, "AB", 1.0f, 0.0f, 4, layout);
    EXPECT_EQ(layout.glyphCount, 2);
    ASSERT_EQ(layout.vertices.size(), 2u * 4 * 5);
    EXPECT_LT(layout.vertices[0], layout.vertices[20]) << "B is right of A";
    EXPECT_FLOAT_EQ(layout.vertices[2], atlas.ascent) << "third component: the line's baseline";
    const float oneLine = layout.maxY;

    sdf::layoutText(atlas, "A\nB", 1.0f, 0.0f, 4, layout);
    // Index 22 is B's third value; the second line's baseline lies one line height lower: ascent -
    // descent + lineGap.
    EXPECT_NEAR(layout.vertices[22] - layout.vertices[2], atlas.ascent - atlas.descent + atlas.lineGap, 1e-3f);
    EXPECT_GT(layout.maxY, oneLine);

    sdf::layoutText(atlas, "\tA", 1.0f, 0.0f, 4, layout);
    // Subtracting A's offset from its first x leaves the pen position, 4 space advances after the
    // tab.
    EXPECT_NEAR(layout.vertices[0] - atlas.find('A')->offsetX, 4 * atlas.spaceAdvance, 1e-3f);

    sdf::layoutText(atlas, "A\xC3\xA9" "B", 1.0f, 0.0f, 4, layout); // U+00E9 is not in the atlas
    // The code point missing from the atlas is skipped and its neighbours stay.
    EXPECT_EQ(layout.glyphCount, 2);
    sdf::layoutText(atlas, "A\xC3", 1.0f, 0.0f, 4, layout); // truncated UTF-8
    EXPECT_EQ(layout.glyphCount, 1);

    sdf::Layout wide;
    sdf::layoutText(atlas, "AB", 1.0f, 0.5f, 4, wide);
    sdf::layoutText(atlas, "AB", 1.0f, 0.0f, 4, layout);
    // The extra spacing is letterSpacing × pixelHeight = 0.5 × 64 = 32 before B.
    EXPECT_NEAR(wide.vertices[20] - layout.vertices[20], 32.0f, 1e-3f) << "letterSpacing x pixelHeight";
}

TEST(SdfAtlasTest, CorruptedFontsAreRefusedOrReadInsideTheirBytes)
{
    for (const fontFixtures::CorruptFont& font : fontFixtures::corruptFonts(fontBytes())) {
        SCOPED_TRACE(font.name);
        sdf::Atlas atlas;
        std::string error;
        const bool built = sdf::buildAtlas(font.bytes, 16.0f, 32, 96, 4, 128, 0.0f, 0, atlas, error);
        // Fonts marked Refused must fail; the others may either fail or build.
        if (font.outcome == fontFixtures::FontOutcome::Refused) {
            EXPECT_FALSE(built);
        }
        if (!built) {
            EXPECT_FALSE(error.empty());
            EXPECT_TRUE(atlas.pixels.empty()) << "a refused build leaves the atlas alone";
            continue;
        }
        ASSERT_EQ(atlas.pixels.size(), size_t(atlas.width) * size_t(atlas.height));
        for (const sdf::Glyph& g : atlas.glyphs) {
            // A built glyph's box stays inside the atlas with at least one pixel to spare on each
            // side.
            EXPECT_TRUE(g.width == 0 || (g.x >= 1 && g.y >= 1 && g.x + g.width < atlas.width &&
                                         g.y + g.height < atlas.height));
        }
    }
}

TEST(SdfAtlasTest, FreetypeDistancesKeepTheOnEdgeConvention)
{
    // The centre of 'l' (a vertical bar about 5 px wide at 64 px) lies about 2.5 px inside; with
    // the default scale (128 / padding per pixel) each padding maps it to about 128 + 2.5 x scale,
    // and the far corner of the box to 0, also where the padding exceeds FreeType's 32-pixel reach.
    for (const int padding : {1, 8, 20, 48}) {
        SCOPED_TRACE(padding);
        sdf::Atlas atlas;
        std::string error;
        ASSERT_TRUE(sdf::buildAtlas(fontBytes(), 64.0f, 'l', 1, padding, 128, 0.0f, 0, atlas, error)) << error;
        const sdf::Glyph& l = atlas.glyphs[0];
        // The box holds the padding on both sides plus a few pixels of bar.
        EXPECT_GE(l.width, 2 * padding + 4);
        const int centre = atlas.pixels[size_t(l.y + l.height / 2) * size_t(atlas.width) + size_t(l.x + l.width / 2)];
        // Worked: padding 8 gives a scale of 16, so the centre is about 128 + 2.5 × 16 = 168;
        // padding 1 gives 128, and the value clamps to 255.
        const float scale = 128.0f / float(padding);
        EXPECT_NEAR(centre, std::min(255.0f, 128.0f + 2.5f * scale), 0.8f * scale + 1.0f);
        EXPECT_EQ(atlas.pixels[size_t(l.y) * size_t(atlas.width) + size_t(l.x)], 0);
        // The same glyph with an on-edge value of 100 and one value per pixel.
        sdf::Atlas shifted;
        ASSERT_TRUE(sdf::buildAtlas(fontBytes(), 64.0f, 'l', 1, padding, 100, 1.0f, 0, shifted, error)) << error;
        const int centreShifted =
            shifted.pixels[size_t(l.y + l.height / 2) * size_t(shifted.width) + size_t(l.x + l.width / 2)];
        // With an on-edge value of 100 and a scale of 1, the centre is 100 + 2.5 = 102.5.
        EXPECT_NEAR(centreShifted, 102.5f, 1.5f);
    }
}

// Glyphs of too many outline points stop the build before any is rendered.
TEST(SdfAtlasTest, GlyphsBeyondTheOutlineBoundsFailBeforeRendering)
{
    const std::vector<uint8_t> font = fontFixtures::readFontFile();
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        uint32_t count;
        const char* error;
    } cases[] = {
        {"glyphs of 4 x 4100 points", fontFixtures::heavyOutlines(font, 4100, 4), 96,
         "has 16400 outline points, more than the 16384 allowed"},
        {"96 glyphs of 2000 points", fontFixtures::heavyOutlines(font, 2000, 1), 96,
         "more than the 116105 outline points a distance field of spread 8 may cover"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sdf::Atlas atlas;
        std::string error;
        // An unchanged counter shows that no glyph was rendered before the refusal.
        const int before = renderedGlyphs;
        EXPECT_FALSE(sdf::buildAtlas(c.bytes, 64.0f, 32, c.count, 8, 128, 0.0f, 0, atlas, error));
        EXPECT_EQ(renderedGlyphs, before);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(SdfAtlasTest, RequestsBeyondTheLargestAtlasFailBeforeRendering)
{
    struct Case {
        const char* name;
        float pixelHeight;
        int padding;
        uint32_t first, count;
        int atlasWidth;
        const char* message;
    };
    const Case cases[] = {
        {"every code point at 512 px with padding 64", 512.0f, 64, 0, 65536, 0, "do not fit a 4096 x 4096 atlas"},
        {"printable ASCII at 512 px in a 64 px wide atlas", 512.0f, 8, 32, 96, 64, "do not fit a 64 x 4096 atlas"},
        {"printable ASCII at 512 px with padding 64 in a 4096 px wide atlas", 512.0f, 64, 32, 200, 4096,
         "do not fit a 4096 x 4096 atlas"},
    };
    const std::vector<uint8_t> font = fontBytes();
    {
        sdf::Atlas atlas;
        std::string error;
        const int before = renderedGlyphs;
        // The two glyphs from 'A' must both be counted, so the counter is shown to see the
        // library's rendering and the unchanged counts below mean something.
        ASSERT_TRUE(sdf::buildAtlas(font, 16.0f, 'A', 2, 2, 128, 0.0f, 0, atlas, error)) << error;
        ASSERT_EQ(renderedGlyphs - before, 2) << "the counter sees the library's rendering";
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sdf::Atlas atlas;
        std::string error;
        const int before = renderedGlyphs;
        EXPECT_FALSE(sdf::buildAtlas(font, c.pixelHeight, c.first, c.count, c.padding, 128, 0.0f, c.atlasWidth, atlas,
                                     error));
        // The size check comes before rendering, so the counter stays where it was.
        EXPECT_EQ(renderedGlyphs, before) << "no glyph is rendered for a request that cannot fit";
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}
