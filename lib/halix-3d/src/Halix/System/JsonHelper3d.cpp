/*
 * Reads a blend mode by name from a JSON path through a table that maps each name to the value
 * cast to BlendMode. An absent or unmatched name yields defaultValue.
 */
#include <Halix/System/JsonHelper3d.h>

#include "Halix/Param/ParamReader.h"

namespace Halix {
namespace JsonHelper {

BlendMode readBlendMode(const JsonPath& params, const UString& name, bool required, const BlendMode& defaultValue)
{
    static const ParamReader::Entry names[] = {{"None", 1},
                                             {"Transcluent", 2},
                                             {"Additive", 3},
                                             {"Subtractive", 4},
                                             {"ReverseSubtractive", 5}};
    int value = static_cast<int>(defaultValue);
    if (ParamReader::read(params, name, names, false, value)) {
        return static_cast<BlendMode>(value);
    }
    if (required) {
        // With required set, the name is read again as a required string so readString deals with
        // it; its result is discarded.
        params.readString(name, true, "");
    }
    return defaultValue;
}

} // namespace JsonHelper
} // namespace Halix
