/*
 * Reads, writes, applies and prints a Dear ImGui theme from one table of keyed ImGuiStyle fields,
 * so the four paths always cover the same fields in the same order. Each table entry records its
 * kind and a member pointer, and a switch on the kind picks the member to use. Colours go through
 * the static colorsNames map, so they are handled in byte order of their names rather than
 * ImGuiCol_ order. importJson resolves the base theme first and then fills every field from JSON,
 * using the base value as the default; derived colours are recomputed last.
 */
#include <Halix/Gui/ImGuiStyleHalix.h>

#include <Halix/System/Exceptions.h>
#include <Halix/System/JsonHelper.h>
#include <Halix/System/JsonHelperImgui.h>

#include <Halix/System/JsonObjectBuilder.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>

namespace Halix {

// Shared by all instances and filled lazily by the default constructor. The copy and move
// constructors cannot run before some default construction has filled it.
std::map<UString, ImGuiCol_> ImGuiStyleHalix::colorsNames;

namespace {

enum class FieldKind { Number, Vector, Direction, Flag };

// Only the member pointer that matches kind is set; the others are null, and every switch reads
// only the one its kind names.
struct StyleField {
    const char* key;
    FieldKind kind;
    float ImGuiStyle::*number;
    ImVec2 ImGuiStyle::*vector;
    ImGuiDir ImGuiStyle::*direction;
    bool ImGuiStyle::*flag;
};

constexpr StyleField number(const char* key, float ImGuiStyle::*member)
{
    return {key, FieldKind::Number, member, nullptr, nullptr, nullptr};
}
constexpr StyleField vector(const char* key, ImVec2 ImGuiStyle::*member)
{
    return {key, FieldKind::Vector, nullptr, member, nullptr, nullptr};
}
constexpr StyleField direction(const char* key, ImGuiDir ImGuiStyle::*member)
{
    return {key, FieldKind::Direction, nullptr, nullptr, member, nullptr};
}
constexpr StyleField flag(const char* key, bool ImGuiStyle::*member)
{
    return {key, FieldKind::Flag, nullptr, nullptr, nullptr, member};
}

// The keyed ImGuiStyle fields, in the order in which they are read, applied and described.
const StyleField styleFields[] = {
    number("Alpha", &ImGuiStyle::Alpha),
    vector("WindowPadding", &ImGuiStyle::WindowPadding),
    number("WindowRounding", &ImGuiStyle::WindowRounding),
    number("WindowBorderSize", &ImGuiStyle::WindowBorderSize),
    vector("WindowMinSize", &ImGuiStyle::WindowMinSize),
    vector("WindowTitleAlign", &ImGuiStyle::WindowTitleAlign),
    direction("WindowMenuButtonPosition", &ImGuiStyle::WindowMenuButtonPosition),
    number("ChildRounding", &ImGuiStyle::ChildRounding),
    number("ChildBorderSize", &ImGuiStyle::ChildBorderSize),
    number("PopupRounding", &ImGuiStyle::PopupRounding),
    number("PopupBorderSize", &ImGuiStyle::PopupBorderSize),
    vector("FramePadding", &ImGuiStyle::FramePadding),
    number("FrameRounding", &ImGuiStyle::FrameRounding),
    number("FrameBorderSize", &ImGuiStyle::FrameBorderSize),
    vector("ItemSpacing", &ImGuiStyle::ItemSpacing),
    vector("ItemInnerSpacing", &ImGuiStyle::ItemInnerSpacing),
    vector("TouchExtraPadding", &ImGuiStyle::TouchExtraPadding),
    number("IndentSpacing", &ImGuiStyle::IndentSpacing),
    number("ColumnsMinSpacing", &ImGuiStyle::ColumnsMinSpacing),
    number("ScrollbarSize", &ImGuiStyle::ScrollbarSize),
    number("ScrollbarRounding", &ImGuiStyle::ScrollbarRounding),
    number("GrabMinSize", &ImGuiStyle::GrabMinSize),
    number("GrabRounding", &ImGuiStyle::GrabRounding),
    number("TabRounding", &ImGuiStyle::TabRounding),
    number("TabBorderSize", &ImGuiStyle::TabBorderSize),
    direction("ColorButtonPosition", &ImGuiStyle::ColorButtonPosition),
    vector("ButtonTextAlign", &ImGuiStyle::ButtonTextAlign),
    vector("SelectableTextAlign", &ImGuiStyle::SelectableTextAlign),
    vector("DisplayWindowPadding", &ImGuiStyle::DisplayWindowPadding),
    vector("DisplaySafeAreaPadding", &ImGuiStyle::DisplaySafeAreaPadding),
    number("MouseCursorScale", &ImGuiStyle::MouseCursorScale),
    flag("AntiAliasedLines", &ImGuiStyle::AntiAliasedLines),
    flag("AntiAliasedFill", &ImGuiStyle::AntiAliasedFill),
    number("CurveTessellationTol", &ImGuiStyle::CurveTessellationTol),
};

// Copies one keyed field through the member pointer its kind selects; fields that have no table
// entry are never touched.
void copyField(const StyleField& field, ImGuiStyle& target, const ImGuiStyle& source)
{
    switch (field.kind) {
    case FieldKind::Number:
        target.*field.number = source.*field.number;
        break;
    case FieldKind::Vector:
        target.*field.vector = source.*field.vector;
        break;
    case FieldKind::Direction:
        target.*field.direction = source.*field.direction;
        break;
    case FieldKind::Flag:
        target.*field.flag = source.*field.flag;
        break;
    }
}

// Values outside the five listed give "", which readImGuiDir treats as absent, so such a direction
// exported and imported again takes the base theme's value.
UString directionName(ImGuiDir direction)
{
    switch (direction) {
    case ImGuiDir_None:
        return "None";
    case ImGuiDir_Left:
        return "Left";
    case ImGuiDir_Right:
        return "Right";
    case ImGuiDir_Up:
        return "Up";
    case ImGuiDir_Down:
        return "Down";
    default:
        return "";
    }
}

// Only the colours differ between the three bases, since each starts from a default ImGuiStyle;
// any name other than Classic or Light gives Dark.
ImGuiStyle baseStyle(const UString& theme)
{
    ImGuiStyle base;
    if (theme == "Classic") {
        ImGui::StyleColorsClassic(&base);
    } else if (theme == "Light") {
        ImGui::StyleColorsLight(&base);
    } else {
        ImGui::StyleColorsDark(&base);
    }
    return base;
}

// Component-wise; t 0.8 from a.x 0.2 to b.x 0.7 gives 0.2 + 0.5 * 0.8 = 0.6.
ImVec4 lerp(const ImVec4& a, const ImVec4& b, float t)
{
    return ImVec4(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t);
}

// The colours that the base themes derive from others, recomputed from the colours read. Later
// steps use the results of earlier ones (TabDimmed the new Tab).
void calculateColors(ImVec4* colors, const UString& theme)
{
    // The Dark base alone copies Border into Separator, and only the other two bases set NavCursor
    // from HeaderHovered.
    const bool dark = theme == "Dark";
    if (dark) {
        colors[ImGuiCol_Separator] = colors[ImGuiCol_Border];
    }
    colors[ImGuiCol_TabHovered] = colors[ImGuiCol_HeaderHovered];
    // Light blends further toward TitleBgActive: with Header.x 0.2 and TitleBgActive.x 0.7, Light
    // gives 0.65 and the others 0.6.
    colors[ImGuiCol_Tab] =
        lerp(colors[ImGuiCol_Header], colors[ImGuiCol_TitleBgActive], theme == "Light" ? 0.90f : 0.80f);
    colors[ImGuiCol_TabSelected] = lerp(colors[ImGuiCol_HeaderActive], colors[ImGuiCol_TitleBgActive], 0.60f);
    colors[ImGuiCol_TabSelectedOverline] = colors[ImGuiCol_HeaderActive];
    // This must follow the Tab assignment above, because it blends the new Tab, not the one that
    // was read.
    colors[ImGuiCol_TabDimmed] = lerp(colors[ImGuiCol_Tab], colors[ImGuiCol_TitleBg], 0.80f);
    colors[ImGuiCol_TabDimmedSelected] = lerp(colors[ImGuiCol_TabSelected], colors[ImGuiCol_TitleBg], 0.40f);
    colors[ImGuiCol_TextLink] = colors[ImGuiCol_HeaderActive];
    if (!dark) {
        colors[ImGuiCol_NavCursor] = colors[ImGuiCol_HeaderHovered];
    }
    // Colours this Dear ImGui version derives in all three base themes as well.
    colors[ImGuiCol_InputTextCursor] = colors[ImGuiCol_Text];
    colors[ImGuiCol_TreeLines] = colors[ImGuiCol_Border];
}

// Every number in toString goes through this one helper, so they all share one format.
void appendNumber(UString& text, float value) { text.append2(value); }

void appendColor(UString& text, const ImVec4& color)
{
    text.append("[ ");
    appendNumber(text, color.x);
    text.append(", ");
    appendNumber(text, color.y);
    text.append(", ");
    appendNumber(text, color.z);
    text.append(", ");
    appendNumber(text, color.w);
    text.append(" ]");
}

// The caller owns the returned value, and through it the two element values allocated here.
JSONValue* writeVector(float x, float y)
{
    JSONArray items;
    items.push_back(new JSONValue(static_cast<double>(x)));
    items.push_back(new JSONValue(static_cast<double>(y)));
    return new JSONValue(items);
}

// A component that is not a number is written as 0: JSON has no form for it (the writer would
// write null, which no theme reader takes). Only derived colours computed from infinite colours
// are not numbers, and importing recomputes those, so the 0 is never read back.
JSONValue* writeColor(const ImVec4& color)
{
    JSONArray items;
    for (float component : {color.x, color.y, color.z, color.w}) {
        items.push_back(new JSONValue(std::isnan(component) ? 0.0 : static_cast<double>(component)));
    }
    return new JSONValue(items);
}

} // namespace

ImGuiStyleHalix::ImGuiStyleHalix() : calculatedColors(true)
{
    if (colorsNames.empty()) {
        for (int color = 0; color < ImGuiCol_COUNT; ++color) {
            colorsNames[ImGui::GetStyleColorName(color)] = static_cast<ImGuiCol_>(color);
        }
    }
}

ImGuiStyleHalix::ImGuiStyleHalix(const ImGuiStyleHalix& other) = default;

// style is copied, so the source keeps its ImGuiStyle; only its name and defaultTheme are reset to
// empty.
ImGuiStyleHalix::ImGuiStyleHalix(ImGuiStyleHalix&& other)
    : name(std::move(other.name)), defaultTheme(std::move(other.defaultTheme)),
      calculatedColors(other.calculatedColors), style(other.style)
{
    other.name = UString();
    other.defaultTheme = UString();
}

ImGuiStyleHalix& ImGuiStyleHalix::operator=(const ImGuiStyleHalix& other)
{
    if (this != &other) {
        name = other.name;
        defaultTheme = other.defaultTheme;
        calculatedColors = other.calculatedColors;
        style = other.style;
    }
    return *this;
}

ImGuiStyleHalix& ImGuiStyleHalix::operator=(ImGuiStyleHalix&& other)
{
    if (this != &other) {
        name = std::move(other.name);
        other.name = UString();
        defaultTheme = std::move(other.defaultTheme);
        other.defaultTheme = UString();
        calculatedColors = other.calculatedColors;
        style = other.style;
    }
    return *this;
}

ImGuiStyleHalix::~ImGuiStyleHalix() = default;

void ImGuiStyleHalix::importJson(const JsonPath& json, const UString& key, bool required)
{
    const JsonPath theme = json.getAttribute(key, required);
    // Of another kind ("dark") it is refused (thrown outside a check) and the theme keeps its
    // defaults; so are the colours.
    json.expectObject(key);
    name = theme.readString("name", false, "");
    // A missing defaultTheme counts as Dark, so the check below passes and Dark is the base.
    defaultTheme = theme.readString("defaultTheme", false, "Dark");
    if (!(defaultTheme == "Dark" || defaultTheme == "Classic" || defaultTheme == "Light")) {
        throw IllegalFormatException("halix-imgui",
                                     std::string("Unknown value (") + defaultTheme.c_str() + ") in field \"" +
                                         theme.currentPath.c_str() +
                                         ".defaultTheme\"! Must be one of: \"Dark\", \"Classic\", \"Light\".",
                                     __PRETTY_FUNCTION__, __FILE__, __LINE__, theme.fileName.c_str());
    }
    calculatedColors = theme.readBool("calculatedColors", false, true);

    // The base is resolved only after defaultTheme has been checked, so it is always one of the
    // three themes. Fields then fall back to the base, never to what this object held before.
    const ImGuiStyle base = baseStyle(defaultTheme);
    for (const StyleField& field : styleFields) {
        switch (field.kind) {
        case FieldKind::Number:
            style.*field.number = theme.readNumberf(field.key, false, base.*field.number);
            break;
        case FieldKind::Vector:
            style.*field.vector = JsonHelper::readImVec2(theme, field.key, false, base.*field.vector);
            break;
        case FieldKind::Direction:
            style.*field.direction = JsonHelper::readImGuiDir(theme, field.key, false, base.*field.direction);
            break;
        case FieldKind::Flag:
            style.*field.flag = theme.readBool(field.key, false, base.*field.flag);
            break;
        }
    }

    // When "colors" is absent, each colour below is read from an absent path and takes the base
    // colour.
    const JsonPath colors = theme.getAttribute("colors", false);
    theme.expectObject("colors");
    // Unknown colour keys in the JSON are never looked up, because only the names in the map are
    // read.
    for (const auto& color : colorsNames) {
        style.Colors[color.second] = JsonHelper::readImVec4(colors, color.first, false, base.Colors[color.second]);
    }
    // This overwrites any derived colour the file gave, for example an explicit Tab, with the
    // value computed from the colours read.
    if (calculatedColors) {
        calculateColors(style.Colors, defaultTheme);
    }
}

void ImGuiStyleHalix::loadFromFile(UString fileName)
{
    const JsonPath root = JsonHelper::loadAndParse(fileName);
    // The document is freed before rethrowing, so a failure anywhere in importJson does not leak
    // the parsed tree.
    try {
        importJson(root, "", false);
    } catch (...) {
        JsonHelper::free(root);
        throw;
    }
    JsonHelper::free(root);
}

void ImGuiStyleHalix::applyStyleToImGui()
{
    // Only the table's fields and the colours are written; other fields of the current context's
    // style keep their values.
    ImGuiStyle& target = ImGui::GetStyle();
    for (const StyleField& field : styleFields) {
        copyField(field, target, style);
    }
    for (int color = 0; color < ImGuiCol_COUNT; ++color) {
        target.Colors[color] = style.Colors[color];
    }
}

JSONValue* ImGuiStyleHalix::exportJson() const
{
    JsonObjectBuilder members;
    members.add("name", JsonPath::writeString(name));
    // An empty name would be refused on import, so it is written as Dark, the base that a default
    // ImGuiStyle carries.
    members.add("defaultTheme", JsonPath::writeString(defaultTheme.isEmpty() ? UString("Dark") : defaultTheme));
    members.add("calculatedColors", JsonPath::writeBool(calculatedColors));
    for (const StyleField& field : styleFields) {
        switch (field.kind) {
        case FieldKind::Number:
            members.add(field.key, JsonPath::writeNumberf(style.*field.number));
            break;
        case FieldKind::Vector:
            members.add(field.key, writeVector((style.*field.vector).x, (style.*field.vector).y));
            break;
        case FieldKind::Direction:
            members.add(field.key, JsonPath::writeString(directionName(style.*field.direction)));
            break;
        case FieldKind::Flag:
            members.add(field.key, JsonPath::writeBool(style.*field.flag));
            break;
        }
    }
    JsonObjectBuilder colors;
    for (const auto& color : colorsNames) {
        colors.add(color.first, writeColor(style.Colors[color.second]));
    }
    // members takes ownership of the colours object released from its builder.
    members.add("colors", colors.release());
    return members.release();
}

UString ImGuiStyleHalix::toString() const
{
    UString text("name=\"");
    text.append(name);
    text.append("\", defaultTheme=\"");
    text.append(defaultTheme);
    text.append("\", calculatedColors=");
    text.append(calculatedColors ? "true" : "false");
    text.append(", style={\n");
    for (const StyleField& field : styleFields) {
        text.append("    ");
        text.append(field.key);
        text.append("=");
        switch (field.kind) {
        case FieldKind::Number:
            appendNumber(text, style.*field.number);
            break;
        case FieldKind::Vector:
            text.append(JsonHelper::imVec2ToString(style.*field.vector));
            break;
        case FieldKind::Direction:
            text.append(directionName(style.*field.direction));
            break;
        case FieldKind::Flag:
            text.append(style.*field.flag ? "true" : "false");
            break;
        }
        text.append(",\n");
    }
    text.append("    colors={\n");
    for (const auto& color : colorsNames) {
        text.append("        ");
        text.append(color.first);
        text.append("=");
        appendColor(text, style.Colors[color.second]);
        text.append(",\n");
    }
    // The last colour already ended with ",\n", so the closing brace follows a blank line.
    text.append("\n    }");
    text.append("\n}");
    return text;
}

UString ImGuiStyleHalix::toStringDebug() const
{
    return "ImGuiStyleHalix(" + toString() + ")";
}

} // namespace Halix
