#pragma once

// Internal to libhalix-3d (its tests reach what is marked HALIX_3D_API): one font file opened
// with FreeType. Font files come from demo authors and archives, so nothing but FreeType reads
// their bytes, and every glyph is read unscaled and unhinted (no font program runs) and scaled
// here, so that a glyph's size in pixels is known before anything is rendered from it.

#include <Halix/Render/Halix3dExport.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace Halix {

class HALIX_3D_API FreetypeFace {
public:
    FreetypeFace();
    ~FreetypeFace();
    FreetypeFace(const FreetypeFace&) = delete;
    FreetypeFace& operator=(const FreetypeFace&) = delete;

    // Opens face 0 of the bytes, which must outlive this object, in a FreeType library of its
    // own (builds on several threads share nothing). False with `error` when FreeType refuses the
    // bytes, or the font is not a scalable outline font, has no Unicode character map, or no line
    // height (ascender not above descender).
    bool open(const uint8_t* data, size_t size, std::string& error);

    FT_Library getLibrary() const { return library; }
    FT_Face getFace() const { return face; }
    // Ascender minus descender in font units; above 0 once open.
    int getLineHeightUnits() const { return int(face->ascender) - int(face->descender); }

    // The outline work one open font may cost: every glyph loaded is counted with its points
    // (composite glyphs with the points of all their parts), so that a small file whose glyphs
    // repeat each other tens of thousands of times cannot keep the loader and the renderers busy
    // for minutes. Real fonts stay far below: Roboto's largest glyph has about 150 points.
    static constexpr long maxPointsPerGlyph = 16384;
    static constexpr long maxOutlinePoints = long(1) << 23;

    // Loads glyph `index` unscaled and unhinted into the face's slot and scales its outline by
    // `pixelsPerUnit` into 26.6 pixels. False with `error` when FreeType refuses the glyph, it is
    // not an outline, or it goes beyond the bounds above (isOverOutlineBounds() tells).
    bool loadOutline(FT_UInt index, float pixelsPerUnit, std::string& error);
    // True once a glyph went beyond maxPointsPerGlyph or the glyphs loaded beyond
    // maxOutlinePoints: the font is refused, not just that glyph.
    bool isOverOutlineBounds() const { return overOutlineBounds; }
    // Advance of glyph `index` in font units, or false with `error`.
    bool getAdvanceUnits(FT_UInt index, long& advance, std::string& error) const;

    // "<what> (FreeType error <n>: <text>)".
    static std::string describe(const char* what, FT_Error code);

private:
    void close();

    FT_Library library = nullptr;
    FT_Face face = nullptr;
    long outlinePoints = 0;
    bool overOutlineBounds = false;
};

} // namespace Halix
