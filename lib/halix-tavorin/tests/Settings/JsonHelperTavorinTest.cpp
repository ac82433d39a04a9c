/*
 * Checks the text names of the play and debug modes and the two JSON readers that turn a field of
 * modes.json into a mode. The fixture document is loaded once and shared by every test. Each case
 * names a field under its root, and the expected result follows from what that field holds in the
 * file. ModeNames covers the enum-to-text functions, the second test covers the values read or the
 * default returned, and the third covers the component, message and resources of the
 * IllegalFormatException raised by a refused or missing required field.
 */
#include <Halix/Tavorin/Settings/JsonHelperTavorin.h>

#include "support/SettingsFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Halix;
using HalixTest::JsonDocument;

namespace {

// Loaded on first call and kept for the rest of the run, so every test reads the same parsed file.
// Its getFileName() is the resources that each error below must carry.
const JsonDocument& fixture()
{
    static const JsonDocument document = JsonDocument::fromFile("modes.json");
    return document;
}

// These are the tails of the unknown-value messages. Each starts with the quote that closes the
// field path, so a case appends it right after "root.<field>". Unset is not among the listed
// names, which matches the "unset" field being refused below.
const std::string playModeNames = "\"! Must be one of: \"Production\", \"Development\".";
const std::string debugModeNames = "\"! Must be one of: \"Editor\", \"TimeControls\", \"Fullscreen\".";

} // namespace

TEST(JsonHelperTavorinTest, ModeNames)
{
    EXPECT_STREQ(playModeToString(PlayMode::Unset).c_str(), "Unset");
    EXPECT_STREQ(playModeToString(PlayMode::Production).c_str(), "Production");
    EXPECT_STREQ(playModeToString(PlayMode::Development).c_str(), "Development");
    // The casts go past the named enumerators: 3 and 200 have no name, so both functions return
    // "Unknown value" instead of failing.
    EXPECT_STREQ(playModeToString(static_cast<PlayMode>(3)).c_str(), "Unknown value");
    EXPECT_STREQ(debugModeToString(DebugMode::Unset).c_str(), "Unset");
    EXPECT_STREQ(debugModeToString(DebugMode::Editor).c_str(), "Editor");
    EXPECT_STREQ(debugModeToString(DebugMode::TimeControls).c_str(), "TimeControls");
    EXPECT_STREQ(debugModeToString(DebugMode::Fullscreen).c_str(), "Fullscreen");
    EXPECT_STREQ(debugModeToString(static_cast<DebugMode>(200)).c_str(), "Unknown value");
}

TEST(JsonHelperTavorinTest, ReadsModeNamesOrTheDefault)
{
    struct Case {
        const char* field;
        PlayMode play;
        DebugMode debug;
    };
    // The defaults passed are Unset, so a default result shows as Unset. Names of the other
    // enumeration are not asked here.
    const std::vector<Case> cases = {
        {"production", PlayMode::Production, DebugMode::Unset},
        {"development", PlayMode::Development, DebugMode::Unset},
        {"editor", PlayMode::Unset, DebugMode::Editor},
        {"timeControls", PlayMode::Unset, DebugMode::TimeControls},
        {"fullscreen", PlayMode::Unset, DebugMode::Fullscreen},
        {"missing", PlayMode::Unset, DebugMode::Unset},
        {"empty", PlayMode::Unset, DebugMode::Unset},
        {"number", PlayMode::Unset, DebugMode::Unset},
        {"nothing", PlayMode::Unset, DebugMode::Unset},
    };
    const JsonPath root = fixture().path();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // A play-mode field is read only with readPlayMode, and a debug-mode field only with
        // readDebugMode. The cases whose modes are both Unset (missing, empty, number, nothing) go
        // through both readers and must give the Unset default from each one.
        if (c.debug == DebugMode::Unset) {
            EXPECT_EQ(JsonHelper::readPlayMode(root, c.field, false, PlayMode::Unset), c.play);
        }
        if (c.play == PlayMode::Unset) {
            EXPECT_EQ(JsonHelper::readDebugMode(root, c.field, false, DebugMode::Unset), c.debug);
        }
    }
    // A default-constructed JsonPath refers to no document, and the readers return the default
    // passed. The defaults here are not Unset, so the result can only have come from them.
    EXPECT_EQ(JsonHelper::readPlayMode(JsonPath(), "playMode", false, PlayMode::Development), PlayMode::Development);
    EXPECT_EQ(JsonHelper::readDebugMode(JsonPath(), "debugMode", false, DebugMode::Editor), DebugMode::Editor);
}

TEST(JsonHelperTavorinTest, RejectsUnknownAndMissingRequiredModes)
{
    struct Case {
        const char* name;
        bool debugReader;
        const char* field;
        bool required;
        std::string component;
        std::string message;
    };
    // Every case must throw even when the field is not required. A string that is not a listed
    // name is refused: "Unset", "development" in lower case, " Editor" with a leading blank, and a
    // debug name read as a play mode. A required field holding an empty string is refused by the
    // mode reader itself (halix-tavorin). A missing or numeric field fails earlier, in the string
    // reader (halix-base).
    const std::vector<Case> cases = {
        {"play mode Unset", false, "unset", false, "halix-tavorin",
         "Unknown value (Unset) in field \"root.unset" + playModeNames},
        {"play mode in lower case", false, "lowerCase", false, "halix-tavorin",
         "Unknown value (development) in field \"root.lowerCase" + playModeNames},
        {"debug name as play mode", false, "editor", true, "halix-tavorin",
         "Unknown value (Editor) in field \"root.editor" + playModeNames},
        {"debug mode Unset", true, "unset", false, "halix-tavorin",
         "Unknown value (Unset) in field \"root.unset" + debugModeNames},
        {"debug mode with a blank", true, "padded", false, "halix-tavorin",
         "Unknown value ( Editor) in field \"root.padded" + debugModeNames},
        {"required empty play mode", false, "empty", true, "halix-tavorin",
         "Cannot read required field \"root.empty\"!"},
        {"required empty debug mode", true, "empty", true, "halix-tavorin",
         "Cannot read required field \"root.empty\"!"},
        // Missing or not a string: the string reader's own failure.
        {"required missing play mode", false, "missing", true, "halix-base",
         "Cannot read required field \"root.missing\"!"},
        {"required numeric debug mode", true, "number", true, "halix-base",
         "Cannot read required field \"root.number\": a number where a string is needed!"},
    };
    const JsonPath root = fixture().path();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const IllegalFormatException e = HalixTest::caughtException<IllegalFormatException>([&] {
            if (c.debugReader) {
                JsonHelper::readDebugMode(root, c.field, c.required, DebugMode::Editor);
            } else {
                JsonHelper::readPlayMode(root, c.field, c.required, PlayMode::Development);
            }
        });
        EXPECT_EQ(e.getComponent(), c.component);
        EXPECT_EQ(e.getMessage(), c.message);
        // Every error names modes.json as its resources, whichever component raised it.
        EXPECT_EQ(e.getResources(), fixture().getFileName());
    }
}
