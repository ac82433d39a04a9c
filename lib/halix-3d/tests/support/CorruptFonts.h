#pragma once

// Corrupted copies of a TrueType font, each made by one deterministic change of its tables: the
// kinds of damage that made readers follow offsets out of the file or allocate negative sizes.

#include <cstdint>
#include <string>
#include <vector>

namespace Halix::fontFixtures {

enum class FontOutcome
{
    Refused, // a reader must refuse the font
    Either   // a reader may refuse it or use what it can read, but stays inside the bytes
};

struct CorruptFont {
    std::string name;
    std::vector<uint8_t> bytes;
    FontOutcome outcome;
};

// The bytes of the copied font (HALIX_FONT_FILE).
std::vector<uint8_t> readFontFile();

// The corrupted copies of `font`, which must be a TrueType font with glyf outlines.
std::vector<CorruptFont> corruptFonts(const std::vector<uint8_t>& font);

// `font` with new outlines, valid ones: glyph 0 one zigzag contour of `points` points, every other
// glyph `copies` references to glyph 0 (none: empty glyphs). A few kilobytes of composite glyphs
// stand for hundreds of millions of points.
std::vector<uint8_t> heavyOutlines(const std::vector<uint8_t>& font, int points, int copies);

} // namespace Halix::fontFixtures
