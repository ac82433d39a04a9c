#pragma once

#include "Halix/Image/ColorRgb.h"
#include "Halix/Image/RgbaColorf.h"
#include "Halix/System/BaseExport.h"
#include "Halix/System/UString.h"

#include <map>
#include <vector>

namespace Halix {

// Turns a named colour into an RgbaColorf: the CSS colour values (but "seagreen", which is
// 84, 255, 159), darker numbered shades such as "hotpink3" and a few colours of the editor's own.
// Every colour is opaque; each channel is its byte divided by 255.
//
// Static members only. One table per process, built on the first getColor call (also from static
// initialisers of other libraries) without a lock: use it from the main thread.
class HALIX_BASE_API ColorGenerator {
public:
    ColorGenerator() = delete;

    // The colour of the row `color`. Throws IllegalParametersException ("ColorRgb value out of
    // range", the value as resources) for a value outside 0 to 208, which a cast from a
    // number can produce.
    static RgbaColorf getColor(const ColorRgb& color);

    // Builds (or rebuilds, with the same content) the colour list and both name maps.
    static void setupColors();

private:
    static std::vector<RgbaColorf> colors;
    static std::map<ColorRgb, UString> colorToString;
    static std::map<UString, ColorRgb> stringToColor;
};

} // namespace Halix
