#pragma once

// JSON readers of Dear ImGui value types, added to the JsonHelper group of free functions. Each
// reader takes the path of the object that holds the field, the field's name, whether it is
// required and the default. Failures throw IllegalFormatException with component "halix-imgui"
// and the JSON file name as resources.

#include <Halix/Gui/GuiExport.h>
#include <Halix/System/JsonPath.h>
#include <Halix/System/UString.h>

#include <imgui.h>

namespace Halix {
namespace JsonHelper {

// [x, y]. A missing field, a value that is not an array and [] give the default when optional
// ("Cannot read required field ..." when required); any other count, or an element that is not a
// number, fails even when optional.
HALIX_GUI_API ImVec2 readImVec2(const JsonPath& json, const UString& name, bool required,
                                    const ImVec2& defaultValue);
// [x, y, z, w] (r, g, b, a for colours), by the same rules.
HALIX_GUI_API ImVec4 readImVec4(const JsonPath& json, const UString& name, bool required,
                                    const ImVec4& defaultValue);
// A direction name ("None", "Left", "Right", "Up", "Down"); "" is absent; any other text fails.
HALIX_GUI_API ImGuiDir readImGuiDir(const JsonPath& json, const UString& name, bool required,
                                        const ImGuiDir& defaultValue);
// Exact, case-sensitive: "None" -1, "Left" 0, "Right" 1, "Up" 2, "Down" 3; any other text, ""
// included, gives ImGuiDir_COUNT as the mark of a name that is not a direction.
HALIX_GUI_API ImGuiDir stringToImGuiDir(const UString& text);
// "[ x, y ]", the numbers as a default-formatted stream writes a float.
HALIX_GUI_API UString imVec2ToString(const ImVec2& v);

} // namespace JsonHelper
} // namespace Halix
