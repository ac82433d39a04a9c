/*
 * Tests how ImGuiStyleHalix reads Dear ImGui themes from JSON sections, writes them back, applies
 * them to a live context and prints them. Most cases import a section of the shared fixture
 * themes.json, or load a whole file from the test data folder. Each style field the format covers
 * is listed once in styleKeys with a pointer to its ImGuiStyle member. From that list, keyedTexts
 * renders fields as "Key=value" text and expectSameStyle compares them as exact floats together
 * with all colours. baseTheme builds the Dark, Classic or Light style the importer is expected to
 * start from, so expected values are stated as differences from that base.
 */
#include <Halix/Gui/ImGuiStyleHalix.h>

#include <Halix/System/JsonHelper.h>
#include <Halix/System/JsonHelperImgui.h>

#include "support/DemoFiles.h"
#include "support/SettingsFixture.h"

#include <Halix/Tavorin/Settings/DemoFileCheck.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace Halix;
using HalixTest::JsonDocument;

namespace {

// Converts to std::string so that EXPECT_EQ compares the characters, not two pointers.
std::string str(const UString& text) { return text.c_str(); }

// The fixture is parsed once on first use and shared by every test. Each case picks its own
// top-level section by name.
const JsonDocument& themes()
{
    static const JsonDocument document = JsonDocument::fromFile("themes.json");
    return document;
}

// Passes required=true, so a section missing from themes.json throws instead of yielding the base
// theme.
ImGuiStyleHalix imported(const char* section)
{
    ImGuiStyleHalix theme;
    theme.importJson(themes().path(), section, true);
    return theme;
}

// HALIX_TEST_DATA_DIR is a build-time macro; the result is e.g. "<dir>/theme-full.json".
std::string data(const char* name) { return std::string(HALIX_TEST_DATA_DIR) + "/" + name; }

// Every key of the theme format with the field it sets, as the text of its value
// (numbers and vectors as a stream writes a float, directions by name).
enum class Kind { Number, Vector, Direction, Flag };

// One entry per theme key. kind selects how keyedTexts renders the floats that values extracts.
struct StyleKey {
    const char* key;
    Kind kind;
    // The field's value(s) as floats, for exact comparison.
    std::function<std::vector<float>(const ImGuiStyle&)> values;
};

// Formats through UString::append2, the same number writer the expected texts assume; 1.25f gives
// "1.25" and 1.0f gives "1".
std::string number(float value)
{
    UString text;
    text.append2(value);
    return text.c_str();
}
// Gives the "[ x, y ]" form, e.g. "[ 0.5, 2 ]", that the expected texts and toStringDebug use.
std::string vector(const ImVec2& value) { return JsonHelper::imVec2ToString(value).c_str(); }
// Dear ImGui numbers ImGuiDir_None as -1, so value + 1 indexes the table; ImGuiDir_Left (0) maps
// to names[1], "Left". Anything outside -1..3 gives "?".
std::string direction(ImGuiDir value)
{
    const char* names[] = {"None", "Left", "Right", "Up", "Down"};
    return value >= ImGuiDir_None && value <= ImGuiDir_Down ? names[value + 1] : "?";
}
std::string flag(bool value) { return value ? "true" : "false"; }

// Captures a pointer to member, so one lambda shape serves every float field; the key string must
// match the JSON key exactly.
StyleKey numberKey(const char* key, float ImGuiStyle::*field)
{
    return {key, Kind::Number, [field](const ImGuiStyle& s) { return std::vector<float>{s.*field}; }};
}
StyleKey vectorKey(const char* key, ImVec2 ImGuiStyle::*field)
{
    return {key, Kind::Vector, [field](const ImGuiStyle& s) { return std::vector<float>{(s.*field).x, (s.*field).y}; }};
}
StyleKey directionKey(const char* key, ImGuiDir ImGuiStyle::*field)
{
    return {key, Kind::Direction,
            [field](const ImGuiStyle& s) { return std::vector<float>{static_cast<float>(s.*field)}; }};
}
StyleKey flagKey(const char* key, bool ImGuiStyle::*field)
{
    // Flags become 1 or 0 so that they can share the float comparison in expectSameStyle.
    return {key, Kind::Flag, [field](const ImGuiStyle& s) { return std::vector<float>{s.*field ? 1.0f : 0.0f}; }};
}

// The order here fixes the order of keyedTexts, so every expected list in the tests must follow
// it. The count (34) is also part of the export child count.
const std::vector<StyleKey>& styleKeys()
{
    static const std::vector<StyleKey> keys = {
        numberKey("Alpha", &ImGuiStyle::Alpha),
        vectorKey("WindowPadding", &ImGuiStyle::WindowPadding),
        numberKey("WindowRounding", &ImGuiStyle::WindowRounding),
        numberKey("WindowBorderSize", &ImGuiStyle::WindowBorderSize),
        vectorKey("WindowMinSize", &ImGuiStyle::WindowMinSize),
        vectorKey("WindowTitleAlign", &ImGuiStyle::WindowTitleAlign),
        directionKey("WindowMenuButtonPosition", &ImGuiStyle::WindowMenuButtonPosition),
        numberKey("ChildRounding", &ImGuiStyle::ChildRounding),
        numberKey("ChildBorderSize", &ImGuiStyle::ChildBorderSize),
        numberKey("PopupRounding", &ImGuiStyle::PopupRounding),
        numberKey("PopupBorderSize", &ImGuiStyle::PopupBorderSize),
        vectorKey("FramePadding", &ImGuiStyle::FramePadding),
        numberKey("FrameRounding", &ImGuiStyle::FrameRounding),
        numberKey("FrameBorderSize", &ImGuiStyle::FrameBorderSize),
        vectorKey("ItemSpacing", &ImGuiStyle::ItemSpacing),
        vectorKey("ItemInnerSpacing", &ImGuiStyle::ItemInnerSpacing),
        vectorKey("TouchExtraPadding", &ImGuiStyle::TouchExtraPadding),
        numberKey("IndentSpacing", &ImGuiStyle::IndentSpacing),
        numberKey("ColumnsMinSpacing", &ImGuiStyle::ColumnsMinSpacing),
        numberKey("ScrollbarSize", &ImGuiStyle::ScrollbarSize),
        numberKey("ScrollbarRounding", &ImGuiStyle::ScrollbarRounding),
        numberKey("GrabMinSize", &ImGuiStyle::GrabMinSize),
        numberKey("GrabRounding", &ImGuiStyle::GrabRounding),
        numberKey("TabRounding", &ImGuiStyle::TabRounding),
        numberKey("TabBorderSize", &ImGuiStyle::TabBorderSize),
        directionKey("ColorButtonPosition", &ImGuiStyle::ColorButtonPosition),
        vectorKey("ButtonTextAlign", &ImGuiStyle::ButtonTextAlign),
        vectorKey("SelectableTextAlign", &ImGuiStyle::SelectableTextAlign),
        vectorKey("DisplayWindowPadding", &ImGuiStyle::DisplayWindowPadding),
        vectorKey("DisplaySafeAreaPadding", &ImGuiStyle::DisplaySafeAreaPadding),
        numberKey("MouseCursorScale", &ImGuiStyle::MouseCursorScale),
        flagKey("AntiAliasedLines", &ImGuiStyle::AntiAliasedLines),
        flagKey("AntiAliasedFill", &ImGuiStyle::AntiAliasedFill),
        numberKey("CurveTessellationTol", &ImGuiStyle::CurveTessellationTol),
    };
    return keys;
}

// "Key=value" per key, numbers and vectors as a stream writes a float, directions by name.
std::vector<std::string> keyedTexts(const ImGuiStyle& style)
{
    std::vector<std::string> texts;
    for (const StyleKey& key : styleKeys()) {
        const std::vector<float> v = key.values(style);
        std::string text;
        switch (key.kind) {
        case Kind::Number:
            text = number(v[0]);
            break;
        case Kind::Vector:
            text = vector(ImVec2(v[0], v[1]));
            break;
        case Kind::Direction:
            // Directions are small integers held in a float, so casting back to int restores the
            // enumerator exactly.
            text = direction(static_cast<ImGuiDir>(static_cast<int>(v[0])));
            break;
        case Kind::Flag:
            text = flag(v[0] != 0.0f);
            break;
        }
        texts.push_back(std::string(key.key) + "=" + text);
    }
    return texts;
}

std::vector<float> values(const ImVec4& v) { return {v.x, v.y, v.z, v.w}; }

// Exact comparison of the keyed fields and of every colour.
void expectSameStyle(const ImGuiStyle& actual, const ImGuiStyle& expected)
{
    // Compares the float vectors with ==, so equal-looking values that differ in the last bit
    // fail. The key name is streamed so a failure says which field differs.
    for (const StyleKey& key : styleKeys()) {
        EXPECT_EQ(key.values(actual), key.values(expected)) << key.key;
    }
    // Walks every ImGuiCol index, including colours with no theme key. GetStyleColorName only
    // labels the failure.
    for (int color = 0; color < ImGuiCol_COUNT; ++color) {
        EXPECT_EQ(values(actual.Colors[color]), values(expected.Colors[color])) << ImGui::GetStyleColorName(color);
    }
}

// Any name other than "Classic" or "Light" gives Dark. This matches the importer's fallback for
// empty and unusable sections.
ImGuiStyle baseTheme(const char* theme)
{
    ImGuiStyle style;
    if (std::string(theme) == "Classic") {
        ImGui::StyleColorsClassic(&style);
    } else if (std::string(theme) == "Light") {
        ImGui::StyleColorsLight(&style);
    } else {
        ImGui::StyleColorsDark(&style);
    }
    return style;
}

} // namespace

// Checks that colorsNames maps each name to the ImGuiCol whose Dear ImGui name is the same text,
// so names and indices cannot drift apart.
TEST(ImGuiStyleHalixTest, ColourNamesCoverTheThemeFormat)
{
    const ImGuiStyleHalix theme;
    // Every colour name of the theme format, each Dear ImGui's enumerator without its prefix.
    const std::vector<std::string> formatNames = {
        "Text", "TextDisabled", "WindowBg", "ChildBg", "PopupBg", "Border", "BorderShadow", "FrameBg",
        "FrameBgHovered", "FrameBgActive", "TitleBg", "TitleBgActive", "TitleBgCollapsed", "MenuBarBg",
        "ScrollbarBg", "ScrollbarGrab", "ScrollbarGrabHovered", "ScrollbarGrabActive", "CheckMark", "SliderGrab",
        "SliderGrabActive", "Button", "ButtonHovered", "ButtonActive", "Header", "HeaderHovered", "HeaderActive",
        "Separator", "SeparatorHovered", "SeparatorActive", "ResizeGrip", "ResizeGripHovered", "ResizeGripActive",
        "TabHovered", "Tab", "TabSelected", "TabSelectedOverline", "TabDimmed", "TabDimmedSelected",
        "TabDimmedSelectedOverline", "PlotLines", "PlotLinesHovered", "PlotHistogram", "PlotHistogramHovered",
        "TableHeaderBg", "TableBorderStrong", "TableBorderLight", "TableRowBg", "TableRowBgAlt", "TextLink",
        "TextSelectedBg", "DragDropTarget", "NavCursor", "NavWindowingHighlight", "NavWindowingDimBg",
        "ModalWindowDimBg",
    };
    for (const std::string& name : formatNames) {
        const auto found = ImGuiStyleHalix::colorsNames.find(name.c_str());
        ASSERT_NE(found, ImGuiStyleHalix::colorsNames.end()) << name;
        EXPECT_EQ(ImGui::GetStyleColorName(found->second), name);
    }
    // This Dear ImGui has two colours more, also readable by name.
    EXPECT_EQ(ImGuiStyleHalix::colorsNames.size(), static_cast<size_t>(ImGuiCol_COUNT));
    // Together with the size check, these two lookups show that the map holds exactly one entry
    // per ImGuiCol value: the 56 names listed above plus these two.
    EXPECT_EQ(ImGuiStyleHalix::colorsNames.at("InputTextCursor"), ImGuiCol_InputTextCursor);
    EXPECT_EQ(ImGuiStyleHalix::colorsNames.at("TreeLines"), ImGuiCol_TreeLines);
}

// A theme never imported has empty name and defaultTheme, and its style equals a plain ImGuiStyle
// with calculatedColors on.
TEST(ImGuiStyleHalixTest, ConstructedHoldsDearImGuisDefaultStyle)
{
    const ImGuiStyleHalix theme;
    EXPECT_EQ(str(theme.name), "");
    EXPECT_EQ(str(theme.defaultTheme), "");
    EXPECT_TRUE(theme.calculatedColors);
    expectSameStyle(theme.style, ImGuiStyle());
}

TEST(ImGuiStyleHalixTest, EmptyThemeGivesTheBaseThemeWithItsDerivedColours)
{
    // The default sizes of the theme format. TabRounding is 5 in this Dear ImGui (4 in older ones).
    const std::vector<std::string> defaults = {
        "Alpha=1",
        "WindowPadding=[ 8, 8 ]",
        "WindowRounding=0",
        "WindowBorderSize=1",
        "WindowMinSize=[ 32, 32 ]",
        "WindowTitleAlign=[ 0, 0.5 ]",
        "WindowMenuButtonPosition=Left",
        "ChildRounding=0",
        "ChildBorderSize=1",
        "PopupRounding=0",
        "PopupBorderSize=1",
        "FramePadding=[ 4, 3 ]",
        "FrameRounding=0",
        "FrameBorderSize=0",
        "ItemSpacing=[ 8, 4 ]",
        "ItemInnerSpacing=[ 4, 4 ]",
        "TouchExtraPadding=[ 0, 0 ]",
        "IndentSpacing=21",
        "ColumnsMinSpacing=6",
        "ScrollbarSize=14",
        "ScrollbarRounding=9",
        "GrabMinSize=12",
        "GrabRounding=0",
        "TabRounding=5",
        "TabBorderSize=0",
        "ColorButtonPosition=Right",
        "ButtonTextAlign=[ 0.5, 0.5 ]",
        "SelectableTextAlign=[ 0, 0 ]",
        "DisplayWindowPadding=[ 19, 19 ]",
        "DisplaySafeAreaPadding=[ 3, 3 ]",
        "MouseCursorScale=1",
        "AntiAliasedLines=true",
        "AntiAliasedFill=true",
        "CurveTessellationTol=1.25",
    };
    // section names a part of themes.json; base is the defaultTheme expected after import and the
    // style it must match.
    struct Case {
        const char* section;
        const char* base;
    };
    // Recomputing the derived colours from a base theme's own colours gives that theme again;
    // values of the wrong JSON type count as missing (in a check, which lists the vectors and
    // colours of another kind; elsewhere those are refused).
    const std::vector<Case> cases = {
        {"empty", "Dark"}, {"classic", "Classic"}, {"light", "Light"}, {"wrongTypes", "Dark"}, {"missing", "Dark"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        // The check lives for one iteration only, so the leniency for values of the wrong type
        // ends with each case.
        const DemoFileCheck check;
        ImGuiStyleHalix theme;
        // Passes required=false, so the "missing" section reads like an empty one and falls back
        // to Dark.
        theme.importJson(themes().path(), c.section, false);
        EXPECT_EQ(str(theme.name), "");
        EXPECT_EQ(str(theme.defaultTheme), c.base);
        EXPECT_TRUE(theme.calculatedColors);
        // All five cases share one list of sizes because the three bases differ only in colours.
        EXPECT_EQ(keyedTexts(theme.style), defaults);
        // Passes only if the derived colours, recomputed from the base's own colours, equal that
        // base exactly.
        expectSameStyle(theme.style, baseTheme(c.base));
    }
}

TEST(ImGuiStyleHalixTest, ReadsEveryKey)
{
    ImGuiStyleHalix theme;
    // Set to a value no base theme has, so the later check shows that loading leaves unkeyed
    // fields alone.
    theme.style.DisabledAlpha = 0.25f;
    theme.loadFromFile(data("theme-full.json").c_str());
    EXPECT_EQ(str(theme.name), "Blue and white");
    EXPECT_EQ(str(theme.defaultTheme), "Light");
    // theme-full.json turns the derived colours off, which is why its Tab survives below.
    EXPECT_FALSE(theme.calculatedColors);
    EXPECT_EQ(keyedTexts(theme.style), (std::vector<std::string>{
                                           "Alpha=0.9",
                                           "WindowPadding=[ 10, 6 ]",
                                           "WindowRounding=3",
                                           "WindowBorderSize=2",
                                           "WindowMinSize=[ 64, 48 ]",
                                           "WindowTitleAlign=[ 0.5, 0.25 ]",
                                           "WindowMenuButtonPosition=None",
                                           "ChildRounding=1.5",
                                           "ChildBorderSize=0",
                                           "PopupRounding=2",
                                           "PopupBorderSize=0.5",
                                           "FramePadding=[ 5, 2 ]",
                                           "FrameRounding=4",
                                           "FrameBorderSize=1",
                                           "ItemSpacing=[ 6, 3 ]",
                                           "ItemInnerSpacing=[ 2, 1 ]",
                                           "TouchExtraPadding=[ 1, 0.5 ]",
                                           "IndentSpacing=18",
                                           "ColumnsMinSpacing=4",
                                           "ScrollbarSize=10",
                                           "ScrollbarRounding=2.5",
                                           "GrabMinSize=8",
                                           "GrabRounding=1",
                                           "TabRounding=0",
                                           "TabBorderSize=1",
                                           "ColorButtonPosition=Left",
                                           "ButtonTextAlign=[ 0, 1 ]",
                                           "SelectableTextAlign=[ 0.5, 0.75 ]",
                                           "DisplayWindowPadding=[ 20, 21 ]",
                                           "DisplaySafeAreaPadding=[ 4, 5 ]",
                                           "MouseCursorScale=1.5",
                                           "AntiAliasedLines=false",
                                           "AntiAliasedFill=false",
                                           "CurveTessellationTol=0.75",
                                       }));
    // Fields without a key keep their values.
    EXPECT_EQ(theme.style.DisabledAlpha, 0.25f);
    // Colours not given are the base theme's; an unknown name is ignored; with the derived
    // colours off a given Tab is kept.
    ImGuiStyle expected = baseTheme("Light");
    // These three are the only colours the file changes; every other colour must equal the Light
    // base bit for bit.
    expected.Colors[ImGuiCol_Text] = ImVec4(0, 0, 0.2f, 1);
    expected.Colors[ImGuiCol_WindowBg] = ImVec4(1, 1, 1, 0.95f);
    expected.Colors[ImGuiCol_Tab] = ImVec4(0.1f, 0.2f, 0.3f, 0.4f);
    for (int color = 0; color < ImGuiCol_COUNT; ++color) {
        EXPECT_EQ(values(theme.style.Colors[color]), values(expected.Colors[color])) << ImGui::GetStyleColorName(color);
    }
}

TEST(ImGuiStyleHalixTest, DerivedColoursFollowTheColoursRead)
{
    const ImGuiStyle dark = baseTheme("Dark");

    // Only Header is given; Tab and TabDimmed are then recomputed from it.
    const ImGuiStyleHalix calculated = imported("redHeader");
    EXPECT_EQ(values(calculated.style.Colors[ImGuiCol_Header]), (std::vector<float>{1, 0, 0, 1}));
    // Tab is 0.8 of the way from the red Header to TitleBgActive (0.16, 0.29, 0.48, 1), replacing
    // the Tab of the file, and TabDimmed follows the new Tab towards TitleBg (0.04, 0.04, 0.04, 1).
    const ImVec4 tab = calculated.style.Colors[ImGuiCol_Tab];
    // Traced: x = 1 + 0.8 × (0.16 − 1) = 0.328, y = 0.8 × 0.29 = 0.232, z = 0.8 × 0.48 = 0.384.
    EXPECT_FLOAT_EQ(tab.x, 0.328f);
    EXPECT_FLOAT_EQ(tab.y, 0.232f);
    EXPECT_FLOAT_EQ(tab.z, 0.384f);
    EXPECT_FLOAT_EQ(tab.w, 1.0f);
    const ImVec4 dimmed = calculated.style.Colors[ImGuiCol_TabDimmed];
    // The same 0.8 step from the new Tab: x = 0.328 + 0.8 × (0.04 − 0.328) = 0.0976, y = 0.232 −
    // 0.8 × 0.192 = 0.0784, z = 0.384 − 0.8 × 0.344 = 0.1088.
    EXPECT_FLOAT_EQ(dimmed.x, 0.0976f);
    EXPECT_FLOAT_EQ(dimmed.y, 0.0784f);
    EXPECT_FLOAT_EQ(dimmed.z, 0.1088f);
    EXPECT_FLOAT_EQ(dimmed.w, 1.0f);
    // Only Tab and TabDimmed are recomputed; the selected and overline tab colours stay at the
    // Dark values.
    for (ImGuiCol_ unchanged : {ImGuiCol_TabSelected, ImGuiCol_TabDimmedSelected, ImGuiCol_TabSelectedOverline}) {
        EXPECT_EQ(values(calculated.style.Colors[unchanged]), values(dark.Colors[unchanged]))
            << ImGui::GetStyleColorName(unchanged);
    }

    // Here the given green Tab survives and nothing else differs from Dark, so no colour is
    // recomputed from Header.
    const ImGuiStyleHalix kept = imported("redHeaderKept");
    ImGuiStyle expected = dark;
    expected.Colors[ImGuiCol_Header] = ImVec4(1, 0, 0, 1);
    expected.Colors[ImGuiCol_Tab] = ImVec4(0, 1, 0, 1);
    expectSameStyle(kept.style, expected);
}

TEST(ImGuiStyleHalixTest, MalformedThemesThrow)
{
    struct Case {
        const char* section;
        std::string message;
    };
    // Messages quote the JSON path "root.<section>.<key>", with colours nested under "colors". The
    // allowed names are case-sensitive, so "dark" is refused.
    const std::vector<Case> cases = {
        {"lowerCaseTheme",
         "Unknown value (dark) in field \"root.lowerCaseTheme.defaultTheme\"! Must be one of: \"Dark\", \"Classic\", "
         "\"Light\"."},
        {"shortPadding",
         "Invalid type of values in field \"root.shortPadding.WindowPadding\"! ImVec2 array must contain exactly 2 "
         "values."},
        {"longPadding",
         "Invalid type of values in field \"root.longPadding.WindowPadding\"! ImVec2 array must contain exactly 2 "
         "values."},
        {"textInPadding",
         "Invalid type of values in field \"root.textInPadding.WindowPadding\"! ImVec2 array must contain only "
         "number values."},
        {"unknownDirection",
         "Unknown value (Middle) in field \"root.unknownDirection.ColorButtonPosition\"! Must be one of: \"None\", "
         "\"Left\", \"Right\", \"Up\", \"Down\"."},
        {"shortColour",
         "Invalid type of values in field \"root.shortColour.colors.Border\"! ImVec4 array must contain exactly 4 "
         "values."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        // caughtException returns the thrown object so its parts can be checked one by one.
        const IllegalFormatException e =
            HalixTest::caughtException<IllegalFormatException>([&] { imported(c.section); });
        EXPECT_EQ(e.getComponent(), "halix-imgui");
        EXPECT_EQ(e.getMessage(), c.message);
        // The resource reported is the theme file's name.
        EXPECT_EQ(e.getResources(), themes().getFileName());
    }
    // A required theme that is missing fails in the JSON reader.
    ImGuiStyleHalix theme;
    // With required=true the absent section throws in the reader itself; contrast the lenient
    // "missing" case above.
    EXPECT_THROW(theme.importJson(themes().path(), "missing", true), IllegalFormatException);
}

// Import writes as it reads. name and defaultTheme are stored before defaultTheme is validated,
// and a failure leaves the style as the reading left it.
TEST(ImGuiStyleHalixTest, FailedImportKeepsWhatWasReadBefore)
{
    ImGuiStyleHalix theme;
    // Still 0.25 after the first failure: the style is not touched when defaultTheme is refused.
    theme.style.Alpha = 0.25f;
    EXPECT_THROW(theme.importJson(themes().path(), "lowerCaseTheme", false), IllegalFormatException);
    EXPECT_EQ(str(theme.name), "partial");
    EXPECT_EQ(str(theme.defaultTheme), "dark");
    EXPECT_EQ(theme.style.Alpha, 0.25f);

    EXPECT_THROW(theme.importJson(themes().path(), "unknownDirection", false), IllegalFormatException);
    // Alpha from the file was stored before ColorButtonPosition failed. The direction keeps its
    // Dark default Right, and TabRounding shows the base defaults were reset first.
    EXPECT_EQ(theme.style.Alpha, 0.5f);
    EXPECT_EQ(theme.style.ColorButtonPosition, ImGuiDir_Right);
    EXPECT_EQ(theme.style.TabRounding, 5.0f);
}

TEST(ImGuiStyleHalixTest, ReadsAThemeUnderAKey)
{
    ImGuiStyleHalix theme;
    // path("nested") points the import at an object below the document root, so the section
    // "style" is looked up inside it.
    theme.importJson(themes().path("nested"), "style", false);
    EXPECT_EQ(str(theme.name), "inner");
    EXPECT_EQ(theme.style.TabRounding, 2.0f);
}

TEST(ImGuiStyleHalixTest, LoadFromFileFailures)
{
    ImGuiStyleHalix theme;
    const FileNotFoundException missing = HalixTest::caughtException<FileNotFoundException>(
        [&] { theme.loadFromFile(data("no-such-theme.json").c_str()); });
    EXPECT_EQ(missing.getMessage(), "Cannot find JSON file!");
    const IllegalFormatException broken = HalixTest::caughtException<IllegalFormatException>(
        [&] { theme.loadFromFile(data("theme-broken.json").c_str()); });
    EXPECT_EQ(broken.getMessage(), "Failed to parse JSON structure! Check against JSON lint.");
    // A parse error names the file followed by the position where parsing stopped.
    EXPECT_EQ(broken.getResources(), data("theme-broken.json") + ": line 2, column 1");
}

TEST(ImGuiStyleHalixTest, ApplyCopiesTheKeyedFieldsAndColoursOnly)
{
    ImGuiStyleHalix theme;
    theme.loadFromFile(data("theme-full.json").c_str());

    // ImGui::GetStyle needs a current context, so one is created just for this test.
    ImGuiContext* context = ImGui::CreateContext();
    ImGuiStyle& current = ImGui::GetStyle();
    // These fields have no theme key; odd values show that apply leaves them as they were.
    current.DisabledAlpha = 0.125f;
    current.CellPadding = ImVec2(7, 9);
    current.TabBarBorderSize = 3;
    theme.applyStyleToImGui();
    // The style is copied out because the reference dies with the context.
    const ImGuiStyle applied = current;
    ImGui::DestroyContext(context);

    expectSameStyle(applied, theme.style);
    EXPECT_EQ(applied.DisabledAlpha, 0.125f);
    EXPECT_EQ(applied.CellPadding.x, 7.0f);
    EXPECT_EQ(applied.CellPadding.y, 9.0f);
    EXPECT_EQ(applied.TabBarBorderSize, 3.0f);
}

TEST(ImGuiStyleHalixTest, ExportHoldsEveryKeyAndImportsBackEqual)
{
    std::vector<std::pair<std::string, ImGuiStyleHalix>> cases;
    for (const char* section : {"empty", "classic", "light", "redHeader", "redHeaderKept"}) {
        cases.emplace_back(section, imported(section));
    }
    ImGuiStyleHalix full;
    full.loadFromFile(data("theme-full.json").c_str());
    cases.emplace_back("full", full);
    ImGuiStyleHalix odd = imported("empty");
    // Values outside 0..1 and ones with no short decimal form test that export writes floats
    // exactly rather than rounded.
    odd.style.Colors[ImGuiCol_Text] = ImVec4(0.1f, 1.0f / 3.0f, 1e-7f, 2.5f);
    odd.style.WindowRounding = 0.1f;
    // Turning the flag off makes the reread keep the colours as written instead of recomputing Tab
    // and TabDimmed.
    odd.calculatedColors = false;
    cases.emplace_back("unrounded values", odd);

    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        // adopt takes ownership of the exported JSONValue.
        const JsonDocument exported = JsonDocument::adopt(c.second.exportJson());
        const JsonPath root = exported.path();
        // name, defaultTheme, calculatedColors, the style keys and colors.
        EXPECT_EQ(root.value->CountChildren(), 3u + styleKeys().size() + 1u);
        for (const StyleKey& key : styleKeys()) {
            EXPECT_TRUE(root.isDefined(key.key)) << key.key;
        }
        EXPECT_EQ(root.getAttribute("colors", true).value->CountChildren(), static_cast<size_t>(ImGuiCol_COUNT));
        // asArray with minimum and maximum 2 fails unless WindowPadding is written as a
        // two-element array.
        EXPECT_EQ(root.asArray("WindowPadding", 2, 2).array.size(), 2u);
        EXPECT_EQ(root.getAttribute("colors", true).asArray("Text", 4, 4).array.size(), 4u);

        ImGuiStyleHalix reread;
        // An empty section name reads the keys straight from root.
        reread.importJson(root, "", true);
        EXPECT_EQ(str(reread.name), str(c.second.name));
        EXPECT_EQ(str(reread.defaultTheme), str(c.second.defaultTheme));
        EXPECT_EQ(reread.calculatedColors, c.second.calculatedColors);
        expectSameStyle(reread.style, c.second.style);
    }
}

// A theme that loads saves as one that loads the same: numbers beyond the float range are written
// as the largest double (read back as infinity), texts with lone surrogates hold U+FFFD.
TEST(ImGuiStyleHalixTest, SavedThemeWithOutOfRangeNumbersAndLoneSurrogatesLoadsTheSame)
{
    // The UTF-8 bytes of U+FFFD, which replaces each lone surrogate.
    const std::string replacement = "\xef\xbf\xbd";
    const float infinity = std::numeric_limits<float>::infinity();
    HalixTest::TempFolder folder;
    const std::string a = folder.path("a.json");
    // 8E88 and 1e39 exceed the float range and read as +infinity, and -1e300 reads as −infinity.
    // The key made of a lone surrogate matches no theme key and is ignored.
    HalixTest::writeBytes(a, R"({ "name": "\ud800dark\udc00", "\ud800": 1, "Alpha": 8E88,
        "DisplayWindowPadding": [1e39, 2], "WindowRounding": -1e300, "colors": { "Text": [1e300, 0, 0, 1] } })");

    ImGuiStyleHalix loadedA;
    loadedA.loadFromFile(a.c_str());
    EXPECT_EQ(str(loadedA.name), replacement + "dark" + replacement);
    EXPECT_EQ(loadedA.style.Alpha, infinity);
    EXPECT_EQ(loadedA.style.DisplayWindowPadding.x, infinity);
    EXPECT_EQ(loadedA.style.WindowRounding, -infinity);

    const std::string b = folder.path("b.json");
    // unique_ptr owns the exported tree until it has been saved.
    const std::unique_ptr<JSONValue> exportedA(loadedA.exportJson());
    JsonHelper::saveToFile(b.c_str(), exportedA.get(), true);
    ImGuiStyleHalix loadedB;
    loadedB.loadFromFile(b.c_str());
    EXPECT_EQ(str(loadedB.name), str(loadedA.name));
    EXPECT_EQ(loadedB.calculatedColors, loadedA.calculatedColors);
    expectSameStyle(loadedB.style, loadedA.style);
    // A colour can also be infinite; it survives the save and load cycle.
    EXPECT_EQ(loadedB.style.Colors[ImGuiCol_Text].x, infinity);

    // An infinite colour makes the colours derived from it not numbers (infinity - infinity);
    // they are saved as 0, which loading recomputes, so the saved theme loads and saves the same.
    HalixTest::writeBytes(a, R"({ "colors": { "Header": [1e39, 0, 0, 1] } })");
    ImGuiStyleHalix derivedA;
    derivedA.loadFromFile(a.c_str());
    EXPECT_TRUE(std::isnan(derivedA.style.Colors[ImGuiCol_Tab].x));
    const std::unique_ptr<JSONValue> exportedDerivedA(derivedA.exportJson());
    JsonHelper::saveToFile(b.c_str(), exportedDerivedA.get(), true);
    ImGuiStyleHalix derivedB;
    derivedB.loadFromFile(b.c_str());
    EXPECT_TRUE(std::isnan(derivedB.style.Colors[ImGuiCol_Tab].x));
    const std::unique_ptr<JSONValue> exportedDerivedB(derivedB.exportJson());
    // NaN never equals itself, so the two exports are compared as JSON text instead of through
    // expectSameStyle.
    EXPECT_EQ(HalixTest::jsonText(exportedDerivedB.get()), HalixTest::jsonText(exportedDerivedA.get()));
}

TEST(ImGuiStyleHalixTest, ExportOfANeverImportedThemeNamesItsDarkBase)
{
    const ImGuiStyleHalix constructed;
    const JsonDocument exported = JsonDocument::adopt(constructed.exportJson());
    // The empty defaultTheme of a constructed theme is exported as "Dark", the base its style came
    // from.
    EXPECT_EQ(str(exported.path().readString("defaultTheme", true, "")), "Dark");
    ImGuiStyleHalix reread;
    reread.importJson(exported.path(), "", true);
    expectSameStyle(reread.style, constructed.style);
}

TEST(ImGuiStyleHalixTest, Text)
{
    ImGuiStyleHalix theme;
    const std::string text = str(theme.toStringDebug());
    // rfind(prefix, 0) == 0 tests that the text starts with the prefix.
    EXPECT_EQ(text.rfind("ImGuiStyleHalix(name=\"\", defaultTheme=\"\", calculatedColors=true, style={\n"
                         "    Alpha=1,\n"
                         "    WindowPadding=[ 8, 8 ],\n",
                         0),
              0u)
        << text;
    for (const char* line : {"\n    WindowMenuButtonPosition=Left,\n", "\n    TabRounding=5,\n",
                             "\n    AntiAliasedFill=true,\n    CurveTessellationTol=1.25,\n    colors={\n",
                             "\n        Border=[ 0.43, 0.43, 0.5, 0.5 ],\n", "\n        Text=[ 1, 1, 1, 1 ],\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }
    // Colours in byte order of their names, the last one followed by an empty line.
    EXPECT_LT(text.find("        TreeLines="), text.find("        WindowBg="));
    EXPECT_LT(text.find("        Text="), text.find("        TextDisabled="));
    // WindowBg is the last name in byte order; the blank line before the closing braces is part of
    // the format.
    const std::string end = "        WindowBg=[ 0.06, 0.06, 0.06, 0.94 ],\n\n    }\n})";
    EXPECT_EQ(text.substr(text.size() - end.size()), end);

    // A direction outside the five names is written as an empty text.
    theme.style.ColorButtonPosition = ImGuiDir_COUNT;
    EXPECT_NE(str(theme.toString()).find("\n    ColorButtonPosition=,\n"), std::string::npos);
    // toString starts with "name=" and has no class-name prefix, unlike toStringDebug.
    EXPECT_EQ(str(theme.toString()).rfind("name=", 0), 0u);
}
