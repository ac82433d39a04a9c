/*
 * Checks TavorinSetupDialogSettings (the dialog's strings, background colour and ImGui theme)
 * through construction, JSON import and export, copies, moves and printing. Blocks come from two
 * documents. demo-setup-dialog.json is a demo file with a filled "setupDialog" block and nothing
 * under "missing". setup-dialog.json holds one section per unusual input. Expected covers the
 * plain fields plus the theme's name and base theme, while expectSameTheme compares the whole
 * theme by its text and by each ImGui colour. The constructed state is not the state an import of
 * an empty block gives, and the tests check each one separately.
 */
#include <Halix/Tavorin/Settings/TavorinSetupDialogSettings.h>

#include "support/SettingsFixture.h"

#include <Halix/Tavorin/Settings/DemoFileCheck.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace Halix;
using HalixTest::JsonDocument;

namespace {

std::string str(const UString& text) { return text.c_str(); }

const JsonDocument& demoFile()
{
    static const JsonDocument document = JsonDocument::fromFile("demo-setup-dialog.json");
    return document;
}

// This second fixture holds sections that are not demo blocks: wrong types, empty strings, colours
// of three, five or mixed values, a bad theme and a partial block. Its file name is the resources
// of every error raised from it.
const JsonDocument& cases()
{
    static const JsonDocument document = JsonDocument::fromFile("setup-dialog.json");
    return document;
}

// Imports into fresh settings each time. It takes a JsonPath, so blocks from either fixture, or
// from an exported document, go through the same path.
TavorinSetupDialogSettings imported(const JsonPath& block)
{
    TavorinSetupDialogSettings settings;
    settings.importJson(block);
    return settings;
}

struct Expected {
    std::string windowTitle, logo, font;
    std::vector<float> backgroundColor;
    std::string startButtonText, quitButtonText;
    std::string themeName, defaultTheme;
};

// This is what import gives when every key is missing: an opaque black colour, a theme with no
// name and "Dark" as its base. The constructed state is different (see the first test).
const Expected importDefaults = {"Demo Setup", "splash.png", "RobotoCondensed-Regular.ttf", {0, 0, 0, 1}, "Start",
                                 "Cancel",     "",           "Dark"};

// These are the values of the demo file's "setupDialog" block: every key set, a translucent
// colour, and a theme named "setup" built on "Classic".
const Expected every = {"Tessul Setup", "logo.png", "Inter.ttf", {0.2f, 0.4f, 0.6f, 0.5f}, "Go", "Quit", "setup",
                        "Classic"};

// Two overloads share this name: this one for the settings' RgbaColorf, the one below for the
// ImVec4 colours of the ImGui theme.
std::vector<float> values(const RgbaColorf& c) { return {c.r, c.g, c.b, c.a}; }

void expectFields(const TavorinSetupDialogSettings& s, const Expected& e)
{
    EXPECT_EQ(str(s.windowTitle), e.windowTitle);
    EXPECT_EQ(str(s.logoFileName), e.logo);
    EXPECT_EQ(str(s.fontFileName), e.font);
    EXPECT_EQ(values(s.backgroundColor), e.backgroundColor);
    EXPECT_EQ(str(s.startButtonText), e.startButtonText);
    EXPECT_EQ(str(s.quitButtonText), e.quitButtonText);
    EXPECT_EQ(str(s.style.name), e.themeName);
    EXPECT_EQ(str(s.style.defaultTheme), e.defaultTheme);
}

std::vector<float> values(const ImVec4& c) { return {c.x, c.y, c.z, c.w}; }

// Themes are compared first by their toString text, then on each of the ImGuiCol_COUNT colours.
// Each failure is tagged with the colour's ImGui name, so a mismatch names the colour that
// differs.
void expectSameTheme(const ImGuiStyleHalix& a, const ImGuiStyleHalix& b)
{
    EXPECT_EQ(str(a.toString()), str(b.toString()));
    for (int color = 0; color < ImGuiCol_COUNT; ++color) {
        EXPECT_EQ(values(a.style.Colors[color]), values(b.style.Colors[color])) << ImGui::GetStyleColorName(color);
    }
}

void expectSame(const TavorinSetupDialogSettings& a, const TavorinSetupDialogSettings& b)
{
    // Builds an Expected from b, so a is compared with b field by field before the full theme is
    // compared.
    expectFields(a, {str(b.windowTitle), str(b.logoFileName), str(b.fontFileName), values(b.backgroundColor),
                     str(b.startButtonText), str(b.quitButtonText), str(b.style.name), str(b.style.defaultTheme)});
    expectSameTheme(a.style, b.style);
}

} // namespace

TEST(TavorinSetupDialogSettingsTest, ConstructedStateIsNotTheImportDefaults)
{
    const TavorinSetupDialogSettings settings;
    // Default construction leaves every string empty, the colour all zeros including alpha, and
    // the theme equal to a default ImGuiStyleHalix. Only import fills in "Demo Setup",
    // "splash.png" and the other defaults.
    expectFields(settings, {"", "", "", {0, 0, 0, 0}, "", "", "", ""});
    expectSameTheme(settings.style, ImGuiStyleHalix());
}

TEST(TavorinSetupDialogSettingsTest, ImportReadsEveryKeyOrItsDefault)
{
    struct Case {
        const char* name;
        JsonPath block;
        Expected expected;
    };
    // Present empty strings stay empty. The empty colour array falls back to opaque black, and the
    // theme's base falls back to "Dark".
    Expected emptyStrings = {"", "", "", {0, 0, 0, 1}, "", "", "", "Dark"};
    // A colour given as three numbers takes alpha 1. The rest of that section is missing, so every
    // other field is the import default.
    Expected threeComponents = importDefaults;
    threeComponents.backgroundColor = {0.2f, 0.4f, 0.6f, 1};
    const std::vector<Case> table = {
        {"block of a demo file", demoFile().path("setupDialog"), every},
        {"no block", demoFile().path("missing"), importDefaults},
        // Strings of another type, a style that is not an object and a colour that is not an
        // array give the defaults (in a check, which lists the style; elsewhere it is refused).
        {"wrong types", cases().path("wrongTypes"), importDefaults},
        // A present empty string is kept; an empty colour array is the default.
        {"empty strings", cases().path("emptyStrings"), emptyStrings},
        {"three components", cases().path("threeComponents"), threeComponents},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.name);
        // A DemoFileCheck is alive while each case is imported. As the comment on the table says,
        // under such a check a style that is not an object is accepted, and the wrong-types case
        // depends on that.
        const DemoFileCheck check;
        expectFields(imported(c.block), c.expected);
        // Importing over a filled block resets every key the second block lacks.
        TavorinSetupDialogSettings reread = imported(demoFile().path("setupDialog"));
        reread.importJson(c.block);
        expectFields(reread, c.expected);
    }
    // The theme under "style" is read with the theme reader.
    const TavorinSetupDialogSettings read = imported(demoFile().path("setupDialog"));
    // Both values come from the demo block's "style" object: a window rounding of 6, and a Button
    // colour of opaque blue.
    EXPECT_EQ(read.style.style.WindowRounding, 6.0f);
    EXPECT_EQ(values(read.style.style.Colors[ImGuiCol_Button]), (std::vector<float>{0, 0, 1, 1}));
}

TEST(TavorinSetupDialogSettingsTest, MalformedColoursAndThemesThrow)
{
    struct Case {
        const char* name;
        JsonPath block;
        std::string component;
        std::string message;
        std::string resources;
    };
    const JsonDocument badBlock = JsonDocument::fromFile("demo-bad-setup-colour.json");
    // Each error names the file its block came from, so the bad demo file and setup-dialog.json
    // give different resources. Colour errors come from halix-base, and an unknown base theme
    // comes from halix-imgui, which refuses "dark" in lower case.
    const std::vector<Case> table = {
        {"colour of two numbers in a demo file", badBlock.path("setupDialog"), "halix-base",
         "Invalid type of values in field \"root.setupDialog.backgroundColor\"! RgbaColorf array must contain 3-4 "
         "float values.",
         badBlock.getFileName()},
        {"colour of five numbers", cases().path("longColour"), "halix-base",
         "Invalid type of values in field \"root.longColour.backgroundColor\"! RgbaColorf array must contain 3-4 "
         "float values.",
         cases().getFileName()},
        {"colour with a text", cases().path("textInColour"), "halix-base",
         "Invalid type of values in field \"root.textInColour.backgroundColor\"! RgbaColorf array can only contain "
         "number values.",
         cases().getFileName()},
        {"unknown base theme", cases().path("badTheme"), "halix-imgui",
         "Unknown value (dark) in field \"root.badTheme.style.defaultTheme\"! Must be one of: \"Dark\", \"Classic\", "
         "\"Light\".",
         cases().getFileName()},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.name);
        const IllegalFormatException e =
            HalixTest::caughtException<IllegalFormatException>([&] { imported(c.block); });
        EXPECT_EQ(e.getComponent(), c.component);
        EXPECT_EQ(e.getMessage(), c.message);
        EXPECT_EQ(e.getResources(), c.resources);
    }
}

TEST(TavorinSetupDialogSettingsTest, FailedImportKeepsEarlierKeysAndLaterFields)
{
    // Import stops at the failing key without undoing what came before. The section's title
    // "partial" is taken. The logo is reset to the import default because the section lacks it,
    // and the theme name is cleared. The colour and start text keep the demo block's values.
    TavorinSetupDialogSettings settings = imported(demoFile().path("setupDialog"));
    EXPECT_THROW(settings.importJson(cases().path("partial")), IllegalFormatException);
    EXPECT_EQ(str(settings.windowTitle), "partial");
    EXPECT_EQ(str(settings.logoFileName), "splash.png");
    EXPECT_EQ(str(settings.style.name), "");
    EXPECT_EQ(values(settings.backgroundColor), every.backgroundColor);
    EXPECT_EQ(str(settings.startButtonText), "Go");
}

TEST(TavorinSetupDialogSettingsTest, ExportWritesEveryKeyAndTheTheme)
{
    struct Case {
        const char* name;
        JsonPath block;
        std::string withoutStyle;
    };
    // The opaque import default is written as three numbers, a translucent colour with its alpha.
    const std::vector<Case> table = {
        {"no block", demoFile().path("missing"),
         "{\"backgroundColor\": [0,0,0],\n\"font\": \"RobotoCondensed-Regular.ttf\",\n\"logo\": \"splash.png\",\n"
         "\"quitButtonText\": \"Cancel\",\n\"startButtonText\": \"Start\",\n\"windowTitle\": \"Demo Setup\"}"},
        {"block of a demo file", demoFile().path("setupDialog"),
         // The colour is held in floats: 0.2 comes back as the float nearest to it.
         "{\"backgroundColor\": [0.20000000298023224,0.4000000059604645,0.6000000238418579,0.5],\n"
         "\"font\": \"Inter.ttf\",\n\"logo\": \"logo.png\",\n"
         "\"quitButtonText\": \"Quit\",\n\"startButtonText\": \"Go\",\n\"windowTitle\": \"Tessul Setup\"}"},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.name);
        const TavorinSetupDialogSettings settings = imported(c.block);
        // The exported style must be an object; the rest of the export is compared as exact text
        // after it is removed.
        const JsonDocument exported = JsonDocument::adopt(settings.exportJson());
        // The theme's own export is covered with the theme; here it must be an object.
        EXPECT_TRUE(exported.path().isObject("style"));
        JSONObject others;
        // Each member except "style" is copied with new JSONValue(*member.second) into a new
        // object, so the text compared is the export without its theme.
        for (const auto& member : exported.value()->AsObject()) {
            if (member.first != L"style") {
                others[member.first] = new JSONValue(*member.second);
            }
        }
        const JsonDocument withoutStyle = JsonDocument::adopt(new JSONValue(others));
        EXPECT_EQ(HalixTest::jsonText(withoutStyle.value()), c.withoutStyle);
    }
}

TEST(TavorinSetupDialogSettingsTest, ExportReadsBackEqual)
{
    struct Case {
        const char* name;
        JsonPath block;
    };
    const std::vector<Case> table = {
        {"block of a demo file", demoFile().path("setupDialog")},
        {"no block", demoFile().path("missing")},
        {"empty strings", cases().path("emptyStrings")},
        {"three components", cases().path("threeComponents")},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.name);
        const TavorinSetupDialogSettings original = imported(c.block);
        const JsonDocument exported = JsonDocument::adopt(original.exportJson());
        // Export followed by import must give back every field and the whole theme, colours
        // included.
        expectSame(imported(exported.path()), original);
    }
}

TEST(TavorinSetupDialogSettingsTest, ConstructedStateExportsAndReadsBack)
{
    const TavorinSetupDialogSettings constructed;
    const JsonDocument exported = JsonDocument::adopt(constructed.exportJson());
    // The export holds the empty strings and the transparent colour written with four numbers.
    // Reading it back keeps them, because present empty strings are kept and a four-number colour
    // keeps its alpha.
    const TavorinSetupDialogSettings reread = imported(exported.path());
    // Its transparent colour keeps its alpha; its theme, never imported, comes back as Dark.
    expectFields(reread, {"", "", "", {0, 0, 0, 0}, "", "", "", "Dark"});
    // The base names differ (empty when constructed, "Dark" after reading back), so only the
    // theme's colours are required to come back unchanged here.
    for (int color = 0; color < ImGuiCol_COUNT; ++color) {
        EXPECT_EQ(values(reread.style.style.Colors[color]), values(constructed.style.style.Colors[color]))
            << ImGui::GetStyleColorName(color);
    }
}

TEST(TavorinSetupDialogSettingsTest, CopiesAndMoves)
{
    const TavorinSetupDialogSettings original = imported(demoFile().path("setupDialog"));
    // Copy construction, copy assignment, and assignment to itself through a reference must each
    // keep every field and the whole theme.
    TavorinSetupDialogSettings copy(original);
    expectSame(copy, original);
    TavorinSetupDialogSettings assigned;
    assigned = original;
    expectSame(assigned, original);
    TavorinSetupDialogSettings& self = assigned;
    assigned = self;
    expectSame(assigned, original);

    TavorinSetupDialogSettings moved(std::move(copy));
    expectSame(moved, original);
    // After the move, each text field of the source must be empty; its colour and theme are not
    // checked.
    for (const UString* text : {&copy.windowTitle, &copy.logoFileName, &copy.fontFileName, &copy.startButtonText,
                                &copy.quitButtonText}) {
        EXPECT_EQ(str(*text), "");
    }
    TavorinSetupDialogSettings moveAssigned;
    moveAssigned = std::move(moved);
    expectSame(moveAssigned, original);
    EXPECT_EQ(str(moved.windowTitle), "");
    TavorinSetupDialogSettings& selfMoved = moveAssigned;
    // A self move-assignment through a reference must leave the object whole, not emptied.
    moveAssigned = std::move(selfMoved);
    expectSame(moveAssigned, original);
}

TEST(TavorinSetupDialogSettingsTest, Text)
{
    const TavorinSetupDialogSettings defaults = imported(demoFile().path("missing"));
    // The text lists only the six plain fields; the style is left out. The colour prints with its
    // alpha even when it is opaque. With "" as the indent, members get two spaces.
    EXPECT_EQ(str(defaults.toString("")),
              "{\n"
              "  \"windowTitle\": \"Demo Setup\"\n"
              "  \"logoFileName\": \"splash.png\"\n"
              "  \"fontFileName\": \"RobotoCondensed-Regular.ttf\"\n"
              "  \"backgroundColor\": \"0, 0, 0, 1\"\n"
              "  \"startButtonText\": \"Start\"\n"
              "  \"quitButtonText\": \"Cancel\"\n"
              "}");
    // toStringDebug wraps the same text in the class name. With "  " as the indent, members get
    // four spaces and the closing brace two. The colour prints as 0.2, not the float's full digits
    // seen in the export.
    EXPECT_EQ(str(imported(demoFile().path("setupDialog")).toStringDebug("  ")),
              "Halix::TavorinSetupDialogSettings(\n"
              "{\n"
              "    \"windowTitle\": \"Tessul Setup\"\n"
              "    \"logoFileName\": \"logo.png\"\n"
              "    \"fontFileName\": \"Inter.ttf\"\n"
              "    \"backgroundColor\": \"0.2, 0.4, 0.6, 0.5\"\n"
              "    \"startButtonText\": \"Go\"\n"
              "    \"quitButtonText\": \"Quit\"\n"
              "  })");
}
