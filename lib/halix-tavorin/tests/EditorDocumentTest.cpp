// The editor's document: the loaded tree changed in place, saved without losing what the editor
// does not touch, and the settings blocks kept in line with it.

#include <Halix/Tavorin/EditorDocument.h>

#include <Halix/System/JsonHelper.h>
#include <Halix/System/JsonPath.h>
#include <Halix/Tavorin/DemoPart.h>
#include <Halix/Tavorin/DemoPartSettings.h>
#include <Halix/Tavorin/DemoPlayerSettings.h>

#include "support/DemoFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace Halix;
using HalixTest::demoFile;

namespace {

std::string text(const JSONValue* value)
{
    return value != nullptr ? UString(value->Stringify(false)).c_str() : "(none)";
}

// The member at a dotted path of object keys and array indexes ("demoparts.1.demoparts.0.start").
const JSONValue* at(JSONValue* root, const std::string& path)
{
    JSONValue* value = root;
    size_t begin = 0;
    while (value != nullptr && begin <= path.size()) {
        const size_t end = std::min(path.find('.', begin), path.size());
        const std::string key = path.substr(begin, end - begin);
        value = value->IsArray() ? value->Child(static_cast<size_t>(std::stoul(key)))
                                 : value->Child(UString(key.c_str()).toUtf8Wstring().c_str());
        begin = end + 1;
    }
    return value;
}

class EditorDocumentTest : public ::testing::Test
{
protected:
    DemoPlayerSettings settings;

    void SetUp() override { settings.createFromFile(demoFile("editor.json").c_str()); }

    DemoPartSettings& part(int index) { return settings.demoParts[static_cast<size_t>(index)]->getSettings(); }
};

TEST(EditorDocumentSaveTest, EveryBundledDemoSavesToTheSameTreeAndTheSameBytesTwice)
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
        const std::string original = text(settings.json.value);
        EditorDocument document(settings);
        document.saveToFile(folder.path("first.json").c_str());
        document.saveToFile(folder.path("second.json").c_str());

        EXPECT_EQ(HalixTest::readBytes(folder.path("first.json")), HalixTest::readBytes(folder.path("second.json")))
            << name;
        const JsonPath saved = JsonHelper::loadAndParse(folder.path("first.json").c_str());
        EXPECT_EQ(original, text(saved.value)) << name;
        JsonHelper::free(saved);
    }
    EXPECT_GT(demos, 0);
}

TEST_F(EditorDocumentTest, PartEditsLandInTheirEntryRelativeToTheEnclosingGroups)
{
    EditorDocument document(settings);
    JSONValue* root = document.getRoot();
    // "inner" sits in a group starting at 20 with priority 2.
    DemoPartSettings& inner = part(1);
    ASSERT_EQ(UString("inner"), inner.name);
    inner.start = 26.0;
    inner.priority = 3;
    inner.name = "moved";
    EXPECT_TRUE(document.writePartSettings(1, inner));
    EXPECT_EQ("6", text(at(root, "demoparts.1.demoparts.0.start")));
    EXPECT_EQ("1", text(at(root, "demoparts.1.demoparts.0.priority")));
    EXPECT_EQ("\"moved\"", text(at(root, "demoparts.1.demoparts.0.name")));
    EXPECT_EQ("\"kept as written\"", text(at(root, "demoparts.1.demoparts.0.comment")));
    EXPECT_EQ("20", text(at(root, "demoparts.1.start")));
    // Unchanged settings write nothing.
    EXPECT_FALSE(document.writePartSettings(1, inner));

    // The copy of an entry is a top-level entry; the removal leaves the group.
    const std::unique_ptr<JSONValue> copy = document.copyPartEntry(1);
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ("26", text(copy->Child(L"start")));
    EXPECT_EQ("3", text(copy->Child(L"priority")));
    // The group held only this part: it goes with it.
    EXPECT_TRUE(document.removePartEntry(1));
    EXPECT_EQ("\"tuned\"", text(at(root, "demoparts.1.name")));
    EXPECT_EQ(2, document.appendPartEntry(new JSONValue(*copy)));
    EXPECT_EQ("\"moved\"", text(at(root, "demoparts.2.name")));
    EXPECT_FALSE(document.removePartEntry(5));
}

TEST_F(EditorDocumentTest, BlocksWriteOnlyWhatChangedAndReadBackWithoutLosingOverrides)
{
    // A value set on the running demo only (as the command line does) before the editor starts.
    settings.debug.playbackRange = Ranged(3.0, 7.0);
    EditorDocument document(settings);
    JSONValue* root = document.getRoot();
    const std::unique_ptr<JSONValue> before = document.snapshot();

    settings.general.name = "Renamed";
    settings.general.loop = true;
    EXPECT_TRUE(document.writeBlocks());
    EXPECT_EQ("\"Renamed\"", text(at(root, "general.name")));
    EXPECT_EQ("true", text(at(root, "general.loop")));
    EXPECT_EQ("60", text(at(root, "general.duration")));
    EXPECT_EQ(nullptr, at(root, "debug.playbackRange"));
    EXPECT_EQ(nullptr, at(root, "paths"));
    EXPECT_FALSE(document.writeBlocks());

    // Back to the earlier tree: the edited members return, the override stays.
    const std::unique_ptr<JSONValue> edited = document.snapshot();
    document.restore(*before);
    document.readBlocksChangedSince(*edited);
    EXPECT_EQ(UString("Editor fixture"), settings.general.name);
    EXPECT_FALSE(settings.general.loop);
    EXPECT_DOUBLE_EQ(3.0, settings.debug.playbackRange.first);
    EXPECT_EQ(text(before.get()), text(document.getRoot()));
}

} // namespace
