/*
 * Checks ColorGenerator's lookup from a ColorRgb value to an opaque float colour. The enumerator's
 * integer value is its row in a table, getColor returns that row's bytes divided by 255 with alpha
 * 1, and values outside the table throw. The last test calls setupColors twice after a lookup and
 * expects the same rows.
 */
#include "Halix/Image/ColorGenerator.h"

#include "support/CaughtException.h"

#include <gtest/gtest.h>

using namespace Halix;

namespace {

// Compared exactly, so each expected channel is computed with the same float division, byte /
// 255.0f.
void expectBytes(int red, int green, int blue, const RgbaColorf& color) {
    EXPECT_EQ(red / 255.0f, color.r);
    EXPECT_EQ(green / 255.0f, color.g);
    EXPECT_EQ(blue / 255.0f, color.b);
    EXPECT_EQ(1.0f, color.a);
}

} // namespace

// Each row checks the enumerator's number as well as its bytes, so a reordered enumeration shows
// up as a wrong index, not only as a wrong colour.
TEST(ColorGeneratorTest, RowsHoldTheirBytesOver255AndAreOpaque) {
    struct Case {
        ColorRgb color;
        int index;
        int red;
        int green;
        int blue;
    };
    const Case cases[] = {
        {ColorRgb::black, 0, 0, 0, 0},
        {ColorRgb::silver, 1, 192, 192, 192},
        {ColorRgb::gray, 2, 128, 128, 128},
        {ColorRgb::white, 3, 255, 255, 255},
        {ColorRgb::aqua, 15, 0, 255, 255},
        {ColorRgb::aliceblue, 16, 240, 248, 255},
        {ColorRgb::antiquewhite2, 18, 255, 239, 219},
        {ColorRgb::antiquewhite5, 21, 139, 131, 120},
        {ColorRgb::blenderbackground, 29, 57, 57, 57},
        {ColorRgb::blenderhighlight, 35, 255, 170, 64},
        {ColorRgb::darkorange5, 60, 139, 69, 0},
        {ColorRgb::hotpink5, 96, 139, 58, 98},
        {ColorRgb::midnightblue, 132, 25, 25, 112},
        {ColorRgb::niceorange, 143, 255, 102, 0},
        {ColorRgb::nicebackgroundgray2, 145, 114, 107, 104},
        {ColorRgb::palegreen5, 159, 84, 139, 84},
        // "seagreen" is not the CSS value; its darkest shade is.
        {ColorRgb::seagreen, 184, 84, 255, 159},
        {ColorRgb::seagreen4, 187, 46, 139, 87},
        {ColorRgb::turquoise5, 204, 0, 134, 139},
        {ColorRgb::yellowgreen, 208, 154, 205, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(c.index, static_cast<int>(c.color));
        expectBytes(c.red, c.green, c.blue, ColorGenerator::getColor(c.color));
    }
    // Worked values: gray's 128 gives 128 / 255 = 0.5019608, and white's 255 gives exactly 1.
    EXPECT_EQ(0.5019608f, ColorGenerator::getColor(ColorRgb::gray).r);
    EXPECT_EQ(1.0f, ColorGenerator::getColor(ColorRgb::white).g);
}

// Synonyms are distinct enumerators, so each pair names two rows that must hold equal channels.
TEST(ColorGeneratorTest, SynonymsAreSeparateRowsOfOneColour) {
    const ColorRgb pairs[][2] = {
        {ColorRgb::gray, ColorRgb::grey},
        {ColorRgb::darkgray, ColorRgb::darkgrey},
        {ColorRgb::lightslategray, ColorRgb::lightslategrey},
        {ColorRgb::aqua, ColorRgb::cyan},
        {ColorRgb::fuchsia, ColorRgb::magenta},
    };
    for (const auto& pair : pairs) {
        EXPECT_NE(pair[0], pair[1]);
        const RgbaColorf first = ColorGenerator::getColor(pair[0]);
        const RgbaColorf second = ColorGenerator::getColor(pair[1]);
        EXPECT_EQ(first.r, second.r);
        EXPECT_EQ(first.g, second.g);
        EXPECT_EQ(first.b, second.b);
    }
}

// 209 rows: 0 to 208 resolve, anything else is refused instead of read past the table.
TEST(ColorGeneratorTest, ValuesOutsideTheTableThrow) {
    // 208, the last row, must still resolve. For refused values the resources hold the value as
    // decimal text, -1 included.
    EXPECT_NO_THROW(ColorGenerator::getColor(static_cast<ColorRgb>(208)));
    for (int value : {209, -1, 100000}) {
        SCOPED_TRACE(value);
        const IllegalParametersException e = HalixTest::caughtException<IllegalParametersException>(
            [&] { ColorGenerator::getColor(static_cast<ColorRgb>(value)); });

        EXPECT_EQ("halix-base", e.getComponent());
        EXPECT_EQ("ColorRgb value out of range", e.getMessage());
        EXPECT_EQ(std::to_string(value), e.getResources());
    }
}

TEST(ColorGeneratorTest, RebuildingGivesTheSameTable) {
    // The lookup comes first, so the rebuilds run after the table has been used. The checks after
    // them expect no row duplicated or shifted and the bound still at 209.
    ColorGenerator::getColor(ColorRgb::black);

    ColorGenerator::setupColors();
    ColorGenerator::setupColors();

    expectBytes(255, 99, 71, ColorGenerator::getColor(ColorRgb::tomato));
    expectBytes(154, 205, 50, ColorGenerator::getColor(ColorRgb::yellowgreen));
    EXPECT_THROW(ColorGenerator::getColor(static_cast<ColorRgb>(209)), IllegalParametersException);
}
