#pragma once

// The toolkit's readers of its own enumerations, added to the JsonHelper group of free functions.

#include <Halix/System/JsonPath.h>
#include <Halix/System/UString.h>
#include <Halix/Tavorin/Settings/DebugMode.h>
#include <Halix/Tavorin/Settings/PlayMode.h>
#include <Halix/Tavorin/TavorinExport.h>

namespace Halix {
namespace JsonHelper {

// Reads the member `name` of the object at `json` as a mode name: "Production" or "Development".
// A missing member, one that is not a string and "" give the default when optional. When required,
// a missing or non-string member fails in JsonPath::readString and "" with "Cannot read required
// field ...". Any other text, "Unset" and other letter cases included, throws
// IllegalFormatException "Unknown value (<text>) in field ..." (component "halix-tavorin",
// resources the JSON file name).
HALIX_TAVORIN_API PlayMode readPlayMode(const JsonPath& json, const UString& name, bool required,
                                        const PlayMode& defaultValue);

// The same for "Editor", "TimeControls" and "Fullscreen".
HALIX_TAVORIN_API DebugMode readDebugMode(const JsonPath& json, const UString& name, bool required,
                                          const DebugMode& defaultValue);

} // namespace JsonHelper
} // namespace Halix
