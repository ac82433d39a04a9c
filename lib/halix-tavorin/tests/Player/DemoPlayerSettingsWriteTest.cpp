/*
 * Tests of DemoPlayerSettings' writing side: export to a JSON document, save to a file and reload,
 * the text descriptions, and the move and resize edits on parts. Small helpers load a settings
 * object from a demo file and turn exported or saved documents into plain strings: key lists,
 * serialised members, and one "name start priority" line per part. Save tests go load, save,
 * reload, save again, and require both saved files to be identical byte for byte. The edit rules
 * run as a parameterised test over a table of cases on edits.json.
 */
#include <Halix/Tavorin/Player/DemoPlayerSettings.h>

#include <Halix/Tavorin/Player/DemoPart.h>

#include "support/DemoFiles.h"
#include "support/SettingsFixture.h"
#include "support/TestParts.h"

#include <Halix/Tavorin/Settings/DemoFileCheck.h>
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace Halix;
using HalixTest::demoFile;
using HalixTest::JsonDocument;
using HalixTest::jsonText;
using HalixTest::readBytes;
using HalixTest::relativeToBasePath;
using HalixTest::TempFolder;

namespace {

// Builds a fresh settings object and fills it from the named file; any exception createFromFile
// throws passes through, which the surrogate test relies on.
std::unique_ptr<DemoPlayerSettings> load(const std::string& name)
{
    auto settings = std::make_unique<DemoPlayerSettings>();
    settings->createFromFile(name.c_str());
    return settings;
}

// Keys come out in the order ObjectKeys yields them, and the expectations compare that order as
// written.
std::vector<std::string> keys(const JSONValue* object)
{
    std::vector<std::string> result;
    for (const std::wstring& key : object->ObjectKeys()) {
        result.push_back(UString(key).c_str());
    }
    return result;
}

// The member is read as optional, and its whole subtree is turned into text, so comparing two
// documents' texts compares every nested value at once.
std::string memberText(const JsonDocument& document, const char* member)
{
    return jsonText(document.path().readValue(member, false));
}

// "name start priority" of every entry of an exported or saved "demoparts" list.
std::vector<std::string> entries(const JsonDocument& document)
{
    std::vector<std::string> result;
    // The defaults "?", -1 and -99 mark a missing field inside the line instead of failing, so a
    // wrong entry shows up in the list comparison.
    for (const JsonPath& entry : document.path().asArray("demoparts", -1, -1).array) {
        UString line = entry.readString("name", false, "?");
        line.append(" ");
        line.append2(entry.readNumberd("start", false, -1));
        line.append(" ");
        line.append2(entry.readInt("priority", false, -99));
        result.push_back(line.c_str());
    }
    return result;
}

} // namespace

TEST(DemoPlayerSettingsTest, ExportWritesAFlatPartListInPriorityOrder)
{
    // full.json holds grouped parts; the export must resolve each group's offsets into the
    // entries' own start and priority.
    const auto settings = load(demoFile("full.json"));
    const JsonDocument exported = JsonDocument::adopt(settings->exportJson());
    // Stable within a priority; the groups are resolved into absolute starts and priorities.
    EXPECT_EQ(entries(exported), (std::vector<std::string>{"background 0 0", "fade 70 0", "credits 90 0",
                                                           "overlay 2 1", "scene 60 2"}));
    // The export writes the format tag of the version it supports, the same one the loader's
    // refusal message names.
    EXPECT_STREQ(exported.path().readString("format", false, "").c_str(), "Tavorin04");
    // Entries carry exactly the settings' six members.
    const JsonPath first = exported.path().asArray("demoparts", -1, -1).array.at(0);
    // The list is compared in the order keys() returns, so any extra or missing member of an entry
    // fails here.
    EXPECT_EQ(keys(first.value), (std::vector<std::string>{"duration", "name", "params", "priority", "start", "type"}));
}

TEST(DemoPlayerSettingsTest, ExportKeepsTheLoadedCamerasScenesAndPostProcessing)
{
    const struct {
        const char* file;
        std::vector<std::string> keys;
    } cases[] = {
        {"full.json",
         {"cameras", "debug", "demoparts", "format", "general", "paths", "postfx", "scenes", "setupDialog"}},
        // Kept as the file had them, also where the loader skipped them (a check reads on past
        // the lights it refuses).
        {"sections_kinds.json",
         {"cameras", "debug", "demoparts", "format", "general", "paths", "postfx", "scenes", "setupDialog"}},
        {"minimal.json", {"debug", "demoparts", "format", "general", "paths", "setupDialog"}},
    };
    // Each case builds its own check and settings object, so one file's result cannot carry over
    // into the next case.
    for (const auto& c : cases) {
        const DemoFileCheck check;
        auto settings = load(demoFile(c.file));
        const JsonDocument exported = JsonDocument::adopt(settings->exportJson());
        // Copies: the export outlives the loaded document.
        settings.reset();
        // The original is read straight from the demo folder, so the export is compared with the
        // file's text and not with anything the loader built.
        const JsonDocument original = JsonDocument::fromFile(std::string("demofiles/") + c.file);
        // minimal.json shows that members the file lacks (cameras, scenes, postfx) are left out of
        // the export instead of being written empty.
        EXPECT_EQ(keys(exported.value()), c.keys) << c.file;
        for (const char* member : {"cameras", "scenes", "postfx"}) {
            // For a member missing from both documents, both sides read it the same way, so the
            // minimal case still passes this comparison.
            EXPECT_EQ(memberText(exported, member), memberText(original, member)) << c.file << " " << member;
        }
    }
}

TEST(DemoPlayerSettingsTest, SavedFileLoadsAndSavesAgainByteForByte)
{
    TempFolder folder;
    // b is the first save and c the save of b reloaded; the test needs both files to be identical.
    const std::string b = folder.path("b.json");
    const std::string c = folder.path("c.json");

    const auto a = load(demoFile("full.json"));
    a->saveToJson(b.c_str());
    // The loader takes paths relative to the program's folder, so the temporary path is converted
    // first.
    const auto loadedB = load(relativeToBasePath(b));
    loadedB->saveToJson(c.c_str());

    const std::string bytesB = readBytes(b);
    // Without this check, two empty or unreadable files would compare equal and pass.
    ASSERT_FALSE(bytesB.empty());
    EXPECT_EQ(bytesB, readBytes(c));

    const JsonDocument savedB = JsonDocument::fromText(bytesB);
    const JsonDocument original = JsonDocument::fromFile("demofiles/full.json");
    for (const char* member : {"cameras", "scenes", "postfx"}) {
        EXPECT_EQ(memberText(savedB, member), memberText(original, member)) << member;
    }
    EXPECT_STREQ(savedB.path("setupDialog").readString("windowTitle", false, "").c_str(), "Full setup");

    // The reloaded demo lists its parts in priority order; each part's jsonOrder is its place.
    EXPECT_EQ(entries(savedB), (std::vector<std::string>{"background 0 0", "fade 70 0", "credits 90 0",
                                                         "overlay 2 1", "scene 60 2"}));
    // jsonOrder counts up from 0 in list order, so after a save and reload, file order and
    // priority order are the same.
    for (size_t i = 0; i < loadedB->demoParts.size(); ++i) {
        EXPECT_EQ(loadedB->demoParts[i]->getSettings().jsonOrder, static_cast<int>(i));
    }
    // Counts read from the reloaded object show that saving kept both cameras, both scenes and
    // both post-processing nodes.
    EXPECT_EQ(loadedB->cameras.size(), 2u);
    EXPECT_EQ(loadedB->scenes.size(), 2u);
    EXPECT_EQ(loadedB->postfx.nodes.size(), 2u);
    EXPECT_STREQ(loadedB->general.name.c_str(), "Full");
}

// Numbers beyond the float range (where no range check refuses them) read as a float's infinity and
// are written back as the largest double, which loads as that infinity again (a number beyond the
// double range is refused when a file is loaded); unpaired surrogate escapes in texts and keys read
// as U+FFFD.
TEST(DemoPlayerSettingsTest, OutOfRangeNumbersAndLoneSurrogatesSaveLoadable)
{
    const std::string replacement = "\xef\xbf\xbd";
    TempFolder folder;
    const std::string a = folder.path("a.json");
    // The bounds hold values beyond float range, and the part's start is 1e300, which still fits a
    // double, so both paths are exercised.
    HalixTest::writeBytes(a, R"({
  "format": "Tavorin04",
  "general": { "name": "x\ud800", "authors": "\udc00", "duration": 1, "targetFps": 30 },
  "cameras": {
    "c": { "type": "Target", "projection": "Orthographic", "bounds": [-1e300, 1e300, -1, 8E88] },
    "\ud800": { "zoom": 3 }
  },
  "scenes": { "\udc00s": { "camera": "\ud800" } },
  "postfx": { "output": "\ud800", "nodes": { "n\udfff": { "frag": "\udc00.frag" } } },
  "demoparts": [ { "name": "\udbff\udbff", "type": "test.probe", "start": 1e300 } ]
})");
    const std::string b = folder.path("b.json");
    const std::string c = folder.path("c.json");

    const auto loadedA = load(relativeToBasePath(a));
    EXPECT_EQ(loadedA->general.name.c_str(), "x" + replacement);
    EXPECT_EQ(loadedA->general.authors.c_str(), replacement);
    ASSERT_EQ(loadedA->cameras.count("c"), 1u);
    // -1e300 does not fit a float, so it reads as negative infinity and is not refused.
    EXPECT_EQ(loadedA->cameras.at("c").left, -std::numeric_limits<float>::infinity());
    EXPECT_EQ(loadedA->cameras.at("c").top, std::numeric_limits<float>::infinity());
    // Read from the member itself: the key's text no longer names it.
    ASSERT_EQ(loadedA->cameras.count(replacement.c_str()), 1u);
    EXPECT_EQ(loadedA->cameras.at(replacement.c_str()).zoom.getValueInterpolated(0.0), 3.0f);
    ASSERT_EQ(loadedA->scenes.count((replacement + "s").c_str()), 1u);
    EXPECT_EQ(loadedA->scenes.at((replacement + "s").c_str()).camera.c_str(), replacement);
    ASSERT_EQ(loadedA->postfx.nodes.size(), 1u);
    EXPECT_EQ(loadedA->postfx.nodes[0].name.c_str(), "n" + replacement);
    EXPECT_EQ(loadedA->postfx.nodes[0].frag.c_str(), replacement + ".frag");
    EXPECT_EQ(loadedA->demoParts.at(0)->getSettings().name.c_str(), replacement + replacement);

    // Saving the infinities must give a file the loader accepts again; b and c then have to match
    // byte for byte.
    loadedA->saveToJson(b.c_str());
    const auto loadedB = load(relativeToBasePath(b));
    loadedB->saveToJson(c.c_str());
    EXPECT_EQ(readBytes(b), readBytes(c));
    EXPECT_EQ(loadedB->general.name.c_str(), "x" + replacement);
    EXPECT_EQ(loadedB->cameras.at("c").right, std::numeric_limits<float>::infinity());
    // start is kept as a double, so 1e300 survives both round trips exactly instead of turning
    // into an infinity.
    EXPECT_EQ(loadedB->demoParts.at(0)->getSettings().start, 1e300);

    // A format text with a lone surrogate is refused by the loader's own message.
    HalixTest::writeBytes(a, R"({ "format": "Tavorin04\ud800", "demoparts": [ { "type": "test.probe" } ] })");
    // caughtException runs the call and returns the exception it throws, so its message can be
    // checked.
    const IllegalFormatException e = HalixTest::caughtException<IllegalFormatException>(
        [&] { load(relativeToBasePath(a)); });
    // The refused text shows the replaced character, which proves the surrogate was replaced
    // before the format check compared the text.
    EXPECT_EQ(e.getMessage(), "Unsupported Tavorin file format version ('Tavorin04" + replacement +
                                  "')! Supported formats: Tavorin04");
}

TEST(DemoPlayerSettingsTest, FailedSaveThrowsAndLeavesTheOldFile)
{
    const auto settings = load(demoFile("minimal.json"));
    TempFolder folder;
    // The target folder is a file.
    const std::string notAFolder = folder.path("plain");
    HalixTest::writeBytes(notAFolder, "not a folder");
    // A name that leaves no room for the temporary file's suffix.
    const std::string longName = folder.path(std::string(250, 'd'));
    HalixTest::writeBytes(longName, "old demo");

    const struct {
        const char* name;
        std::string target;
        std::string watched;
        std::string watchedBytes;
        const char* reason;
    } cases[] = {
        {"folder is a file", notAFolder + "/demo.json", notAFolder, "not a folder", "not a directory"},
        {"no room for the temporary", longName, longName, "old demo", "file name too long"},
    };
    for (const auto& c : cases) {
        // Each case must throw IoErrorException, with the system reason added to a fixed prefix
        // and the target path as its resource.
        const auto e = HalixTest::caughtException<IoErrorException>([&] { settings->saveToJson(c.target.c_str()); });
        EXPECT_EQ(e.getMessage(), std::string("Cannot save JSON file: ") + c.reason) << c.name;
        EXPECT_EQ(e.getResources(), c.target) << c.name;
        // The file at the watched path keeps its old bytes, so a failed save never truncates or
        // replaces it.
        EXPECT_EQ(readBytes(c.watched), c.watchedBytes) << c.name;
    }
    // Exactly the two files written above remain, so a failed save leaves no temporary file
    // behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.getFolder()),
                            std::filesystem::directory_iterator()),
              2);
}

TEST(DemoPlayerSettingsTest, DescriptionListsBlocksAndParts)
{
    const auto settings = load(demoFile("edits.json"));
    // pad is the outer indent passed to toString; members start at pad plus two spaces, and nested
    // blocks get p3, six spaces.
    const UString pad("  ");
    const UString p2("    ");
    const UString p3("      ");
    std::string expected = "{ \"sourceFileName\": \"" + demoFile("edits.json") + "\"";
    expected += ",\n    \"format\": \"Tavorin04\"";
    // Each block's own toString output is spliced in, so the test checks only how the blocks are
    // joined and indented, not their contents.
    expected += std::string(",\n    \"general\": ") + settings->general.toString(p3).c_str();
    expected += std::string(",\n    \"paths\": ") + settings->paths.toString(p3).c_str();
    expected += std::string(",\n    \"setupDialog\": ") + settings->setupDialog.toString(p3).c_str();
    expected += std::string(",\n    \"debug\": ") + settings->debug.toString(p3).c_str();
    expected += ",\n    \"demoparts\": [";
    // edits.json has three parts; the first follows a bare newline and the others follow ",\n",
    // each prefixed by p3.
    for (size_t i = 0; i < 3; ++i) {
        expected += std::string(i == 0 ? "\n" : ",\n") + p3.c_str() + settings->demoParts[i]->toString(p3).c_str();
    }
    expected += "\n    ]\n  }";
    EXPECT_EQ(settings->toString(pad).c_str(), expected);

    const std::string debug = settings->toStringDebug("").c_str();
    // rfind with position 0 is a starts-with check: the debug text opens with the qualified class
    // name and a parenthesis.
    EXPECT_EQ(debug.rfind("Halix::DemoPlayerSettings(\n{ \"sourceFileName\": ", 0), 0u);
    // The last seven characters close the part list and then the parenthesis opened by the debug
    // prefix.
    EXPECT_EQ(debug.substr(debug.size() - 7), "\n  ]\n})");
}

namespace {

enum class Edit { Move, Resize };

// One row of the edit table: the part to edit, the move or resize and its value, whether the edit
// is kept, and the start and duration the part must have afterwards.
struct EditCase {
    const char* name;
    // Index into the part list; -1 a null part, -2 a part of another demo.
    int part;
    Edit edit;
    double value;
    bool kept;
    double start;
    double duration;
};

// gtest prints this name instead of the raw bytes when a parameterised case fails.
void PrintTo(const EditCase& c, std::ostream* out)
{
    *out << c.name;
}

class DemoPlayerSettingsEditTest : public ::testing::TestWithParam<EditCase> {};

// edits.json: "first" [0, 10) and "second" [10, 20) at priority 0, "other layer" [30, 40) at 1.
const EditCase editCases[] = {
    {"MoveBelowZeroStoresZero", 2, Edit::Move, -3.0, true, 0.0, 10.0},
    {"MoveIntoTheSamePriorityIsRefused", 1, Edit::Move, 5.0, false, 10.0, 10.0},
    {"MoveOntoAnotherPriorityIsKept", 0, Edit::Move, 30.0, true, 30.0, 10.0},
    {"MoveToTouchIsKept", 1, Edit::Move, 10.0, true, 10.0, 10.0},
    {"ResizeToZeroStoresTheMinimum", 2, Edit::Resize, 0.0, true, 30.0, 0.01},
    {"ResizeBelowZeroStoresTheMinimum", 2, Edit::Resize, -5.0, true, 30.0, 0.01},
    {"ResizeIntoTheNextPartIsRefused", 0, Edit::Resize, 10.5, false, 0.0, 10.0},
    {"ResizeUpToTheNextPartIsKept", 0, Edit::Resize, 10.0, true, 0.0, 10.0},
    {"NullPart", -1, Edit::Move, 1.0, false, 0.0, 0.0},
    {"PartOfAnotherDemo", -2, Edit::Resize, 1.0, false, 0.0, 10.0},
};

} // namespace

TEST_P(DemoPlayerSettingsEditTest, KeepsTheValueOnlyWithoutCollision)
{
    const EditCase& c = GetParam();
    const auto settings = load(demoFile("edits.json"));
    // A second, separate load of the same file gives a part that equals one in settings but does
    // not belong to it.
    const auto other = load(demoFile("edits.json"));
    // -1 passes nullptr, -2 the other demo's first part, and any other value indexes settings' own
    // parts.
    DemoPart* part = c.part >= 0 ? settings->demoParts[c.part] : c.part == -2 ? other->demoParts[0] : nullptr;

    const bool kept = c.edit == Edit::Move ? settings->moveDemoPart(part, c.value)
                                           : settings->resizeDemoPart(part, c.value);
    EXPECT_EQ(kept, c.kept);
    // A null part has no start or duration to check; a refused foreign part must keep its own [0,
    // 10).
    if (part != nullptr) {
        EXPECT_EQ(part->getStartSeconds(), c.start);
        EXPECT_EQ(part->getDurationSeconds(), c.duration);
    }
}

INSTANTIATE_TEST_SUITE_P(Edits, DemoPlayerSettingsEditTest, ::testing::ValuesIn(editCases),
                         [](const ::testing::TestParamInfo<EditCase>& info) { return info.param.name; });
