/*
 * Reads a font file's bytes and vets them before use: check opens them with FreetypeFace, loads
 * every glyph's outline in font units, and refuses the font when the point budget is exceeded or a
 * glyph's control box reaches beyond 16 line heights, while glyphs that fail to load for other
 * reasons are skipped.
 */
#include <Halix/Font/FontFile.h>

#include <Halix/System/FileReader.h>

#include "Halix/Font/FreetypeFace.h"

#include FT_OUTLINE_H

#include <cstdlib>
#include <memory>

namespace Halix {

bool FontFile::read(const UString& path, std::vector<uint8_t>& bytes, std::string& error)
{
    // Refuses anything but a regular file before opening it, with the reason ("it is a folder").
    return FileReader::read(path, bytes, error, FileReader::maxFontFileSize);
}

bool FontFile::check(const std::vector<uint8_t>& bytes, std::string& error)
{
    FreetypeFace font;
    if (!font.open(bytes.data(), bytes.size(), error)) {
        return false;
    }
    const FT_Face face = font.getFace();
    // With ascender 800 and descender -200 a line is 1000 units, so the limit is 16000.
    const long limit = 16L * font.getLineHeightUnits();
    std::string ignored;
    for (FT_Long index = 0; index < face->num_glyphs; ++index) {
        // At 1/64 pixels per unit the scaling matrix becomes 65536, the 16.16 identity, so the
        // outline stays in font units.
        if (!font.loadOutline(FT_UInt(index), 1.0f / 64.0f, ignored)) {
            if (font.isOverOutlineBounds()) {
                error = ignored;
                return false;
            }
            continue;
        }
        FT_BBox box;
        FT_Outline_Get_CBox(&face->glyph->outline, &box);
        if (face->glyph->outline.n_points > 0 &&
            (std::labs(box.xMin) > limit || std::labs(box.xMax) > limit || std::labs(box.yMin) > limit ||
             std::labs(box.yMax) > limit)) {
            error = "glyph " + std::to_string(index) + " reaches further than 16 line heights";
            return false;
        }
    }
    return true;
}

UString FontFile::getFailureText(const char* what, const UString& path, const std::string& reason)
{
    return UString(what) + " \"" + path + "\": " + reason.c_str();
}

} // namespace Halix
