#pragma once

#include <Halix/Gui/GuiExport.h>
#include <Halix/System/JSONValue.h>
#include <Halix/System/JsonPath.h>
#include <Halix/System/UString.h>

#include <imgui.h>

#include <map>

namespace Halix {

// A Dear ImGui theme described in JSON: a complete ImGuiStyle with a name, the base theme it
// starts from ("Dark", "Classic" or "Light") and whether the derived colours (tabs, separator,
// text link, navigation cursor) are recomputed from the colours read.
//
// The theme object: every key optional, a missing key or one of the wrong JSON type taking the
// base theme's value; "name", "defaultTheme", "calculatedColors", the style fields listed in
// ImGuiStyleHalix.cpp under their ImGuiStyle names (numbers, [x, y], direction names, booleans)
// and "colors", an object from colour name to [r, g, b, a]. Colour names are Dear ImGui's
// ImGuiCol_ enumerators without the prefix; unknown names are ignored.
class HALIX_GUI_API ImGuiStyleHalix {
public:
    UString name;
    UString defaultTheme;
    bool calculatedColors;
    ImGuiStyle style;

    // Colour name to ImGuiCol_ value, ordered by the bytes of the names. Filled by the first
    // constructor that finds it empty.
    static std::map<UString, ImGuiCol_> colorsNames;

    // Name and base theme empty, derived colours on, ImGuiStyle() (which carries the Dark colours).
    ImGuiStyleHalix();
    ImGuiStyleHalix(const ImGuiStyleHalix& other);
    ImGuiStyleHalix(ImGuiStyleHalix&& other);
    ImGuiStyleHalix& operator=(const ImGuiStyleHalix& other);
    ImGuiStyleHalix& operator=(ImGuiStyleHalix&& other);
    ~ImGuiStyleHalix();

    // Reads the theme under `key` of `json` (json itself for an empty key). A missing key fails
    // only when required; otherwise every field takes the base theme's value. An unknown
    // "defaultTheme" throws after name and defaultTheme were stored; a malformed vector or
    // direction throws with the fields before it already read. ImGuiStyle fields without a key
    // keep their values.
    void importJson(const JsonPath& json, const UString& key, bool required);
    // Reads a theme file whose top level is the theme object; the document is freed on every path.
    void loadFromFile(UString fileName);
    // Copies the keyed style fields and every colour into the current ImGui context's style (a
    // context must be current); the context's other style fields stay as they are.
    void applyStyleToImGui();

    // A new object with every key importJson reads, owned by the caller; importing it restores
    // the same theme. An empty defaultTheme (never imported) is written as "Dark", the base the
    // constructed style carries.
    JSONValue* exportJson() const;

    // Multi-line text of the name, base theme, flag, every keyed field and every colour.
    UString toString() const;
    // "ImGuiStyleHalix(" + toString() + ")".
    UString toStringDebug() const;
};

} // namespace Halix
