#pragma once

#include <Halix/Render/Halix3dExport.h>
#include <Halix/System/UString.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Halix {

// Font files named by demo files come from authors and downloaded archives: they are read whole
// and opened with FreeType before anything else (Dear ImGui's font atlas) is given their bytes.
class HALIX_3D_API FontFile {
public:
    // The bytes of a regular, readable file; false with `error` set otherwise.
    static bool read(const UString& path, std::vector<uint8_t>& bytes, std::string& error);

    // False with `error` set when FreeType refuses the bytes, the font is not a scalable outline
    // font with a Unicode character map and a line height, or a glyph's outline reaches further
    // than 16 line heights from its origin (such a glyph becomes a huge bitmap at any size). A
    // glyph FreeType cannot read is left to the renderer, which skips it; a glyph or font beyond
    // the bounds on outline points (FreetypeFace::maxPointsPerGlyph, maxOutlinePoints) is refused.
    static bool check(const std::vector<uint8_t>& bytes, std::string& error);

    // The one line that says a font file could not be used: `what` ("Cannot use font file"), the
    // path in quotes and the reason.
    static UString getFailureText(const char* what, const UString& path, const std::string& reason);
};

} // namespace Halix
