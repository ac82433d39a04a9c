/*
 * Checks TavorinDemoGeneralSettings through construction, JSON import and export, copies, moves
 * and printing. Sections of general.json are read through imported(). Expected lists every field
 * in the order expectFields compares them, so each case is a single line of values. Import is
 * checked both on fresh settings and over settings already holding the "every" section. Export is
 * checked as exact text and by reading it back, and malformed values by the message and file of
 * the IllegalFormatException they raise.
 */
#include <Halix/Tavorin/Settings/TavorinDemoGeneralSettings.h>

#include "support/SettingsFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace Halix;
using HalixTest::JsonDocument;

namespace {

// Turns a UString into std::string so that EXPECT_EQ can compare it with literals and with the
// Expected fields.
std::string str(const UString& text) { return text.c_str(); }

const JsonDocument& fixture()
{
    // Loaded once and shared by imported() and the error tests. Its getFileName() is the resources
    // expected of every error.
    static const JsonDocument document = JsonDocument::fromFile("general.json");
    return document;
}

// Imports into settings fresh from the default constructor, so a key the section lacks shows its
// default rather than a value left by an earlier case.
TavorinDemoGeneralSettings imported(const char* section)
{
    TavorinDemoGeneralSettings settings;
    settings.importJson(fixture().path(section));
    return settings;
}

// The member order matches the aggregate initialisers below: five strings (name, version, authors,
// music, beats), then the content ratio's value and name, the pixel ratio's value and name, the
// border colour as r, g, b, a, then frame rate, duration and loop.
struct Expected {
    std::string name, version, authors, music, beats;
    float contentRatio;
    std::string contentName;
    float pixelRatio;
    std::string pixelName;
    std::vector<float> borderColor;
    double targetFps, duration;
    bool loop;
};

// These are the constructor's values. The content ratio is 0 with an empty name, and the pixel
// ratio is 1 named "1:1". The border is opaque black, with 60 fps, a duration of 180 and no loop.
// "test.mp3" is the only file name that is not empty.
const Expected defaults = {"", "", "", "test.mp3", "", 0.0f, "", 1.0f, "1:1", {0, 0, 0, 1}, 60, 180, false};

void expectFields(const TavorinDemoGeneralSettings& s, const Expected& e)
{
    EXPECT_EQ(str(s.name), e.name);
    EXPECT_EQ(str(s.version), e.version);
    EXPECT_EQ(str(s.authors), e.authors);
    EXPECT_EQ(str(s.musicFileName), e.music);
    EXPECT_EQ(str(s.beatsFileName), e.beats);
    // Ratios are floats that come from a division, such as 16/9 giving about 1.7778, so
    // EXPECT_FLOAT_EQ compares them within a few units in the last place rather than exactly.
    EXPECT_FLOAT_EQ(s.contentAspectRatio.value, e.contentRatio);
    EXPECT_EQ(str(s.contentAspectRatio.name), e.contentName);
    EXPECT_FLOAT_EQ(s.pixelAspectRatio.value, e.pixelRatio);
    EXPECT_EQ(str(s.pixelAspectRatio.name), e.pixelName);
    // The four channels are packed into one vector, so a single EXPECT compares them and prints
    // all four on a mismatch.
    EXPECT_EQ((std::vector<float>{s.borderColor.r, s.borderColor.g, s.borderColor.b, s.borderColor.a}), e.borderColor);
    EXPECT_EQ(s.targetFps, e.targetFps);
    EXPECT_EQ(s.duration, e.duration);
    EXPECT_EQ(s.loop, e.loop);
}

void expectSame(const TavorinDemoGeneralSettings& a, const TavorinDemoGeneralSettings& b)
{
    // Builds an Expected from b's own fields, so a must match b on every field that expectFields
    // checks, with no values written by hand.
    expectFields(a, {str(b.name), str(b.version), str(b.authors), str(b.musicFileName), str(b.beatsFileName),
                     b.contentAspectRatio.value, str(b.contentAspectRatio.name), b.pixelAspectRatio.value,
                     str(b.pixelAspectRatio.name),
                     {b.borderColor.r, b.borderColor.g, b.borderColor.b, b.borderColor.a}, b.targetFps, b.duration,
                     b.loop});
}

} // namespace

TEST(TavorinDemoGeneralSettingsTest, ConstructedHoldsTheDefaults)
{
    expectFields(TavorinDemoGeneralSettings(), defaults);
}

TEST(TavorinDemoGeneralSettingsTest, ImportReadsEveryKeyOrItsDefault)
{
    struct Case {
        const char* section;
        Expected expected;
    };
    const std::vector<Case> cases = {
        {"missing", defaults},
        {"every",
         {"Tessul", "1.2", "a & b", "song.ogg", "song.beats.json", 16.0f / 9.0f, "16:9", 10.0f / 11.0f, "10:11",
          {1, 0, 0, 0.5f}, 30, 95.5, true}},
        // Every value of another JSON type, "" as a ratio and "red" as a colour give the defaults.
        {"wrongTypes", defaults},
        // A present empty string is kept; an empty colour array is the default.
        {"emptyStrings", {"", "", "", "", "", 0.0f, "", 1.0f, "1:1", {0, 0, 0, 1}, 60, 180, false}},
        {"opaqueColor", {"", "", "", "test.mp3", "", 0.0f, "", 1.0f, "1:1", {0.25f, 0.5f, 0.75f, 1}, 60, 180, false}},
    };
    // Each section is checked twice. First it is imported into fresh settings. Then it is imported
    // over "every", which holds a non-default value in each field. Both results must be equal, so
    // a field the section leaves out is not kept from before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        expectFields(imported(c.section), c.expected);
        // Reading over a block that holds other values resets what the section lacks.
        TavorinDemoGeneralSettings reread = imported("every");
        reread.importJson(fixture().path(c.section));
        expectFields(reread, c.expected);
    }
}

TEST(TavorinDemoGeneralSettingsTest, MalformedRatiosAndColoursThrow)
{
    struct Case {
        const char* section;
        std::string message;
        std::string resources;
    };
    const std::string file = fixture().getFileName();
    const std::vector<Case> cases = {
        {"badContentRatio",
         "Invalid aspect ratio \"16-9\" in field \"root.badContentRatio.contentAspectRatio\"! It is \"w:h\", as "
         "\"16:9\".",
         file},
        {"zeroPixelRatio",
         "Invalid pixel aspect ratio \"0:1\" in field \"root.zeroPixelRatio.pixelAspectRatio\"! It is \"w:h\", as "
         "\"1:1\".",
         file},
        {"shortColor",
         "Invalid type of values in field \"root.shortColor.borderColor\"! RgbaColorf array must contain 3-4 float "
         "values.",
         file},
        {"longColor",
         "Invalid type of values in field \"root.longColor.borderColor\"! RgbaColorf array must contain 3-4 float "
         "values.",
         file},
        {"textInColor",
         "Invalid type of values in field \"root.textInColor.borderColor\"! RgbaColorf array can only contain "
         "number values.",
         file},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        // caughtException gives back the IllegalFormatException that the lambda throws. Every case
        // here is refused by the base library's ratio or colour reader, so the component is
        // halix-base in each case. A pixel ratio of "0:1" is refused like the malformed "16-9".
        const IllegalFormatException e =
            HalixTest::caughtException<IllegalFormatException>([&] { imported(c.section); });
        EXPECT_EQ(e.getComponent(), "halix-base");
        EXPECT_EQ(e.getMessage(), c.message);
        EXPECT_EQ(e.getResources(), c.resources);
    }
}

TEST(TavorinDemoGeneralSettingsTest, FailedImportKeepsEarlierKeysAndLaterFields)
{
    // Import stops at the first bad key without undoing what came before. The badContentRatio
    // section's name "partial" is already stored. The version is already reset to "" because the
    // section lacks it. The failed ratio keeps "16:9", and loop, read later, keeps the value from
    // "every".
    TavorinDemoGeneralSettings settings = imported("every");
    EXPECT_THROW(settings.importJson(fixture().path("badContentRatio")), IllegalFormatException);
    EXPECT_EQ(str(settings.name), "partial");
    EXPECT_EQ(str(settings.version), "");
    EXPECT_EQ(str(settings.contentAspectRatio.name), "16:9");
    EXPECT_EQ(settings.loop, true);
}

TEST(TavorinDemoGeneralSettingsTest, ExportWritesEveryKey)
{
    struct Case {
        const char* section;
        std::string json;
    };
    // The JSON keys differ from the field names: "music" and "beats" hold musicFileName and
    // beatsFileName.
    const std::vector<Case> cases = {
        // The default content ratio is written as "" and reads back as the default; an opaque
        // border colour is written without its alpha.
        {"missing",
         "{\"authors\": \"\",\n\"beats\": \"\",\n\"borderColor\": [0,0,0],\n\"contentAspectRatio\": \"\",\n"
         "\"duration\": 180,\n\"loop\": false,\n\"music\": \"test.mp3\",\n\"name\": \"\",\n"
         "\"pixelAspectRatio\": \"1:1\",\n\"targetFps\": 60,\n\"version\": \"\"}"},
        // A translucent border colour keeps its alpha, so it reads back unchanged.
        {"every",
         "{\"authors\": \"a & b\",\n\"beats\": \"song.beats.json\",\n\"borderColor\": [1,0,0,0.5],\n"
         "\"contentAspectRatio\": \"16:9\",\n\"duration\": 95.5,\n\"loop\": true,\n\"music\": \"song.ogg\",\n"
         "\"name\": \"Tessul\",\n\"pixelAspectRatio\": \"10:11\",\n\"targetFps\": 30,\n\"version\": \"1.2\"}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        // JsonDocument::adopt wraps the value returned by exportJson so that jsonText can print
        // it. The printed text must match character for character, line breaks included.
        const JsonDocument exported = JsonDocument::adopt(imported(c.section).exportJson());
        EXPECT_EQ(HalixTest::jsonText(exported.value()), c.json);
    }
}

TEST(TavorinDemoGeneralSettingsTest, ExportReadsBackEqual)
{
    // These are only the sections that import without error. Each must survive export and import
    // with every field equal, including a content ratio written as "" and an opaque colour written
    // with three numbers.
    for (const char* section : {"missing", "every", "emptyStrings", "opaqueColor"}) {
        SCOPED_TRACE(section);
        const TavorinDemoGeneralSettings original = imported(section);
        const JsonDocument exported = JsonDocument::adopt(original.exportJson());
        TavorinDemoGeneralSettings reread;
        reread.importJson(exported.path());
        expectSame(reread, original);
    }
}

TEST(TavorinDemoGeneralSettingsTest, CopiesAndMoves)
{
    const TavorinDemoGeneralSettings every = imported("every");

    // Copy construction, copy assignment, and assignment to itself through a reference must each
    // leave every field equal to the source.
    TavorinDemoGeneralSettings copy(every);
    expectSame(copy, every);
    TavorinDemoGeneralSettings assigned;
    assigned = every;
    expectSame(assigned, every);
    TavorinDemoGeneralSettings& self = assigned;
    assigned = self;
    expectSame(assigned, every);

    TavorinDemoGeneralSettings moved(std::move(copy));
    expectSame(moved, every);
    // After the move, each text field of the source must be empty; its other fields are not
    // checked.
    for (const UString* text : {&copy.name, &copy.version, &copy.authors, &copy.musicFileName, &copy.beatsFileName}) {
        EXPECT_EQ(str(*text), "");
    }
    TavorinDemoGeneralSettings moveAssigned;
    moveAssigned = std::move(moved);
    expectSame(moveAssigned, every);
    EXPECT_EQ(str(moved.musicFileName), "");
    TavorinDemoGeneralSettings& selfMoved = moveAssigned;
    // A self move-assignment through a reference must leave the object whole, not emptied.
    moveAssigned = std::move(selfMoved);
    expectSame(moveAssigned, every);
}

TEST(TavorinDemoGeneralSettingsTest, Text)
{
    // toString takes the indent of the enclosing block. Members get that indent plus two spaces,
    // and the closing brace gets it alone, so "  " gives four-space members. The border colour is
    // printed as text with its alpha even when it is opaque.
    EXPECT_EQ(str(TavorinDemoGeneralSettings().toString("  ")),
              "{\n"
              "    \"name\": \"\",\n"
              "    \"version\": \"\",\n"
              "    \"authors\": \"\",\n"
              "    \"musicFileName\": \"test.mp3\",\n"
              "    \"beatsFileName\": \"\",\n"
              "    \"contentAspectRatio\": \"\",\n"
              "    \"pixelAspectRatio\": \"1:1\",\n"
              "    \"borderColor\": \"0, 0, 0, 1\",\n"
              "    \"targetFps\": 60,\n"
              "    \"duration\": 180,\n"
              "    \"loop\": false\n"
              "  }");
    // toStringDebug wraps the same text in the class name and parentheses. With "" as the indent,
    // members get two spaces and the braces none.
    EXPECT_EQ(str(imported("every").toStringDebug("")),
              "Halix::TavorinDemoGeneralSettings(\n"
              "{\n"
              "  \"name\": \"Tessul\",\n"
              "  \"version\": \"1.2\",\n"
              "  \"authors\": \"a & b\",\n"
              "  \"musicFileName\": \"song.ogg\",\n"
              "  \"beatsFileName\": \"song.beats.json\",\n"
              "  \"contentAspectRatio\": \"16:9\",\n"
              "  \"pixelAspectRatio\": \"10:11\",\n"
              "  \"borderColor\": \"1, 0, 0, 0.5\",\n"
              "  \"targetFps\": 30,\n"
              "  \"duration\": 95.5,\n"
              "  \"loop\": true\n"
              "})");
}
