/*
 * Maps each ColorRgb value to a floating-point RGBA colour and to its name, from one compile-time
 * table of 8-bit channel values. The compiler checks that the table lists the enumerators in value
 * order, so a row's position equals its colour's value. The first getColor call fills the shared
 * tables (a colour vector and two name maps) through setupColors. Later calls only index the
 * vector. A value outside the table throws before any table is touched.
 */
#include "Halix/Image/ColorGenerator.h"

#include "Halix/System/Exceptions.h"

#include <cstddef>

namespace Halix {

namespace {

// One table entry: the enumerator, the name stored in both name maps, and its channels on a 0 to
// 255 scale, which setupColors divides by 255.
struct ColorRow {
    ColorRgb color;
    const char* name;
    int red;
    int green;
    int blue;
};

// The row count and the size of the colour vector. More initialisers than this bound do not
// compile. With fewer, the remaining rows are zero-filled and hold enumerator value 0, which fails
// the order check for every such row past the first.
constexpr std::size_t colorCount = 209;

// In ColorRgb order: row i holds the colour whose value is i.
constexpr ColorRow colorRows[colorCount] = {
    {ColorRgb::black, "black", 0, 0, 0},
    {ColorRgb::silver, "silver", 192, 192, 192},
    {ColorRgb::gray, "gray", 128, 128, 128},
    {ColorRgb::white, "white", 255, 255, 255},
    {ColorRgb::maroon, "maroon", 128, 0, 0},
    {ColorRgb::red, "red", 255, 0, 0},
    {ColorRgb::purple, "purple", 128, 0, 128},
    {ColorRgb::fuchsia, "fuchsia", 255, 0, 255},
    {ColorRgb::green, "green", 0, 128, 0},
    {ColorRgb::lime, "lime", 0, 255, 0},
    {ColorRgb::olive, "olive", 128, 128, 0},
    {ColorRgb::yellow, "yellow", 255, 255, 0},
    {ColorRgb::navy, "navy", 0, 0, 128},
    {ColorRgb::blue, "blue", 0, 0, 255},
    {ColorRgb::teal, "teal", 0, 128, 128},
    {ColorRgb::aqua, "aqua", 0, 255, 255},
    {ColorRgb::aliceblue, "aliceblue", 240, 248, 255},
    {ColorRgb::antiquewhite, "antiquewhite", 250, 235, 215},
    {ColorRgb::antiquewhite2, "antiquewhite2", 255, 239, 219},
    {ColorRgb::antiquewhite3, "antiquewhite3", 238, 223, 204},
    {ColorRgb::antiquewhite4, "antiquewhite4", 205, 192, 176},
    {ColorRgb::antiquewhite5, "antiquewhite5", 139, 131, 120},
    {ColorRgb::aquamarine, "aquamarine", 127, 255, 212},
    {ColorRgb::aquamarine2, "aquamarine2", 118, 238, 198},
    {ColorRgb::aquamarine3, "aquamarine3", 69, 139, 116},
    {ColorRgb::azure, "azure", 240, 255, 255},
    {ColorRgb::beige, "beige", 245, 245, 220},
    {ColorRgb::bisque, "bisque", 255, 228, 196},
    {ColorRgb::blanchedalmond, "blanchedalmond", 255, 235, 205},
    {ColorRgb::blenderbackground, "blenderbackground", 57, 57, 57},
    {ColorRgb::blendergridplanegray, "blendergridplanegray", 74, 74, 74},
    {ColorRgb::blendergridplanex, "blendergridplanex", 132, 22, 22},
    {ColorRgb::blendergridplaney, "blendergridplaney", 22, 132, 22},
    {ColorRgb::blendergridplanez, "blendergridplanez", 22, 22, 132},
    {ColorRgb::blenderflatobject, "blenderflatobject", 157, 158, 165},
    {ColorRgb::blenderhighlight, "blenderhighlight", 255, 170, 64},
    {ColorRgb::blueviolet, "blueviolet", 138, 43, 226},
    {ColorRgb::brown, "brown", 165, 42, 42},
    {ColorRgb::burlywood, "burlywood", 222, 184, 135},
    {ColorRgb::cadetblue, "cadetblue", 95, 158, 160},
    {ColorRgb::chartreuse, "chartreuse", 127, 255, 0},
    {ColorRgb::chocolate, "chocolate", 210, 105, 30},
    {ColorRgb::coral, "coral", 255, 127, 80},
    {ColorRgb::cornflowerblue, "cornflowerblue", 100, 149, 237},
    {ColorRgb::cornsilk, "cornsilk", 255, 248, 220},
    {ColorRgb::crimson, "crimson", 220, 20, 60},
    {ColorRgb::cyan, "cyan", 0, 255, 255},
    {ColorRgb::darkblue, "darkblue", 0, 0, 139},
    {ColorRgb::darkcyan, "darkcyan", 0, 139, 139},
    {ColorRgb::darkgoldenrod, "darkgoldenrod", 184, 134, 11},
    {ColorRgb::darkgray, "darkgray", 169, 169, 169},
    {ColorRgb::darkgreen, "darkgreen", 0, 100, 0},
    {ColorRgb::darkgrey, "darkgrey", 169, 169, 169},
    {ColorRgb::darkkhaki, "darkkhaki", 189, 183, 107},
    {ColorRgb::darkmagenta, "darkmagenta", 139, 0, 139},
    {ColorRgb::darkolivegreen, "darkolivegreen", 85, 107, 47},
    {ColorRgb::darkorange, "darkorange", 255, 140, 0},
    {ColorRgb::darkorange2, "darkorange2", 255, 127, 0},
    {ColorRgb::darkorange3, "darkorange3", 238, 118, 0},
    {ColorRgb::darkorange4, "darkorange4", 205, 102, 0},
    {ColorRgb::darkorange5, "darkorange5", 139, 69, 0},
    {ColorRgb::darkorchid, "darkorchid", 153, 50, 204},
    {ColorRgb::darkred, "darkred", 139, 0, 0},
    {ColorRgb::darksalmon, "darksalmon", 233, 150, 122},
    {ColorRgb::darkseagreen, "darkseagreen", 143, 188, 143},
    {ColorRgb::darkseagreen2, "darkseagreen2", 193, 255, 193},
    {ColorRgb::darkseagreen3, "darkseagreen3", 180, 238, 180},
    {ColorRgb::darkseagreen4, "darkseagreen4", 155, 205, 155},
    {ColorRgb::darkseagreen5, "darkseagreen5", 105, 139, 105},
    {ColorRgb::darkslateblue, "darkslateblue", 72, 61, 139},
    {ColorRgb::darkslategray, "darkslategray", 47, 79, 79},
    {ColorRgb::darkslategrey, "darkslategrey", 47, 79, 79},
    {ColorRgb::darkturquoise, "darkturquoise", 0, 206, 209},
    {ColorRgb::darkviolet, "darkviolet", 148, 0, 211},
    {ColorRgb::deeppink, "deeppink", 255, 20, 147},
    {ColorRgb::deeppink2, "deeppink2", 238, 18, 137},
    {ColorRgb::deeppink3, "deeppink3", 205, 16, 118},
    {ColorRgb::deeppink4, "deeppink4", 139, 10, 80},
    {ColorRgb::deepskyblue, "deepskyblue", 0, 191, 255},
    {ColorRgb::dimgray, "dimgray", 105, 105, 105},
    {ColorRgb::dimgrey, "dimgrey", 105, 105, 105},
    {ColorRgb::dodgerblue, "dodgerblue", 30, 144, 255},
    {ColorRgb::firebrick, "firebrick", 178, 34, 34},
    {ColorRgb::floralwhite, "floralwhite", 255, 250, 240},
    {ColorRgb::forestgreen, "forestgreen", 34, 139, 34},
    {ColorRgb::gainsboro, "gainsboro", 220, 220, 220},
    {ColorRgb::ghostwhite, "ghostwhite", 248, 248, 255},
    {ColorRgb::gold, "gold", 255, 215, 0},
    {ColorRgb::goldenrod, "goldenrod", 218, 165, 32},
    {ColorRgb::greenyellow, "greenyellow", 173, 255, 47},
    {ColorRgb::grey, "grey", 128, 128, 128},
    {ColorRgb::honeydew, "honeydew", 240, 255, 240},
    {ColorRgb::hotpink, "hotpink", 255, 105, 180},
    {ColorRgb::hotpink2, "hotpink2", 255, 110, 180},
    {ColorRgb::hotpink3, "hotpink3", 238, 106, 167},
    {ColorRgb::hotpink4, "hotpink4", 205, 96, 144},
    {ColorRgb::hotpink5, "hotpink5", 139, 58, 98},
    {ColorRgb::indianred, "indianred", 205, 92, 92},
    {ColorRgb::indigo, "indigo", 75, 0, 130},
    {ColorRgb::ivory, "ivory", 255, 255, 240},
    {ColorRgb::khaki, "khaki", 240, 230, 140},
    {ColorRgb::lavender, "lavender", 230, 230, 250},
    {ColorRgb::lavenderblush, "lavenderblush", 255, 240, 245},
    {ColorRgb::lawngreen, "lawngreen", 124, 252, 0},
    {ColorRgb::lemonchiffon, "lemonchiffon", 255, 250, 205},
    {ColorRgb::lightblue, "lightblue", 173, 216, 230},
    {ColorRgb::lightcoral, "lightcoral", 240, 128, 128},
    {ColorRgb::lightcyan, "lightcyan", 224, 255, 255},
    {ColorRgb::lightgoldenrodyellow, "lightgoldenrodyellow", 250, 250, 210},
    {ColorRgb::lightgray, "lightgray", 211, 211, 211},
    {ColorRgb::lightgreen, "lightgreen", 144, 238, 144},
    {ColorRgb::lightgrey, "lightgrey", 211, 211, 211},
    {ColorRgb::lightpink, "lightpink", 255, 182, 193},
    {ColorRgb::lightsalmon, "lightsalmon", 255, 160, 122},
    {ColorRgb::lightseagreen, "lightseagreen", 32, 178, 170},
    {ColorRgb::lightskyblue, "lightskyblue", 135, 206, 250},
    {ColorRgb::lightslategray, "lightslategray", 119, 136, 153},
    {ColorRgb::lightslategrey, "lightslategrey", 119, 136, 153},
    {ColorRgb::lightsteelblue, "lightsteelblue", 176, 196, 222},
    {ColorRgb::lightyellow, "lightyellow", 255, 255, 224},
    {ColorRgb::limegreen, "limegreen", 50, 205, 50},
    {ColorRgb::linen, "linen", 250, 240, 230},
    {ColorRgb::magenta, "magenta", 255, 0, 255},
    {ColorRgb::mediumaquamarine, "mediumaquamarine", 102, 205, 170},
    {ColorRgb::mediumblue, "mediumblue", 0, 0, 205},
    {ColorRgb::mediumorchid, "mediumorchid", 186, 85, 211},
    {ColorRgb::mediumpurple, "mediumpurple", 147, 112, 219},
    {ColorRgb::mediumseagreen, "mediumseagreen", 60, 179, 113},
    {ColorRgb::mediumslateblue, "mediumslateblue", 123, 104, 238},
    {ColorRgb::mediumspringgreen, "mediumspringgreen", 0, 250, 154},
    {ColorRgb::mediumturquoise, "mediumturquoise", 72, 209, 204},
    {ColorRgb::mediumvioletred, "mediumvioletred", 199, 21, 133},
    {ColorRgb::midnightblue, "midnightblue", 25, 25, 112},
    {ColorRgb::mintcream, "mintcream", 245, 255, 250},
    {ColorRgb::mistyrose, "mistyrose", 255, 228, 225},
    {ColorRgb::mistyrose2, "mistyrose2", 238, 213, 210},
    {ColorRgb::mistyrose3, "mistyrose3", 205, 183, 181},
    {ColorRgb::mistyrose4, "mistyrose4", 139, 125, 123},
    {ColorRgb::moccasin, "moccasin", 255, 228, 181},
    {ColorRgb::navajowhite, "navajowhite", 255, 222, 173},
    {ColorRgb::navajowhite2, "navajowhite2", 238, 207, 161},
    {ColorRgb::navajowhite3, "navajowhite3", 205, 179, 139},
    {ColorRgb::navajowhite4, "navajowhite4", 139, 121, 94},
    {ColorRgb::niceorange, "niceorange", 255, 102, 0},
    {ColorRgb::nicebackgroundgray, "nicebackgroundgray", 57, 65, 67},
    {ColorRgb::nicebackgroundgray2, "nicebackgroundgray2", 114, 107, 104},
    {ColorRgb::oldlace, "oldlace", 253, 245, 230},
    {ColorRgb::olivedrab, "olivedrab", 107, 142, 35},
    {ColorRgb::orange, "orange", 255, 165, 0},
    {ColorRgb::orangered, "orangered", 255, 69, 0},
    {ColorRgb::orangered2, "orangered2", 238, 64, 0},
    {ColorRgb::orangered3, "orangered3", 205, 55, 0},
    {ColorRgb::orangered4, "orangered4", 139, 37, 0},
    {ColorRgb::orchid, "orchid", 218, 112, 214},
    {ColorRgb::palegoldenrod, "palegoldenrod", 238, 232, 170},
    {ColorRgb::palegreen, "palegreen", 152, 251, 152},
    {ColorRgb::palegreen2, "palegreen2", 154, 255, 154},
    {ColorRgb::palegreen3, "palegreen3", 144, 238, 144},
    {ColorRgb::palegreen4, "palegreen4", 124, 205, 124},
    {ColorRgb::palegreen5, "palegreen5", 84, 139, 84},
    {ColorRgb::paleturquoise, "paleturquoise", 175, 238, 238},
    {ColorRgb::paleturquoise2, "paleturquoise2", 187, 255, 255},
    {ColorRgb::paleturquoise3, "paleturquoise3", 174, 238, 238},
    {ColorRgb::paleturquoise4, "paleturquoise4", 150, 205, 205},
    {ColorRgb::paleturquoise5, "paleturquoise5", 102, 139, 139},
    {ColorRgb::palevioletred, "palevioletred", 219, 112, 147},
    {ColorRgb::palevioletred2, "palevioletred2", 255, 130, 171},
    {ColorRgb::palevioletred3, "palevioletred3", 238, 121, 159},
    {ColorRgb::palevioletred4, "palevioletred4", 205, 104, 137},
    {ColorRgb::palevioletred5, "palevioletred5", 139, 71, 93},
    {ColorRgb::papayawhip, "papayawhip", 255, 239, 213},
    {ColorRgb::peachpuff, "peachpuff", 255, 218, 185},
    {ColorRgb::peachpuff2, "peachpuff2", 238, 203, 173},
    {ColorRgb::peachpuff3, "peachpuff3", 205, 175, 149},
    {ColorRgb::peachpuff4, "peachpuff4", 139, 119, 101},
    {ColorRgb::peru, "peru", 205, 133, 63},
    {ColorRgb::pink, "pink", 255, 192, 203},
    {ColorRgb::plum, "plum", 221, 160, 221},
    {ColorRgb::powderblue, "powderblue", 176, 224, 230},
    {ColorRgb::rosybrown, "rosybrown", 188, 143, 143},
    {ColorRgb::royalblue, "royalblue", 65, 105, 225},
    {ColorRgb::saddlebrown, "saddlebrown", 139, 69, 19},
    {ColorRgb::salmon, "salmon", 250, 128, 114},
    {ColorRgb::sandybrown, "sandybrown", 244, 164, 96},
    {ColorRgb::seagreen, "seagreen", 84, 255, 159},
    {ColorRgb::seagreen2, "seagreen2", 78, 238, 148},
    {ColorRgb::seagreen3, "seagreen3", 67, 205, 128},
    {ColorRgb::seagreen4, "seagreen4", 46, 139, 87},
    {ColorRgb::seashell, "seashell", 255, 245, 238},
    {ColorRgb::sienna, "sienna", 160, 82, 45},
    {ColorRgb::skyblue, "skyblue", 135, 206, 235},
    {ColorRgb::slateblue, "slateblue", 106, 90, 205},
    {ColorRgb::slategray, "slategray", 112, 128, 144},
    {ColorRgb::slategrey, "slategrey", 112, 128, 144},
    {ColorRgb::snow, "snow", 255, 250, 250},
    {ColorRgb::springgreen, "springgreen", 0, 255, 127},
    {ColorRgb::steelblue, "steelblue", 70, 130, 180},
    {ColorRgb::tan, "tan", 210, 180, 140},
    {ColorRgb::thistle, "thistle", 216, 191, 216},
    {ColorRgb::tomato, "tomato", 255, 99, 71},
    {ColorRgb::turquoise, "turquoise", 64, 224, 208},
    {ColorRgb::turquoise2, "turquoise2", 0, 245, 255},
    {ColorRgb::turquoise3, "turquoise3", 0, 229, 238},
    {ColorRgb::turquoise4, "turquoise4", 0, 197, 205},
    {ColorRgb::turquoise5, "turquoise5", 0, 134, 139},
    {ColorRgb::violet, "violet", 238, 130, 238},
    {ColorRgb::wheat, "wheat", 245, 222, 179},
    {ColorRgb::whitesmoke, "whitesmoke", 245, 245, 245},
    {ColorRgb::yellowgreen, "yellowgreen", 154, 205, 50},
};

// Evaluated at compile time. It is true only when row i names the enumerator with value i for
// every i, so each value from 0 to colorCount - 1 appears exactly once.
constexpr bool rowsInEnumOrder() {
    for (std::size_t i = 0; i < colorCount; ++i) {
        if (static_cast<std::size_t>(colorRows[i].color) != i) {
            return false;
        }
    }
    return true;
}
// A row moved, inserted out of place or left out stops the build here instead of giving a wrong
// colour or a wrong name at run time.
static_assert(rowsInEnumOrder(), "colorRows must list the colours in ColorRgb order");

} // namespace

// The one store for the colour vector and both name maps. The members in this file reach them only
// through this call, so the first call, from whichever file, constructs them before use.
ColorGenerator::Tables& ColorGenerator::tables() {
    // A function-local static: a static member would be constructed by this file's own static
    // initialiser, possibly after another file's initialiser had filled it, and be built over.
    static Tables instance;
    return instance;
}

// Checks the value against the table, fills the tables on first use, and returns a copy of the
// entry.
RgbaColorf ColorGenerator::getColor(const ColorRgb& color) {
    const int index = static_cast<int>(color);
    // The range check comes before any table access. A value such as 209 or -1 throws
    // IllegalParametersException with that number as its text, even when the tables have not been
    // filled yet.
    if (index < 0 || index >= static_cast<int>(colorCount)) {
        UString value;
        value.append2(index);
        throw IllegalParametersException("halix-base", "ColorRgb value out of range", __PRETTY_FUNCTION__, __FILE__,
                                         __LINE__, value.c_str());
    }
    const std::vector<RgbaColorf>& colors = tables().colors;
    // An empty vector means setupColors has not run yet. Afterwards the vector holds colorCount
    // entries and nothing here empties it again, so only the first call fills the tables. The
    // reference names the vector object, which setupColors refills in place, so it sees the new
    // entries.
    if (colors.empty()) {
        setupColors();
    }
    // Worked example: ColorRgb::silver has value 1, so this returns red, green and blue of 192 /
    // 255 each (about 0.753) with alpha 1. ColorRgb::black, value 0, gives (0, 0, 0, 1).
    return colors[static_cast<std::size_t>(index)];
}

// Rebuilds all three tables from colorRows. The vector is reassigned and each map is cleared
// first, so a repeated call gives the same content and leaves no stale entries.
void ColorGenerator::setupColors() {
    std::vector<RgbaColorf>& colors = tables().colors;
    std::map<ColorRgb, UString>& colorToString = tables().colorToString;
    std::map<UString, ColorRgb>& stringToColor = tables().stringToColor;
    // The transparent black fill is never left in place: the order check guarantees that the loop
    // below writes every index from 0 to colorCount - 1.
    colors.assign(colorCount, RgbaColorf(0.0f, 0.0f, 0.0f, 0.0f));
    for (const ColorRow& row : colorRows) {
        // Indexing by the enumerator rather than by loop position gives the same slot, because the
        // order check makes the two equal. Every entry is opaque, with alpha 1.
        colors[static_cast<std::size_t>(row.color)] =
            RgbaColorf(row.red / 255.0f, row.green / 255.0f, row.blue / 255.0f, 1.0f);
    }

    // Keyed by enumerator, so std::map iterates this map in ColorRgb value order.
    colorToString.clear();
    for (const ColorRow& row : colorRows) {
        // Each row adds a new key, since the order check allows each enumerator only once. Names
        // are copied from the string literals into UString values.
        colorToString[row.color] = UString(row.name);
    }

    // Built from colorToString rather than from the rows, so the two maps hold exactly the same
    // pairs, inverted. Colours with identical channels, such as gray and grey or cyan and aqua,
    // still keep separate names and separate entries. Their RGBA values are equal, but their
    // enumerators differ.
    stringToColor.clear();
    for (const auto& entry : colorToString) {
        // Name keys compare byte-wise through UString's operator<, so lookups by name are
        // case-sensitive and must match the lower-case spellings in the table exactly.
        stringToColor[entry.second] = entry.first;
    }
}

} // namespace Halix
