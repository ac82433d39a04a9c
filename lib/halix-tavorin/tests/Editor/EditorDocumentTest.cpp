// The editor's document: the loaded tree changed in place, saved without losing what the editor
// does not touch, and the settings blocks kept in line with it.

#include <Halix/Tavorin/Editor/EditorDocument.h>

#include <Halix/System/JSON.h>
#include <Halix/System/JsonHelper.h>
#include <Halix/System/JsonPath.h>
#include <Halix/Tavorin/Player/DemoPart.h>
#include <Halix/Tavorin/Player/DemoPlayerSettings.h>
#include <Halix/Tavorin/Settings/DemoPartSettings.h>

#include "support/DemoFiles.h"
#include "support/LineDiff.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Halix;
using HalixTest::demoFile;

namespace {

// Compact text of a value, or "(none)" for a missing member. Expectations can then name the exact
// spelling, such as "6" or "\"moved\"".
std::string text(const JSONValue* value)
{
    return value != nullptr ? UString(value->Stringify(false)).c_str() : "(none)";
}

// The member at a dotted path of object keys and array indexes ("demoparts.1.demoparts.0.start").
const JSONValue* at(JSONValue* root, const std::string& path)
{
    JSONValue* value = root;
    size_t begin = 0;
    // One segment per pass. Because begin may equal size, the last segment, which ends at size, is
    // still read; begin then becomes size + 1 and the loop stops. A missing child gives null,
    // which also ends the walk and is returned. For "demoparts.1.start" the walk goes demoparts,
    // then index 1 (the value is an array), then start.
    while (value != nullptr && begin <= path.size()) {
        const size_t end = std::min(path.find('.', begin), path.size());
        const std::string key = path.substr(begin, end - begin);
        // Inside an array the segment is parsed as an index with stoul, so a key that is not a
        // number throws there.
        value = value->IsArray() ? value->Child(static_cast<size_t>(std::stoul(key)))
                                 : value->Child(UString(key.c_str()).toUtf8Wstring().c_str());
        begin = end + 1;
    }
    return value;
}

class EditorDocumentTest : public ::testing::Test
{
protected:
    // Loaded from editor.json in SetUp; each test builds its EditorDocument from it.
    DemoPlayerSettings settings;

    void SetUp() override { settings.createFromFile(demoFile("editor.json").c_str()); }

    // settings.demoParts counts parts inside groups. In editor.json, index 1 is "inner", which
    // sits in a group, as the later test asserts.
    DemoPartSettings& part(int index) { return settings.demoParts[static_cast<size_t>(index)]->getSettings(); }
};

TEST(EditorDocumentSaveTest, EveryBundledDemoSavesToItsOwnBytes)
{
    HalixTest::TempFolder folder;
    int demos = 0;
    for (const auto& entry : std::filesystem::directory_iterator(HALIX_BUNDLED_DEMO_DIR)) {
        if (entry.path().extension() != ".json") {
            continue;
        }
        ++demos;
        const std::string name = entry.path().filename().string();
        // The productions' part types are not in this program: the document is saved as parsed.
        DemoPlayerSettings settings;
        settings.json = JsonHelper::loadAndParse(entry.path().string().c_str());
        EditorDocument document(settings);
        // Saving twice shows that saving leaves the tree as it was. The first file must match the
        // source byte for byte, and the second must match the first.
        document.saveToFile(folder.path("first.json").c_str());
        document.saveToFile(folder.path("second.json").c_str());

        EXPECT_EQ(HalixTest::readBytes(entry.path().string()), HalixTest::readBytes(folder.path("first.json"))) << name;
        EXPECT_EQ(HalixTest::readBytes(folder.path("first.json")), HalixTest::readBytes(folder.path("second.json")))
            << name;
    }
    // Fails when the folder holds no JSON, so the loop cannot pass with nothing checked.
    EXPECT_GT(demos, 0);
}

// A demo as an author writes one by hand: keys in no order, numbers spelled many ways (17 digits,
// 1e-7, -0.0, integers beyond 2^53), escapes and UTF-8, deep nesting, empty containers, members
// the program does not read, a group. Written with tabs and with the given line end.
std::string authoredDemo(const std::string& end)
{
    // One entry per line, without its end. Literals such as "\xc3\xaf" "code" are split so the hex
    // escape does not take in the hex letters that follow it.
    const char* const lines[] = {
        "{",
        "\t\"format\": \"Tavorin04\",",
        "\t\"general\": { \"name\": \"Authored \\u00e9t\\u00e9 \xe2\x80\x94 \xc3\xbcn\xc3\xaf" "code\", \"duration\": 60, "
        "\"targetFps\": 50 },",
        "\t\"debug\": {\"playMode\": \"Development\", \"debugMode\": \"Editor\"},",
        "\t\"unread\": { \"big\": 123456789012345678, \"pi\": 3.141592653589793, \"third\": 0.3333333333333333,",
        "\t\t\"tiny\": 1e-7, \"negZero\": -0.0, \"beyond\": 9007199254740993, \"deep\": [[[[[[{\"x\": [[[]]]}]]]]]],",
        "\t\t\"empty\": {}, \"none\": [ ] },",
        "\t\"demoparts\": [",
        "\t\t{ \"type\": \"test.probe\", \"name\": \"first\", \"start\": 0.10, \"duration\": 2.0, \"priority\": 0,",
        "\t\t  \"params\": { \"tintColor\": [0.05, 0.05, 0.1, 1], \"label\": \"caf\\u00e9\" } },",
        "\t\t{ \"type\": \"halix.group\", \"name\": \"group\", \"start\": 20, \"demoparts\": [",
        "\t\t\t{ \"type\": \"test.probe\", \"name\": \"inner a\", \"start\": 1, \"duration\": 5 },",
        "\t\t\t{ \"type\": \"test.probe\", \"name\": \"inner b\", \"start\": 2, \"duration\": 5 }",
        "\t\t] },",
        "\t\t{ \"type\": \"test.probe\", \"name\": \"last\", \"start\": 10, \"duration\": 10, \"priority\": 1 }",
        "\t]",
        "}",
    };
    std::string text;
    for (const char* line : lines) {
        // The end goes after every line, the last included, so the file ends with a line end.
        text += line + end;
    }
    return text;
}

// Each kind of edit the editor makes, written through the document's own calls, changes exactly
// its own lines of a hand-written demo, with LF and with CRLF line ends.
TEST(EditorDocumentSaveTest, EachEditChangesExactlyItsOwnLines)
{
    // changes holds changedLines' output for the case: "-" for a line of the original, "+" for a
    // line of the saved file.
    struct Case
    {
        const char* name;
        std::function<void(EditorDocument&, DemoPlayerSettings&)> edit;
        std::vector<std::string> changes; // with "~" for the line end
    };
    // Copies the part's params object with JSONValue's copy constructor. The case edits the copy
    // and hands it back through writePartParams. EXPECT_TRUE records a failed lookup but does not
    // stop the lambda.
    const auto params = [](EditorDocument& document, int index) {
        EditorDocument::PartEntry found;
        EXPECT_TRUE(document.findPartEntry(index, found));
        return std::unique_ptr<JSONValue>(new JSONValue(*found.entry->Child(L"params")));
    };
    const Case cases[] = {
        {"NoEdit", [](EditorDocument&, DemoPlayerSettings&) {}, {}},
        {"Number",
         [](EditorDocument& document, DemoPlayerSettings& settings) {
             // Only start changes in the expected line; duration keeps its spelling "2.0".
             DemoPartSettings& part = settings.demoParts[0]->getSettings();
             part.start = 0.25;
             document.writePartSettings(0, part);
         },
         {"-\t\t{ \"type\": \"test.probe\", \"name\": \"first\", \"start\": 0.10, \"duration\": 2.0, \"priority\": 0,~",
          "+\t\t{ \"type\": \"test.probe\", \"name\": \"first\", \"start\": 0.25, \"duration\": 2.0, \"priority\": "
          "0,~"}},
        {"ColourChannel",
         [&](EditorDocument& document, DemoPlayerSettings&) {
             std::unique_ptr<JSONValue> changed = params(document, 0);
             JSONValue* color = changed->Child(L"tintColor");
             // TakeChild removes entry 0 and hands it to the caller, who deletes it. The new value
             // then goes in at the same index, so the other channels keep their places.
             delete color->TakeChild(0);
             color->InsertChild(0, new JSONValue(0.2));
             document.writePartParams(0, *changed);
         },
         {"-\t\t  \"params\": { \"tintColor\": [0.05, 0.05, 0.1, 1], \"label\": \"caf\\u00e9\" } },~",
          "+\t\t  \"params\": { \"tintColor\": [0.2, 0.05, 0.1, 1], \"label\": \"caf\\u00e9\" } },~"}},
        {"String",
         [](EditorDocument& document, DemoPlayerSettings& settings) {
             // Index 3 is "last": the group's members count as parts (first 0, inner a 1, inner b
             // 2) and the group itself does not.
             DemoPartSettings& part = settings.demoParts[3]->getSettings();
             // The new name is written as raw UTF-8, while the escaped text elsewhere on the line
             // stays as authored.
             part.name = UString("\xc3\xa9" "nd");
             document.writePartSettings(3, part);
         },
         {"-\t\t{ \"type\": \"test.probe\", \"name\": \"last\", \"start\": 10, \"duration\": 10, \"priority\": 1 }~",
          "+\t\t{ \"type\": \"test.probe\", \"name\": \"\xc3\xa9" "nd\", \"start\": 10, \"duration\": 10, \"priority\": 1 "
          "}~"}},
        {"AddMember",
         [](EditorDocument& document, DemoPlayerSettings& settings) {
             // loop is absent from the file, so the general object gains the member at its end, on
             // the same line.
             settings.general.loop = true;
             document.writeBlocks();
         },
         {"-\t\"general\": { \"name\": \"Authored \\u00e9t\\u00e9 \xe2\x80\x94 \xc3\xbcn\xc3\xaf" "code\", \"duration\": "
          "60, \"targetFps\": 50 },~",
          "+\t\"general\": { \"name\": \"Authored \\u00e9t\\u00e9 \xe2\x80\x94 \xc3\xbcn\xc3\xaf" "code\", \"duration\": "
          "60, \"targetFps\": 50, \"loop\": true },~"}},
        {"RemoveMember",
         [&](EditorDocument& document, DemoPlayerSettings&) {
             std::unique_ptr<JSONValue> changed = params(document, 0);
             // The expected line loses the member together with the comma and space before it.
             changed->RemoveChild(L"label");
             document.writePartParams(0, *changed);
         },
         {"-\t\t  \"params\": { \"tintColor\": [0.05, 0.05, 0.1, 1], \"label\": \"caf\\u00e9\" } },~",
          "+\t\t  \"params\": { \"tintColor\": [0.05, 0.05, 0.1, 1] } },~"}},
        {"AddPart",
         [](EditorDocument& document, DemoPlayerSettings&) {
             // The expected lines add a comma to the old last entry. The new entry follows with
             // its keys in name, start, type order.
             document.appendPartEntry(JSON::Parse(L"{\"type\": \"test.probe\", \"name\": \"new\", \"start\": 1}"));
         },
         {"-\t\t{ \"type\": \"test.probe\", \"name\": \"last\", \"start\": 10, \"duration\": 10, \"priority\": 1 }~",
          "+\t\t{ \"type\": \"test.probe\", \"name\": \"last\", \"start\": 10, \"duration\": 10, \"priority\": 1 },~",
          "+\t\t{ \"name\": \"new\", \"start\": 1, \"type\": \"test.probe\" }~"}},
        {"RemovePart",
         [](EditorDocument& document, DemoPlayerSettings&) { document.removePartEntry(3); },
         {"-\t\t] },~",
          "-\t\t{ \"type\": \"test.probe\", \"name\": \"last\", \"start\": 10, \"duration\": 10, \"priority\": 1 }~",
          "+\t\t] }~"}},
        {"RemoveGroupMember",
         [](EditorDocument& document, DemoPlayerSettings&) { document.removePartEntry(1); },
         {"-\t\t\t{ \"type\": \"test.probe\", \"name\": \"inner a\", \"start\": 1, \"duration\": 5 },~"}},
        {"CutAndPastePart",
         [](EditorDocument& document, DemoPlayerSettings&) {
             // copyPartEntry returns an owned copy, so the entry can be removed and then appended
             // with a new start. Its other members keep their spelling ("2.0", "0.05"). The
             // trailing comma moves from its old line to "last".
             std::unique_ptr<JSONValue> cut = document.copyPartEntry(0);
             document.removePartEntry(0);
             cut->SetChild(L"start", new JSONValue(12.5));
             document.appendPartEntry(cut.release());
         },
         {"-\t\t{ \"type\": \"test.probe\", \"name\": \"first\", \"start\": 0.10, \"duration\": 2.0, \"priority\": 0,~",
          "-\t\t  \"params\": { \"tintColor\": [0.05, 0.05, 0.1, 1], \"label\": \"caf\\u00e9\" } },~",
          "-\t\t{ \"type\": \"test.probe\", \"name\": \"last\", \"start\": 10, \"duration\": 10, \"priority\": 1 }~",
          "+\t\t{ \"type\": \"test.probe\", \"name\": \"last\", \"start\": 10, \"duration\": 10, \"priority\": 1 },~",
          "+\t\t{ \"type\": \"test.probe\", \"name\": \"first\", \"start\": 12.5, \"duration\": 2.0, \"priority\": 0,~",
          "+\t\t  \"params\": { \"tintColor\": [0.05, 0.05, 0.1, 1], \"label\": \"caf\\u00e9\" } }~"}},
    };
    HalixTest::TempFolder folder;
    // Every case runs once with LF and once with CRLF. The file is written again before each case,
    // so edits never pile up.
    for (const std::string end : {"\n", "\r\n"}) {
        const std::string original = authoredDemo(end);
        for (const Case& c : cases) {
            const std::string label = std::string(c.name) + (end == "\n" ? " (LF)" : " (CRLF)");
            HalixTest::writeBytes(folder.path("authored.json"), original);
            DemoPlayerSettings settings;
            // createFromFile is given the path relative to the base path.
            settings.createFromFile(HalixTest::relativeToBasePath(folder.path("authored.json")).c_str());
            EditorDocument document(settings);
            c.edit(document, settings);
            document.saveToFile(folder.path("saved.json").c_str());
            std::vector<std::string> expected;
            for (std::string line : c.changes) {
                // Puts the real line end in place of the final "~", so every change string must
                // end with "~".
                expected.push_back(line.replace(line.size() - 1, 1, end));
            }
            const std::string saved = HalixTest::readBytes(folder.path("saved.json"));
            // NoEdit expects no changed lines, so saving an unedited document must give back the
            // authored bytes.
            EXPECT_EQ(expected, HalixTest::changedLines(original, saved)) << label;
        }
    }
}

// The part index counts parts, while the paths in the checks follow the JSON entries.
TEST_F(EditorDocumentTest, PartEditsLandInTheirEntryRelativeToTheEnclosingGroups)
{
    EditorDocument document(settings);
    JSONValue* root = document.getRoot();
    // "inner" sits in a group starting at 20 with priority 2.
    DemoPartSettings& inner = part(1);
    ASSERT_EQ(UString("inner"), inner.name);
    // The group starts at 20 with priority 2. The absolute start 26 is stored as 6 in the group's
    // entry, and priority 3 is stored as 1.
    inner.start = 26.0;
    inner.priority = 3;
    inner.name = "moved";
    EXPECT_TRUE(document.writePartSettings(1, inner));
    EXPECT_EQ("6", text(at(root, "demoparts.1.demoparts.0.start")));
    EXPECT_EQ("1", text(at(root, "demoparts.1.demoparts.0.priority")));
    EXPECT_EQ("\"moved\"", text(at(root, "demoparts.1.demoparts.0.name")));
    // "comment", which the settings do not carry, stays in the entry, and the group's own start
    // stays 20.
    EXPECT_EQ("\"kept as written\"", text(at(root, "demoparts.1.demoparts.0.comment")));
    EXPECT_EQ("20", text(at(root, "demoparts.1.start")));
    // Unchanged settings write nothing.
    EXPECT_FALSE(document.writePartSettings(1, inner));

    // The copy of an entry is a top-level entry; the removal leaves the group.
    const std::unique_ptr<JSONValue> copy = document.copyPartEntry(1);
    // The copy carries the absolute values, 26 and 3, with the group's offsets added back, so it
    // can stand at the top level.
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ("26", text(copy->Child(L"start")));
    EXPECT_EQ("3", text(copy->Child(L"priority")));
    // The group held only this part: it goes with it.
    EXPECT_TRUE(document.removePartEntry(1));
    EXPECT_EQ("\"tuned\"", text(at(root, "demoparts.1.name")));
    // The 2 returned matches demoparts.2, where the copy lands. It is given its own new copy, so
    // copy stays owned here.
    EXPECT_EQ(2, document.appendPartEntry(new JSONValue(*copy)));
    EXPECT_EQ("\"moved\"", text(at(root, "demoparts.2.name")));
    // An index with no part behind it removes nothing and returns false.
    EXPECT_FALSE(document.removePartEntry(5));
}

TEST_F(EditorDocumentTest, BlocksWriteOnlyWhatChangedAndReadBackWithoutLosingOverrides)
{
    // A value set on the running demo only (as the command line does) before the editor starts.
    settings.debug.playbackRange = Ranged(3.0, 7.0);
    // The document is built after the override, so both see the range 3 to 7.
    EditorDocument document(settings);
    JSONValue* root = document.getRoot();
    // The tree before any edit, kept for restore.
    const std::unique_ptr<JSONValue> before = document.snapshot();

    settings.general.name = "Renamed";
    settings.general.loop = true;
    // writeBlocks returns true because it changed the tree. The same call with nothing new returns
    // false.
    EXPECT_TRUE(document.writeBlocks());
    EXPECT_EQ("\"Renamed\"", text(at(root, "general.name")));
    EXPECT_EQ("true", text(at(root, "general.loop")));
    EXPECT_EQ("60", text(at(root, "general.duration")));
    // The override is not written into the debug block, and no paths block appears.
    EXPECT_EQ(nullptr, at(root, "debug.playbackRange"));
    EXPECT_EQ(nullptr, at(root, "paths"));
    EXPECT_FALSE(document.writeBlocks());

    // Back to the earlier tree: the edited members return, the override stays.
    const std::unique_ptr<JSONValue> edited = document.snapshot();
    // Restores the earlier tree, then reads back the blocks against the edited tree. name and loop
    // return to the file's values, while playbackRange, absent from both trees, keeps 3.0.
    document.restore(*before);
    document.readBlocksChangedSince(*edited);
    EXPECT_EQ(UString("Editor fixture"), settings.general.name);
    EXPECT_FALSE(settings.general.loop);
    EXPECT_DOUBLE_EQ(3.0, settings.debug.playbackRange.first);
    // The restored tree stringifies exactly like the first snapshot.
    EXPECT_EQ(text(before.get()), text(document.getRoot()));
}

} // namespace
