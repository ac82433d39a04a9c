/*
 * Builds a small signed-distance atlas from the input as a TrueType file and checks its size and
 * every glyph's rectangle. It then lays out a fixed text with the atlas. A font the builder
 * refuses returns normally.
 */
#include "FuzzFinding.h"
#include "FuzzTargets.h"

#include "Halix/Font/SdfAtlas.h"

#include <Halix/System/UString.h>

#include <string>
#include <vector>

namespace Halix::Fuzz {

namespace {

// A small atlas of Latin-1 (accented letters are composite glyphs); every glyph costs its outline's
// parsing whatever its size, so small glyphs keep one input at milliseconds even for a full font.
constexpr float pixelHeight = 8.0f;
// With the count below, codepoints 32 to 255 (32 + 224 = 256).
constexpr uint32_t firstCodepoint = 32;
constexpr uint32_t codepointCount = 224;
constexpr int sdfPadding = 2;
constexpr uint8_t onedgeValue = 128;

void checkAtlas(const sdf::Atlas& atlas)
{
    // The pixel buffer must hold exactly width * height bytes, multiplied as size_t, and there
    // must be one glyph per requested codepoint.
    if (atlas.width < 1 || atlas.height < 1 || atlas.width > 4096 || atlas.height > 4096 ||
        atlas.pixels.size() != size_t(atlas.width) * size_t(atlas.height) || atlas.glyphs.size() != codepointCount) {
        throw FuzzFinding("font", "atlas of " + std::to_string(atlas.width) + " x " + std::to_string(atlas.height) +
                                      " with " + std::to_string(atlas.pixels.size()) + " bytes, " +
                                      std::to_string(atlas.glyphs.size()) + " glyphs");
    }
    for (const sdf::Glyph& glyph : atlas.glyphs) {
        // A glyph with zero width has no rectangle in the atlas to check.
        if (glyph.width == 0) {
            continue;
        }
        if (glyph.x < 0 || glyph.y < 0 || glyph.width < 0 || glyph.height < 0 || glyph.x + glyph.width > atlas.width ||
            glyph.y + glyph.height > atlas.height) {
            throw FuzzFinding("font", "glyph rectangle outside the atlas");
        }
    }
}

} // namespace

int fuzzFont(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> ttf(data, data + size);
    sdf::Atlas atlas;
    std::string error;
    if (!sdf::buildAtlas(ttf, pixelHeight, firstCodepoint, codepointCount, sdfPadding, onedgeValue, 0.0f, 0, atlas,
                         error)) {
        return 0;
    }
    checkAtlas(atlas);
    sdf::Layout layout;
    // The text mixes two-byte and three-byte UTF-8 characters with a line break and a tab. The
    // euro sign lies above 255, outside the atlas's range, so layout also meets a character the
    // atlas lacks.
    sdf::layoutText(atlas, UString("Halix \xC3\xA4\xC3\xB6\n\tline \xE2\x82\xAC two"), 1.0f, 0.5f, 4, layout);
    return 0;
}

} // namespace Halix::Fuzz
