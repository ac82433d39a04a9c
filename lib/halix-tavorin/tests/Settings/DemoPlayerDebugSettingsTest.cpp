/*
 * Tests DemoPlayerDebugSettings: a play mode, a debug mode, an overlay font with two sizes, a
 * playback range with its enabled flag, and a MIDI switch. importJson reads a section of the
 * debug.json fixture, and results are compared field by field with Expected values. Without a
 * DemoFileCheck alive, a malformed mode or range throws IllegalFormatException. With one alive,
 * the mistake is recorded as an error line and reading goes on. Other tests cover export, the
 * round trip, copies, moves and text.
 */
#include <Halix/Tavorin/Settings/DemoPlayerDebugSettings.h>

#include <Halix/Tavorin/Settings/DemoFileCheck.h>

#include "support/SettingsFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace Halix;
using HalixTest::JsonDocument;

namespace {

std::string str(const UString& text) { return text.c_str(); }

const JsonDocument& fixture()
{
    static const JsonDocument document = JsonDocument::fromFile("debug.json");
    return document;
}

DemoPlayerDebugSettings imported(const char* section)
{
    DemoPlayerDebugSettings settings;
    settings.importJson(fixture().path(section));
    return settings;
}

// Expected mirrors the settings' fields. fieldsOf fills it in the same order, so a whole object
// can be checked at once.
struct Expected {
    PlayMode play;
    DebugMode debug;
    std::string font;
    float smaller, bigger;
    bool rangeEnabled;
    double start, end;
    bool midi;
};

// These are what import gives when a key is missing. A default-constructed object differs only in
// having an empty font name.
const Expected readDefaults = {PlayMode::Development, DebugMode::Editor, "RobotoCondensed-Regular.ttf", 18, 28,
                               false, 0, 0, false};

void expectFields(const DemoPlayerDebugSettings& s, const Expected& e)
{
    EXPECT_EQ(s.playMode, e.play);
    EXPECT_EQ(s.debugMode, e.debug);
    EXPECT_EQ(str(s.fontFileName), e.font);
    EXPECT_EQ(s.fontSizeSmaller, e.smaller);
    EXPECT_EQ(s.fontSizeBigger, e.bigger);
    EXPECT_EQ(s.playbackRangeEnabled, e.rangeEnabled);
    EXPECT_EQ(s.playbackRange.first, e.start);
    EXPECT_EQ(s.playbackRange.second, e.end);
    EXPECT_EQ(s.midiEnabled, e.midi);
}

Expected fieldsOf(const DemoPlayerDebugSettings& s)
{
    return {s.playMode,        s.debugMode,           str(s.fontFileName),   s.fontSizeSmaller, s.fontSizeBigger,
            s.playbackRangeEnabled, s.playbackRange.first, s.playbackRange.second, s.midiEnabled};
}

Expected withRange(double start, double end, bool enabled)
{
    Expected e = readDefaults;
    e.start = start;
    e.end = end;
    e.rangeEnabled = enabled;
    return e;
}

} // namespace

TEST(DemoPlayerDebugSettingsTest, ConstructedLeavesTheFontEmpty)
{
    Expected constructed = readDefaults;
    constructed.font = "";
    expectFields(DemoPlayerDebugSettings(), constructed);
}

TEST(DemoPlayerDebugSettingsTest, ImportReadsEveryKeyOrItsDefault)
{
    struct Case {
        const char* section;
        Expected expected;
    };
    const std::vector<Case> cases = {
        {"missing", readDefaults},
        {"every", {PlayMode::Production, DebugMode::TimeControls, "Mono.ttf", 12.5f, 40, true, 10, 20, true}},
        // A mode that is a number or "" and every other wrong type give the defaults (in a check,
        // which lists the range given as text; elsewhere that range is refused).
        {"wrongTypes", readDefaults},
        {"fullscreen", {PlayMode::Development, DebugMode::Fullscreen, "", 18, 28, false, 0, 0, false}},
        // The range is stored as read; only a start strictly before the end enables it.
        {"reversedRange", withRange(20, 10, false)},
        {"zeroRange", withRange(0, 0, false)},
        {"negativeStart", withRange(-5, 0, true)},
        {"emptyRange", withRange(0, 0, false)},
    };
    // Each section is imported both into a fresh object and over the "every" values. The second
    // import must give the same result, so a missing key resets to its default rather than keeping
    // the earlier value. The check stays alive for both imports, so wrongTypes is noted instead of
    // thrown.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        const DemoFileCheck check;
        expectFields(imported(c.section), c.expected);
        DemoPlayerDebugSettings reread = imported("every");
        reread.importJson(fixture().path(c.section));
        expectFields(reread, c.expected);
    }
}

// With no check alive these throw. The component shows where the error came from: unknown mode
// names are reported by halix-tavorin, and range shape errors by halix-base.
TEST(DemoPlayerDebugSettingsTest, MalformedModesAndRangesThrow)
{
    struct Case {
        const char* section;
        std::string component;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"lowerCasePlayMode", "halix-tavorin",
         "Unknown value (production) in field \"root.lowerCasePlayMode.playMode\"! Must be one of: \"Production\", "
         "\"Development\"."},
        {"unsetPlayMode", "halix-tavorin",
         "Unknown value (Unset) in field \"root.unsetPlayMode.playMode\"! Must be one of: \"Production\", "
         "\"Development\"."},
        {"editorInLowerCase", "halix-tavorin",
         "Unknown value (editor) in field \"root.editorInLowerCase.debugMode\"! Must be one of: \"Editor\", "
         "\"TimeControls\", \"Fullscreen\"."},
        {"shortRange", "halix-base",
         "Invalid type of values in field \"root.shortRange.playbackRange\"! Ranged array must contain 2 double "
         "values."},
        {"textInRange", "halix-base",
         "Invalid type of values in field \"root.textInRange.playbackRange\"! Ranged array can only contain number "
         "values."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        const IllegalFormatException e =
            HalixTest::caughtException<IllegalFormatException>([&] { imported(c.section); });
        EXPECT_EQ(e.getComponent(), c.component);
        EXPECT_EQ(e.getMessage(), c.message);
        EXPECT_EQ(e.getResources(), fixture().getFileName());
    }
}

// The section's playMode resets to Development before debugMode fails. debugMode and the fields
// read after it keep the values from "every", so an import is not all-or-nothing.
TEST(DemoPlayerDebugSettingsTest, FailedImportKeepsEarlierKeysAndLaterFields)
{
    DemoPlayerDebugSettings settings = imported("every");
    EXPECT_THROW(settings.importJson(fixture().path("editorInLowerCase")), IllegalFormatException);
    EXPECT_EQ(settings.playMode, PlayMode::Development);
    EXPECT_EQ(settings.debugMode, DebugMode::TimeControls);
    EXPECT_EQ(str(settings.fontFileName), "Mono.ttf");
}

// playbackRangeEnabled is not written, because import works it out again from the range, and the
// keys come out in alphabetical order.
TEST(DemoPlayerDebugSettingsTest, ExportWritesEveryKeyButTheEnabledFlag)
{
    const JsonDocument exported = JsonDocument::adopt(imported("every").exportJson());
    EXPECT_EQ(HalixTest::jsonText(exported.value()),
              "{\"debugMode\": \"TimeControls\",\n\"font\": \"Mono.ttf\",\n\"fontSizeBigger\": 40,\n"
              "\"fontSizeSmaller\": 12.5,\n\"midiEnabled\": true,\n\"playMode\": \"Production\",\n"
              "\"playbackRange\": [10,20]}");
}

// reversedRange and negativeStart show that the enabled flag is rebuilt the same way after reading
// back.
TEST(DemoPlayerDebugSettingsTest, ExportReadsBackEqual)
{
    for (const char* section : {"missing", "every", "fullscreen", "reversedRange", "negativeStart"}) {
        SCOPED_TRACE(section);
        const DemoPlayerDebugSettings original = imported(section);
        const JsonDocument exported = JsonDocument::adopt(original.exportJson());
        DemoPlayerDebugSettings reread;
        reread.importJson(exported.path());
        expectFields(reread, fieldsOf(original));
    }
}

// Export writes any mode, but import accepts only the listed names, so an Unset object cannot be
// read back.
TEST(DemoPlayerDebugSettingsTest, UnsetModeIsWrittenButNotReadBack)
{
    DemoPlayerDebugSettings settings;
    settings.playMode = PlayMode::Unset;
    const JsonDocument exported = JsonDocument::adopt(settings.exportJson());
    EXPECT_EQ(str(exported.path().readString("playMode", true, "")), "Unset");
    DemoPlayerDebugSettings reread;
    EXPECT_THROW(reread.importJson(exported.path()), IllegalFormatException);
}

// Copies keep the source's values. A move leaves the source's font name empty, and moving an
// object into itself changes nothing.
TEST(DemoPlayerDebugSettingsTest, CopiesAndMoves)
{
    const DemoPlayerDebugSettings every = imported("every");
    DemoPlayerDebugSettings copy(every);
    expectFields(copy, fieldsOf(every));
    DemoPlayerDebugSettings assigned;
    assigned = every;
    expectFields(assigned, fieldsOf(every));

    DemoPlayerDebugSettings moved(std::move(copy));
    expectFields(moved, fieldsOf(every));
    EXPECT_EQ(str(copy.fontFileName), "");
    DemoPlayerDebugSettings moveAssigned;
    moveAssigned = std::move(moved);
    expectFields(moveAssigned, fieldsOf(every));
    EXPECT_EQ(str(moved.fontFileName), "");
    DemoPlayerDebugSettings& self = moveAssigned;
    moveAssigned = std::move(self);
    expectFields(moveAssigned, fieldsOf(every));
}

// In the default text, the range is written as "[ 0 .. 0 ]". With padding "  ", continuation lines
// get four spaces and the closing brace two.
TEST(DemoPlayerDebugSettingsTest, Text)
{
    EXPECT_EQ(str(DemoPlayerDebugSettings().toString("")),
              "{ \"playMode\": \"Development\", \"debugMode\": \"Editor\",\n"
              "  \"fontFileName\": \"\",\n"
              "  \"fontSizeSmaller\": 18,\n"
              "  \"fontSizeBigger\": 28,\n"
              "  \"playbackRangeEnabled\": false,\n"
              "  \"playbackRange\": \"[ 0 .. 0 ]\",\n"
              "  \"midiEnabled\": false\n"
              "}");
    EXPECT_EQ(str(imported("every").toStringDebug("  ")),
              "Halix::DemoPlayerDebugSettings(\n"
              "{ \"playMode\": \"Production\", \"debugMode\": \"TimeControls\",\n"
              "    \"fontFileName\": \"Mono.ttf\",\n"
              "    \"fontSizeSmaller\": 12.5,\n"
              "    \"fontSizeBigger\": 40,\n"
              "    \"playbackRangeEnabled\": true,\n"
              "    \"playbackRange\": \"[ 10 .. 20 ]\",\n"
              "    \"midiEnabled\": true\n"
              "  })");
}

// A check notes the mistake of each member and reads the others: the overlay's font keeps its name.
TEST(DemoPlayerDebugSettingsTest, ACheckNotesEachMistakeAndReadsOn)
{
    struct Case {
        const char* section;
        std::vector<std::string> lines;
        Expected expected;
    };
    // In lowerCasePlayMode, every other key of the section is still read over "every", so all
    // fields end at the defaults. In editorInLowerCase, the font "partial.ttf", read after the
    // failing debugMode, is kept.
    Expected mode = readDefaults;
    Expected font = readDefaults;
    font.font = "partial.ttf";
    // Each error line is "Error: IllegalFormatException: ", then the message, then the file name
    // in brackets.
    const std::vector<Case> cases = {
        {"lowerCasePlayMode",
         {"Error: IllegalFormatException: Unknown value (production) in field \"root.lowerCasePlayMode.playMode\"! "
          "Must be one of: \"Production\", \"Development\". [" +
          fixture().getFileName() + "]"},
         mode},
        {"editorInLowerCase",
         {"Error: IllegalFormatException: Unknown value (editor) in field \"root.editorInLowerCase.debugMode\"! Must "
          "be one of: \"Editor\", \"TimeControls\", \"Fullscreen\". [" +
          fixture().getFileName() + "]"},
         font},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        const DemoFileCheck check;
        DemoPlayerDebugSettings reread = imported("every");
        reread.importJson(fixture().path(c.section));
        EXPECT_EQ(check.getErrorLines(), c.lines);
        expectFields(reread, c.expected);
    }
}
