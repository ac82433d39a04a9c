// The processor side of SdfFont: atlas building from the copied TrueType font, the refusals of
// files that are not fonts, and the text layout.

#include "Halix/Font/SdfAtlas.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>

using namespace Halix;

namespace {

std::vector<uint8_t> fontBytes()
{
    std::ifstream in(HALIX_FONT_FILE, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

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

TEST(SdfAtlasTest, PrintableAsciiBuildsIntoAPowerOfTwoAtlas)
{
    const sdf::Atlas& atlas = atlas64();
    EXPECT_EQ(atlas.glyphs.size(), 96u);
    EXPECT_EQ(atlas.width & (atlas.width - 1), 0) << atlas.width;
    EXPECT_GE(atlas.width, 256);
    EXPECT_LE(atlas.height, 4096);
    const sdf::Glyph* a = atlas.find('A');
    ASSERT_NE(a, nullptr);
    EXPECT_GT(a->width, 16);
    EXPECT_EQ(atlas.find(' ')->width, 0) << "a space has no outline";
    EXPECT_EQ(atlas.find(200), nullptr);
    // The centre of 'l' (a vertical bar) is inside: above the on-edge value 128.
    const sdf::Glyph* l = atlas.find('l');
    EXPECT_GT(atlas.pixels[size_t(l->y + l->height / 2) * size_t(atlas.width) + size_t(l->x + l->width / 2)], 128);
    EXPECT_LT(atlas.pixels[size_t(l->y) * size_t(atlas.width) + size_t(l->x)], 128) << "the padding corner is outside";
}

TEST(SdfAtlasTest, FilesThatAreNotFontsAndBadArgumentsAreRefused)
{
    const std::vector<uint8_t> font = fontBytes();
    std::vector<uint8_t> random(4096);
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
    sdf::layoutText(atlas, "AB", 1.0f, 0.0f, 4, layout);
    EXPECT_EQ(layout.glyphCount, 2);
    ASSERT_EQ(layout.vertices.size(), 2u * 4 * 5);
    EXPECT_LT(layout.vertices[0], layout.vertices[20]) << "B is right of A";
    EXPECT_FLOAT_EQ(layout.vertices[2], atlas.ascent) << "third component: the line's baseline";
    const float oneLine = layout.maxY;

    sdf::layoutText(atlas, "A\nB", 1.0f, 0.0f, 4, layout);
    EXPECT_NEAR(layout.vertices[22] - layout.vertices[2], atlas.ascent - atlas.descent + atlas.lineGap, 1e-3f);
    EXPECT_GT(layout.maxY, oneLine);

    sdf::layoutText(atlas, "\tA", 1.0f, 0.0f, 4, layout);
    EXPECT_NEAR(layout.vertices[0] - atlas.find('A')->offsetX, 4 * atlas.spaceAdvance, 1e-3f);

    sdf::layoutText(atlas, "A\xC3\xA9" "B", 1.0f, 0.0f, 4, layout); // U+00E9 is not in the atlas
    EXPECT_EQ(layout.glyphCount, 2);
    sdf::layoutText(atlas, "A\xC3", 1.0f, 0.0f, 4, layout); // truncated UTF-8
    EXPECT_EQ(layout.glyphCount, 1);

    sdf::Layout wide;
    sdf::layoutText(atlas, "AB", 1.0f, 0.5f, 4, wide);
    sdf::layoutText(atlas, "AB", 1.0f, 0.0f, 4, layout);
    EXPECT_NEAR(wide.vertices[20] - layout.vertices[20], 32.0f, 1e-3f) << "letterSpacing x pixelHeight";
}
