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
// Static members only. One table per process, built on the first getColor call without a lock: use
// it from the main thread. The tables are constructed on first use, so getColor also works from
// static initialisers of other files, whatever the order in which they run.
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
    struct Tables {
        std::vector<RgbaColorf> colors;
        std::map<ColorRgb, UString> colorToString;
        std::map<UString, ColorRgb> stringToColor;
    };

    // The colour list and both name maps, constructed (empty) by the first call.
    static Tables& tables();
};

} // namespace Halix
