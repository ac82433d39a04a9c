/*
 * Tests the check that warns about JSON members the program never reads, and the helper that turns
 * recorded reads into paths inside one object. The first test writes each small JSON text to
 * demo.json and runs warnUnknownMembers against a fixed list of known paths. It captures standard
 * output and expects either no "WARNING" at all, or exactly one whose text gives the member's full
 * path and the nearest known name. The second test records reads made through JsonPath and expects
 * relativePaths to keep only the reads under the given object.
 */
#include <Halix/Tavorin/Settings/DemoMemberCheck.h>

#include "support/DemoFiles.h"
#include "support/SettingsFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Halix;

TEST(DemoMemberCheckTest, WarnsOncePerMemberNotRead)
{
    // Known names are dotted paths, and "[]" stands for any item of an array. In the lights case
    // only lights[1].colr is warned, so "lights[].color" accepts color in every item.
    const std::vector<std::string> known = {"clear.flag", "clear.color", "lights[].color", "channel[]", "alpha"};
    const struct {
        const char* name;
        const char* object;
        // The start of the one warning's text after the file; empty: no warning.
        std::string warning;
    } cases[] = {
        {"every member known", R"({"clear": {"flag": "None", "color": [1, 0, 0, 1]}, "alpha": 1})", ""},
        {"a track's own members are not looked into",
         R"({"alpha": {"interpolationType": "Linear", "keyframes": []}, "channel": ["a.png"]})", ""},
        {"a misspelt member", R"({"alpah": 1})",
         "root.alpah is not read by the program; the nearest known name is \"alpha\""},
        {"a misspelt member of an object", R"({"clear": {"colour": [1, 0, 0, 1]}})",
         "root.clear.colour is not read by the program; the nearest known name is \"color\""},
        {"a misspelt member of an array's item", R"({"lights": [{"color": [1, 1, 1]}, {"colr": [1, 1, 1]}]})",
         "root.lights[1].colr is not read by the program; the nearest known name is \"color\""},
        {"notes are never warned about", R"({"_note": "red", "clear": {"_why": 1}})", ""},
    };
    // Each case gets a fresh file named demo.json, and the expected warning quotes that name.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const HalixTest::JsonDocument document = HalixTest::JsonDocument::fromText(c.object, "demo.json");
        // The capture is made before the check runs, so log holds only this case's output.
        HalixTest::CoutCapture capture;
        DemoMemberCheck::warnUnknownMembers(document.path(), known);
        const std::string log = capture.text();
        if (c.warning.empty()) {
            EXPECT_EQ(log.find("WARNING"), std::string::npos) << log;
        } else {
            // The file name and the text are matched as one string, so the prefix "WARNING
            // [halix-tavorin] \"demo.json\": " is part of what is checked.
            EXPECT_NE(log.find("WARNING [halix-tavorin] \"demo.json\": " + c.warning), std::string::npos) << log;
            // When find and rfind give the same position, "WARNING" occurs exactly once, so a
            // member is never reported twice.
            EXPECT_EQ(log.find("WARNING"), log.rfind("WARNING")) << log;
        }
    }
}

TEST(DemoMemberCheckTest, RecordedReadsBecomePathsInsideTheObject)
{
    const HalixTest::JsonDocument document =
        HalixTest::JsonDocument::fromText(R"({"scene": {"camera": "c", "lights": [{"type": "point"}]}})");
    const JsonPath scene = document.path("scene");
    // The read of "format" on the root is also recorded, but it lies outside scene, so
    // relativePaths leaves it out.
    const JsonReadRecorder reads;
    scene.readString("camera", false, "");
    // A read through item 0 of lights comes back as "lights[].type", with the index replaced by
    // "[]". The array read itself gives the separate entry "lights".
    scene.asArray("lights", -1, -1).array[0].readString("type", false, "");
    document.path().readString("format", false, "");
    EXPECT_EQ(DemoMemberCheck::relativePaths(reads.getReads(), scene),
              (std::vector<std::string>{"camera", "lights", "lights[].type"}));
}
