#pragma once

#include <Halix/System/JSONValue.h>
#include <Halix/System/JsonSourceText.h>
#include <Halix/System/UString.h>
#include <Halix/Tavorin/TavorinExport.h>

#include <memory>
#include <string>
#include <vector>

namespace Halix {

class DemoPartSettings;
class DemoPlayerSettings;

// The demo file as the editor overlay changes it: the very JSON tree the demo was loaded from
// (DemoPlayerSettings::json), edited in place, so that saving it keeps every member the editor did
// not touch (groups, cameras, scenes, post-processing, members nobody reads). The editor's changes
// of the loaded demo reach the tree through the write calls here; the read calls bring the loaded
// demo's settings blocks in line with the tree after an undo or redo replaced it.
//
// A part is found by its index: its place among the leaf entries of the "demoparts" tree, depth
// first, groups ("halix.group") not counted, which is its place in DemoPlayerSettings::demoParts.
class HALIX_TAVORIN_API EditorDocument
{
public:
    // One leaf entry of the part tree.
    struct PartEntry
    {
        // The "demoparts" array holding the entry, and its index there.
        JSONValue* list = nullptr;
        std::size_t index = 0;
        JSONValue* entry = nullptr;
        // What the enclosing groups add to the entry's own "start" and "priority".
        double startOffset = 0.0;
        int priorityOffset = 0;
    };

    explicit EditorDocument(DemoPlayerSettings& settings);

    // Takes the loaded demo's settings blocks as the state the document holds (after a load, and
    // when the editor starts), and the demo file's text as it is on disk when it reads as the loaded
    // tree (the text Save splices its changes into).
    void reset();
    // The root of the loaded tree; null when no demo is loaded.
    JSONValue* getRoot() const;
    // True when the demo's tree is another one than at the last reset (loaded anew).
    bool wasReplaced() const;
    // Every leaf entry of `root`'s part tree in jsonOrder.
    static std::vector<PartEntry> collectPartEntries(JSONValue* root);
    // False when there is no such entry.
    bool findPartEntry(int index, PartEntry& found) const;

    // Writes name, type, start, duration and priority of the entry at `index` where the settings
    // differ from what the entry reads as (start and priority less the group offsets); a member
    // the entry lacks is written only when the settings differ from its default. True when the
    // entry changed.
    bool writePartSettings(int index, const DemoPartSettings& settings);
    // Replaces the entry's "params".
    bool writePartParams(int index, const JSONValue& params);
    // Writes the members of the "general", "paths", "setupDialog" and "debug" blocks that changed
    // in the loaded demo since reset or the last call. True when one did.
    bool writeBlocks();
    // Brings the loaded demo's settings blocks in line with the document after it was replaced:
    // the members that differ between `before` and the document now take the document's value
    // (or the block's default where the document has none); the others keep their loaded values.
    void readBlocksChangedSince(const JSONValue& before);

    // A copy of the entry as a top-level entry (start and priority with the group offsets); null
    // when there is no such entry.
    std::unique_ptr<JSONValue> copyPartEntry(int index) const;
    // A group left without parts goes too (a group needs at least one).
    bool removePartEntry(int index);
    // Appends the entry (adopted) to the top-level "demoparts" list; returns its index.
    int appendPartEntry(JSONValue* entry);

    // A deep copy of the whole tree.
    std::unique_ptr<JSONValue> snapshot() const;
    // Replaces the tree's content by a copy of `document`; the root node stays the same.
    void restore(const JSONValue& document);

    // Writes the tree through the atomic file replacement (JsonHelper::saveTextToFile): the demo
    // file's text with the changes spliced in (JsonSourceText), so that a save without changes
    // writes the same bytes; without that text, the tree indented anew. The written text becomes
    // the text later saves splice into; the texts before it (the one loaded and the last few
    // saved) give a value the tree holds again after an undo past a save the spelling it had
    // there. An IoErrorException passes through.
    void saveToFile(const UString& fileName);
    // The text the next save splices into; empty when there is none.
    const JsonSourceText& getSource() const;
    // True when `fileName` is the file the document was read from or last saved to and it holds
    // other bytes now (changed from outside).
    bool changedOnDisk(const UString& fileName) const;
    // Takes the bytes of `fileName` now as the ones the document knows there.
    void acceptDiskVersion(const UString& fileName);

    // Same kind and content (compared through the compact text).
    static bool equal(const JSONValue* a, const JSONValue* b);

private:
    DemoPlayerSettings* settings;
    // The blocks as they were last written or read, in the order of the block table.
    std::unique_ptr<JSONValue> baselines[4];
    JsonSourceText source;
    // Earlier texts of the file, the oldest first; forgotten when another file is loaded.
    static constexpr std::size_t maxEarlierTexts = 8;
    std::vector<JsonSourceText> earlier;
    // The file read or written last, and its bytes then.
    UString diskFile;
    std::string diskText;
    const JSONValue* resetRoot = nullptr;
};

} // namespace Halix
