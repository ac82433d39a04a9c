/*
 * Wraps one FreeType library and face per object. open starts a private library, loads face 0 from
 * bytes the caller keeps, and rejects fonts without scalable outlines, a Unicode map or a positive
 * line height. loadOutline then loads glyphs unscaled, adds their points to a running count, and
 * scales accepted outlines into 26.6 pixels. close runs in open and in the destructor, freeing
 * both handles and resetting the count and the over-bounds flag, so each open starts a fresh
 * budget.
 */
#include "Halix/Font/FreetypeFace.h"

#include FT_OUTLINE_H
#include FT_ADVANCES_H

#include <cmath>
#include <string>

namespace Halix {

namespace {

// FreeType's error texts, listed by its own header (FT_Error_String gives null when FreeType was
// built without them, as Debian's is).
#undef FTERRORS_H_
// These macros make the included error header expand to an array of {value, text} pairs closed by
// a {0, nullptr} entry, which describe skips because its text is null.
#define FT_ERRORDEF(code, value, text) {value, text},
#define FT_ERROR_START_LIST {
#define FT_ERROR_END_LIST {0, nullptr}};
const struct {
    int code;
    const char* text;
} freetypeErrors[] =
#include FT_ERRORS_H

} // namespace

FreetypeFace::FreetypeFace() = default;

FreetypeFace::~FreetypeFace()
{
    close();
}

void FreetypeFace::close()
{
    // The face is freed before the library it was created in.
    if (face != nullptr) {
        FT_Done_Face(face);
        face = nullptr;
    }
    if (library != nullptr) {
        FT_Done_FreeType(library);
        library = nullptr;
    }
    outlinePoints = 0;
    overOutlineBounds = false;
}

std::string FreetypeFace::describe(const char* what, FT_Error code)
{
    std::string text = std::string(what) + " (FreeType error " + std::to_string(code);
    for (const auto& known : freetypeErrors) {
        if (known.text != nullptr && known.code == code) {
            text += std::string(": ") + known.text;
            break;
        }
    }
    return text + ")";
}

bool FreetypeFace::open(const uint8_t* data, size_t size, std::string& error)
{
    close();
    FT_Error code = FT_Init_FreeType(&library);
    if (code != 0) {
        library = nullptr;
        error = describe("FreeType cannot start", code);
        return false;
    }
    // 0x7FFFFFFF keeps the size within a positive 32-bit FT_Long.
    if (size == 0 || size > size_t(0x7FFFFFFF)) {
        error = "the file is empty or larger than 2 GiB";
        return false;
    }
    code = FT_New_Memory_Face(library, data, FT_Long(size), 0, &face);
    if (code != 0) {
        face = nullptr;
        error = describe("FreeType cannot read it as a font", code);
        return false;
    }
    if (!FT_IS_SCALABLE(face)) {
        error = "not a scalable outline font";
        return false;
    }
    code = FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    if (code != 0) {
        error = describe("no Unicode character map", code);
        return false;
    }
    if (face->units_per_EM == 0 || getLineHeightUnits() <= 0) {
        error = "no line height (ascender " + std::to_string(face->ascender) + ", descender " +
                std::to_string(face->descender) + ")";
        return false;
    }
    return true;
}

bool FreetypeFace::loadOutline(FT_UInt index, float pixelsPerUnit, std::string& error)
{
    // FT_LOAD_NO_SCALE also means no hinting and no embedded bitmaps.
    const FT_Error code = FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE);
    if (code != 0) {
        error = describe(("glyph " + std::to_string(index) + " cannot be read").c_str(), code);
        return false;
    }
    if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
        error = "glyph " + std::to_string(index) + " is not an outline";
        return false;
    }
    const long points = long(face->glyph->outline.n_points);
    // Added before the checks, so a refused glyph's points still count toward the font's total.
    outlinePoints += points;
    if (points > maxPointsPerGlyph) {
        overOutlineBounds = true;
        error = "glyph " + std::to_string(index) + " has " + std::to_string(points) + " outline points, more than the " +
                std::to_string(maxPointsPerGlyph) + " allowed";
        return false;
    }
    // Example: 600 glyphs of 14000 points each pass the per-glyph limit, but the 600th brings the
    // total to 8400000, above 8388608.
    if (outlinePoints > maxOutlinePoints) {
        overOutlineBounds = true;
        error = "the glyphs have more than the " + std::to_string(maxOutlinePoints) + " outline points allowed in a font";
        return false;
    }
    // Font units to 26.6 pixels, as a 16.16 matrix.
    const double factor = double(pixelsPerUnit) * 64.0 * 65536.0;
    FT_Matrix matrix;
    // With pixelsPerUnit 0.02 the factor is 0.02 * 64 * 65536 = 83886.08, rounded to 83886, so
    // each font unit becomes 1.28 in 26.6, about 0.02 pixels.
    matrix.xx = matrix.yy = FT_Fixed(std::lround(factor));
    matrix.xy = matrix.yx = 0;
    FT_Outline_Transform(&face->glyph->outline, &matrix);
    return true;
}

bool FreetypeFace::getAdvanceUnits(FT_UInt index, long& advance, std::string& error) const
{
    FT_Fixed value = 0;
    // FT_LOAD_NO_SCALE returns the advance in font units rather than in 16.16 pixels.
    const FT_Error code = FT_Get_Advance(face, index, FT_LOAD_NO_SCALE, &value);
    if (code != 0) {
        error = describe(("the advance of glyph " + std::to_string(index) + " cannot be read").c_str(), code);
        return false;
    }
    advance = long(value);
    return true;
}

} // namespace Halix
