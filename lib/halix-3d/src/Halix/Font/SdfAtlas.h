#pragma once

// Internal to libhalix-3d (its tests and benchmarks reach what is marked HALIX_3D_API): the
// processor side of SdfFont - the signed-distance atlas built with FreeType and the text
// layout in atlas pixels.

#include <Halix/Render/Halix3dExport.h>
#include <Halix/System/UString.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Halix::sdf {

struct Glyph {
    // In the atlas, pixels; width 0 for a glyph without outline (space).
    int x = 0, y = 0, width = 0, height = 0;
    // Top-left of the bitmap relative to the pen on the baseline (y down), and the advance.
    float offsetX = 0.0f, offsetY = 0.0f, advance = 0.0f;
};

struct Atlas {
    int width = 0;
    int height = 0;
    // One byte per pixel, row 0 at the top.
    std::vector<uint8_t> pixels;
    uint32_t firstCodepoint = 0;
    std::vector<Glyph> glyphs; // glyph k is code point firstCodepoint + k
    float pixelHeight = 0.0f;
    float ascent = 0.0f, descent = 0.0f, lineGap = 0.0f; // scaled to pixelHeight; descent negative
    float spaceAdvance = 0.0f;

    const Glyph* find(uint32_t codepoint) const
    {
        return codepoint >= firstCodepoint && codepoint - firstCodepoint < glyphs.size()
                   ? &glyphs[codepoint - firstCodepoint]
                   : nullptr;
    }
};

// Builds the atlas from a font file's bytes with FreeType's distance-field renderer. Returns false
// and sets `error` when FreeType refuses the bytes or a requested glyph, the font is no scalable
// font with a Unicode map and a line height, the code point range is empty or beyond Unicode, a
// size is out of range (pixelHeight 1..512, padding 0..64, atlasWidth 0 or 64..4096), the
// glyphs do not fit a 4096 x 4096 atlas or have too many outline points for the distance fields
// (points times the area around each within the spread is bounded, as are the points of a glyph
// and of a font: FreetypeFace) - the last three known before any glyph is rendered.
// pixelHeight is the ascender-to-descender height; each glyph's box is its outline's whole pixels
// plus `padding` on every side. Values are onedgeValue on the outline and pixelDistScale more per
// pixel inside, less outside; FreeType measures at most 32 pixels, so with a larger padding pixels
// farther out get 0. atlasWidth 0 picks the smallest power of two from 256 that fits;
// pixelDistScale 0 means onedgeValue / padding. The glyphs are rendered by at most `threads`
// threads, the calling one included; 0 takes as many as help (up to 8, no more than the cores;
// fewer when the system starts no more). Memory running out on any of them is std::bad_alloc here.
HALIX_3D_API bool buildAtlas(const std::vector<uint8_t>& ttf, float pixelHeight, uint32_t firstCodepoint,
                             uint32_t count, int padding, uint8_t onedgeValue, float pixelDistScale, int atlasWidth,
                             Atlas& atlas, std::string& error, unsigned threads = 0);

// How many times the calling thread called buildAtlas.
uint64_t getBuildsOnThisThread();

// Glyph quads of a laid-out text: 4 vertices per glyph of (x, y, baseline y, u, v), positions in
// atlas pixels with y down; the owner keeps the buffers so a new text of no more glyphs allocates
// nothing.
struct Layout {
    std::vector<float> vertices;
    int glyphCount = 0;
    // Bounding box of the line boxes (pen area), atlas pixels.
    float minX = 0.0f, minY = 0.0f, maxX = 0.0f, maxY = 0.0f;
};

// Lays out UTF-8 text (invalid bytes count as U+FFFD): line feed starts a line, a tab advances to
// the next multiple of tabSize spaces, code points missing from the atlas advance like a space.
HALIX_3D_API void layoutText(const Atlas& atlas, const UString& text, float lineSpacing, float letterSpacing,
                             uint32_t tabSize, Layout& layout);

} // namespace Halix::sdf
