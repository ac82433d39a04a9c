#pragma once

// The graphics layer's readers, added to the JsonHelper group of free functions.

#include <Halix/Render/BlendMode.h>
#include <Halix/Render/Halix3dExport.h>
#include <Halix/System/JsonPath.h>
#include <Halix/System/UString.h>

namespace Halix {
namespace JsonHelper {

// Reads the member `name` of `params` as a blend mode name: "None", "Transcluent", "Additive",
// "Subtractive" or "ReverseSubtractive" (case-sensitive). Absent or JSON null gives the default,
// or "Cannot read required field ..." when required. Any other text ("Undefined" included) or a
// value that is not a string throws IllegalFormatException (component "halix-3d", resources the
// JSON file name) listing the accepted names with the member's path.
HALIX_3D_API BlendMode readBlendMode(const JsonPath& params, const UString& name, bool required,
                                     const BlendMode& defaultValue);

} // namespace JsonHelper
} // namespace Halix
