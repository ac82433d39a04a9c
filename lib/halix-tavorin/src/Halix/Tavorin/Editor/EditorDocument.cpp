/*
 * Holds the editor's changes to a loaded demo in the player's JSON tree and keeps that tree and
 * the player's four settings blocks in step. Parts are addressed by one flat index over the nested
 * `demoparts` arrays. Group start and priority offsets are added when an entry is read and
 * subtracted when it is written. Each block is compared with a baseline taken at reset and renewed
 * after every block write or read, so only members that changed cross between tree and settings.
 * The disk text and a `JsonSourceText` of it are kept so that a save can render the tree into the
 * loaded text's layout, and so that outside changes to the file can be detected.
 */
#include <Halix/Tavorin/Editor/EditorDocument.h>

#include <Halix/System/Exceptions.h>
#include <Halix/System/FileReader.h>
#include <Halix/System/JsonHelper.h>
#include <Halix/System/JsonPath.h>
#include <Halix/Tavorin/Player/DemoPlayerSettings.h>
#include <Halix/Tavorin/Settings/DemoPartSettings.h>

#include <functional>
#include <set>
#include <string>
#include <utility>

namespace Halix {

namespace {

// An entry whose "type" equals this is a group: its own `demoparts` list is walked, and the group
// itself never gets a part index.
const wchar_t* const groupType = L"halix.group";

// The settings blocks the editor changes: their member name, and how the loaded demo's block is
// written and read.
struct Block
{
    // Member name of the block directly under the document root.
    const wchar_t* key;
    // Exports the player's current block as a newly allocated value; every caller here wraps it in
    // a `unique_ptr`.
    std::function<JSONValue*(const DemoPlayerSettings&)> write;
    // Exports a default-constructed block; it supplies values for members that an edit removed
    // from the tree.
    std::function<JSONValue*()> writeDefault;
    // Imports the block from the given path into the player's settings.
    std::function<void(DemoPlayerSettings&, const JsonPath&)> read;
};

// Built once, on the first call. The order of the rows is the order of the `baselines` slots.
const Block (&blocks())[4]
{
    static const Block table[4] = {
        {L"general", [](const DemoPlayerSettings& s) { return s.general.exportJson(); },
         [] { return TavorinDemoGeneralSettings().exportJson(); },
         [](DemoPlayerSettings& s, const JsonPath& path) { s.general.importJson(path); }},
        {L"paths", [](const DemoPlayerSettings& s) { return s.paths.exportJson(); },
         [] { return DemoPaths().exportJson(); },
         [](DemoPlayerSettings& s, const JsonPath& path) { s.paths.importJson(path, s.json.fileName); }},
        {L"setupDialog", [](const DemoPlayerSettings& s) { return s.setupDialog.exportJson(); },
         [] { return TavorinSetupDialogSettings().exportJson(); },
         [](DemoPlayerSettings& s, const JsonPath& path) { s.setupDialog.importJson(path); }},
        {L"debug", [](const DemoPlayerSettings& s) { return s.debug.exportJson(); },
         [] { return DemoPlayerDebugSettings().exportJson(); },
         [](DemoPlayerSettings& s, const JsonPath& path) { s.debug.importJson(path); }},
    };
    return table;
}

// Depth-first and in document order, so a part's index is its position in this flattening. Groups
// recurse with their start and priority added to the offsets. For example, a part inside a group
// with start 10 and priority 2 gets startOffset 10 and priorityOffset 2. Non-object entries and
// holders without a `demoparts` array add nothing.
void collect(JSONValue* holder, double startOffset, int priorityOffset, std::vector<EditorDocument::PartEntry>& entries)
{
    JSONValue* list = holder != nullptr ? holder->Child(L"demoparts") : nullptr;
    if (list == nullptr || !list->IsArray()) {
        return;
    }
    for (std::size_t i = 0; i < list->CountChildren(); ++i) {
        JSONValue* entry = list->Child(i);
        if (entry == nullptr || !entry->IsObject()) {
            continue;
        }
        const JsonPath path(entry, "", "");
        // A missing "type" reads as "", so such an entry counts as a part.
        if (path.readString("type", false, "") == UString(std::wstring(groupType))) {
            collect(entry, startOffset + path.readNumberd("start", false, 0.0),
                    priorityOffset + path.readNumberi("priority", false, 0), entries);
        } else {
            // The holding list and the position are kept so that the entry can be taken out of its
            // own array. They stay valid only until the tree is next changed.
            entries.push_back({list, i, entry, startOffset, priorityOffset});
        }
    }
}

// Removes the groups whose part list is empty, innermost first (the loader refuses an empty list).
void pruneEmptyGroups(JSONValue* holder)
{
    JSONValue* list = holder != nullptr ? holder->Child(L"demoparts") : nullptr;
    if (list == nullptr || !list->IsArray()) {
        return;
    }
    // Walks backwards, so taking out entry i never shifts the entries still to be visited. `i-- >
    // 0` also ends at once on an empty list.
    for (std::size_t i = list->CountChildren(); i-- > 0;) {
        JSONValue* entry = list->Child(i);
        if (entry == nullptr || !entry->IsObject() ||
            !(JsonPath(entry, "", "").readString("type", false, "") == UString(std::wstring(groupType)))) {
            continue;
        }
        // Inner groups are pruned first. A group that held only an empty group is therefore itself
        // empty by the check below, and goes too.
        pruneEmptyGroups(entry);
        const JSONValue* inner = entry->Child(L"demoparts");
        // Only an empty array counts. A group with no `demoparts` member, or with one that is not
        // an array, is kept.
        if (inner != nullptr && inner->IsArray() && inner->CountChildren() == 0) {
            delete list->TakeChild(i);
        }
    }
}

// The member of `object`, or null.
JSONValue* member(JSONValue* object, const std::wstring& key)
{
    return object != nullptr && object->IsObject() ? object->Child(key.c_str()) : nullptr;
}

} // namespace

// Only a pointer is stored, so the settings must outlive this document. `reset` takes the first
// baselines.
EditorDocument::EditorDocument(DemoPlayerSettings& settings)
    : settings(&settings)
{
    reset();
}

// Renews all four baselines from the settings and records the current root pointer. It then
// re-reads the demo file as the known disk text.
void EditorDocument::reset()
{
    for (int i = 0; i < 4; ++i) {
        baselines[i].reset(blocks()[i].write(*settings));
    }
    const JSONValue* root = getRoot();
    resetRoot = root;
    std::string reason;
    // Saved earlier texts belong to one file, so they are dropped only when the file name changes.
    if (!(diskFile == settings->json.fileName)) {
        earlier.clear();
    }
    diskFile = settings->json.fileName;
    diskText.clear();
    // On a null root or an unreadable file, no source text is kept and diskText stays empty.
    if (root == nullptr || !FileReader::read(diskFile, diskText, reason, FileReader::maxTextFileSize)) {
        source.clear();
        return;
    }
    // Text that does not read as the tree (a reload of it failed) leaves the earlier text.
    JsonSourceText read;
    if (read.assign(diskText) && read.matches(*root)) {
        source = std::move(read);
    } else if (!source.isEmpty() && !source.matches(*root)) {
        source.clear();
    }
}

JSONValue* EditorDocument::getRoot() const
{
    return settings->json.value;
}

// True after the settings' tree object itself was swapped for another (a reload), as opposed to
// being edited in place.
bool EditorDocument::wasReplaced() const
{
    return getRoot() != resetRoot;
}

std::vector<EditorDocument::PartEntry> EditorDocument::collectPartEntries(JSONValue* root)
{
    std::vector<PartEntry> entries;
    collect(root, 0.0, 0, entries);
    return entries;
}

// Rebuilds the whole flattening on every call. A negative or too-large index returns false and
// leaves `found` untouched.
bool EditorDocument::findPartEntry(int index, PartEntry& found) const
{
    const std::vector<PartEntry> entries = collectPartEntries(getRoot());
    if (index < 0 || static_cast<std::size_t>(index) >= entries.size()) {
        return false;
    }
    found = entries[static_cast<std::size_t>(index)];
    return true;
}

// Writes only the fields that differ from the entry as stored, and returns whether any were
// written. Start and priority are stored relative to the enclosing groups. For example, a new
// start of 25 in a group at 10 is written as 15. The parameter shadows the member `settings`.
bool EditorDocument::writePartSettings(int index, const DemoPartSettings& settings)
{
    PartEntry found;
    if (!findPartEntry(index, found)) {
        return false;
    }
    // Read with the same offsets that the writes below subtract, so both sides are compared as
    // absolute values.
    const DemoPartSettings stored(JsonPath(found.entry, "", ""), index, found.startOffset, found.priorityOffset);
    bool changed = false;
    if (!(stored.name == settings.name)) {
        found.entry->SetChild(L"name", JsonPath::writeString(settings.name));
        changed = true;
    }
    if (!(stored.type == settings.type)) {
        found.entry->SetChild(L"type", JsonPath::writeString(settings.type));
        changed = true;
    }
    if (stored.start != settings.start) {
        found.entry->SetChild(L"start", JsonPath::writeNumberd(settings.start - found.startOffset));
        changed = true;
    }
    if (stored.duration != settings.duration) {
        found.entry->SetChild(L"duration", JsonPath::writeNumberd(settings.duration));
        changed = true;
    }
    if (stored.priority != settings.priority) {
        found.entry->SetChild(L"priority", JsonPath::writeInt(settings.priority - found.priorityOffset));
        changed = true;
    }
    return changed;
}

// Replaces "params" with a copy whatever it held before. Returns true for any valid index, even
// when nothing changed.
bool EditorDocument::writePartParams(int index, const JSONValue& params)
{
    PartEntry found;
    if (!findPartEntry(index, found)) {
        return false;
    }
    found.entry->SetChild(L"params", new JSONValue(params));
    return true;
}

// For each block, copies into the tree each top-level member whose exported value differs from the
// baseline's. It creates the block object first if it is missing or not an object. Members that
// exist only in the baseline are not touched. Returns false, changing nothing, when the root is
// not an object.
bool EditorDocument::writeBlocks()
{
    JSONValue* root = getRoot();
    if (root == nullptr || !root->IsObject()) {
        return false;
    }
    bool changed = false;
    for (int i = 0; i < 4; ++i) {
        const Block& block = blocks()[i];
        std::unique_ptr<JSONValue> now(block.write(*settings));
        for (const auto& item : now->AsObject()) {
            // A member missing from the baseline never equals a present one, so it is written.
            if (equal(member(baselines[i].get(), item.first), item.second)) {
                continue;
            }
            if (!root->HasChild(block.key) || !root->Child(block.key)->IsObject()) {
                root->SetChild(block.key, new JSONValue(JSONObject()));
            }
            root->Child(block.key)->SetChild(item.first, new JSONValue(*item.second));
            changed = true;
        }
        // The export becomes the new baseline, so a later call writes only what changed after this
        // one.
        baselines[i] = std::move(now);
    }
    return changed;
}

// For each block whose member in the tree differs from `before`, overlays the changed keys onto
// the player's current export and imports the result. Keys that changed in the player but not in
// the tree keep the player's values.
void EditorDocument::readBlocksChangedSince(const JSONValue& before)
{
    JSONValue* root = getRoot();
    for (int i = 0; i < 4; ++i) {
        const Block& block = blocks()[i];
        JSONValue* old = member(const_cast<JSONValue*>(&before), block.key);
        JSONValue* now = member(root, block.key);
        if (equal(old, now)) {
            continue;
        }
        // The union of both sides' keys, so members that were added and members that were removed
        // are both seen.
        std::set<std::wstring> keys;
        for (JSONValue* side : {old, now}) {
            if (side != nullptr && side->IsObject()) {
                for (const auto& item : side->AsObject()) {
                    keys.insert(item.first);
                }
            }
        }
        std::unique_ptr<JSONValue> loaded(block.write(*settings));
        std::unique_ptr<JSONValue> defaults(block.writeDefault());
        for (const std::wstring& key : keys) {
            JSONValue* value = member(now, key);
            if (equal(member(old, key), value)) {
                continue;
            }
            // A member removed from the tree falls back to the default block's value. If the
            // defaults lack it too, it is removed from the export.
            if (value == nullptr) {
                value = member(defaults.get(), key);
            }
            if (value != nullptr) {
                loaded->SetChild(key, new JSONValue(*value));
            } else {
                loaded->RemoveChild(key);
            }
        }
        block.read(*settings, JsonPath(loaded.get(), UString("root.") + UString(std::wstring(block.key)),
                                       settings->json.fileName));
        // Re-baselining keeps a following `writeBlocks` from writing back what was just read.
        baselines[i].reset(block.write(*settings));
    }
}

// Returns a standalone copy with the group offsets folded into start and priority. For example,
// start 5 inside a group at 10 becomes 15. A field is rewritten only when its offset is non-zero.
std::unique_ptr<JSONValue> EditorDocument::copyPartEntry(int index) const
{
    PartEntry found;
    if (!findPartEntry(index, found)) {
        return nullptr;
    }
    std::unique_ptr<JSONValue> copy(new JSONValue(*found.entry));
    const JsonPath path(found.entry, "", "");
    if (found.startOffset != 0.0) {
        copy->SetChild(L"start", JsonPath::writeNumberd(path.readNumberd("start", false, 0.0) + found.startOffset));
    }
    if (found.priorityOffset != 0) {
        copy->SetChild(L"priority", JsonPath::writeInt(path.readInt("priority", false, 0) + found.priorityOffset));
    }
    return copy;
}

// Takes the entry out of whichever list holds it, possibly a group's. Groups left empty are then
// pruned. Later parts move down one index.
bool EditorDocument::removePartEntry(int index)
{
    PartEntry found;
    if (!findPartEntry(index, found)) {
        return false;
    }
    delete found.list->TakeChild(found.index);
    pruneEmptyGroups(getRoot());
    return true;
}

// Owns `entry` from the start, so it is freed on the early return.
int EditorDocument::appendPartEntry(JSONValue* entry)
{
    std::unique_ptr<JSONValue> owned(entry);
    JSONValue* root = getRoot();
    if (root == nullptr || !root->IsObject()) {
        return -1;
    }
    JSONValue* list = root->Child(L"demoparts");
    if (list == nullptr || !list->IsArray()) {
        // A `demoparts` member that is not an array is replaced by an empty array.
        root->SetChild(L"demoparts", new JSONValue(JSONArray()));
        list = root->Child(L"demoparts");
    }
    list->InsertChild(list->CountChildren(), owned.release());
    // The appended entry is the last item of the top-level list, so it is flattened last. The
    // result is its index when it is a part object.
    return static_cast<int>(collectPartEntries(root).size()) - 1;
}

std::unique_ptr<JSONValue> EditorDocument::snapshot() const
{
    JSONValue* root = getRoot();
    // A null root yields a default-constructed value rather than null.
    return std::unique_ptr<JSONValue>(root != nullptr ? new JSONValue(*root) : new JSONValue());
}

// Swaps in a copy, so the root object stays the same one and `wasReplaced` is not triggered.
// Pointers found before the swap into the old content no longer apply. A null root makes this do
// nothing.
void EditorDocument::restore(const JSONValue& document)
{
    JSONValue* root = getRoot();
    if (root != nullptr) {
        JSONValue copy(document);
        root->Swap(copy);
    }
}

void EditorDocument::saveToFile(const UString& fileName)
{
    const JSONValue* root = getRoot();
    HALIX_ASSERT("halix-tavorin", root != nullptr);
    std::vector<const JsonSourceText*> texts;
    // Earlier texts are passed newest first.
    for (auto text = earlier.rbegin(); text != earlier.rend(); ++text) {
        texts.push_back(&*text);
    }
    // Without a source text, the tree is formatted with two-space indents and a final newline.
    const std::string text =
        !source.isEmpty() ? source.render(*root, texts) : JsonSourceText::format(*root, "", "  ", "\n") + "\n";
    JsonHelper::saveTextToFile(fileName, text);
    if (!source.isEmpty()) {
        // The text as loaded stays first; of the saves after it, the latest few.
        if (earlier.size() >= maxEarlierTexts) {
            // Index 0, the text as loaded, is kept; the oldest save after it is dropped.
            earlier.erase(earlier.begin() + 1);
        }
        earlier.push_back(std::move(source));
    }
    // The saved text becomes the source, and the disk copy is updated. `changedOnDisk` therefore
    // does not report this editor's own save.
    source = JsonSourceText();
    source.assign(text);
    diskFile = fileName;
    diskText = text;
}

const JsonSourceText& EditorDocument::getSource() const
{
    return source;
}

// False for any other file name, and for a file that cannot be read. True only when the same file
// now holds different bytes.
bool EditorDocument::changedOnDisk(const UString& fileName) const
{
    std::string bytes;
    std::string reason;
    return fileName == diskFile && FileReader::read(fileName, bytes, reason, FileReader::maxTextFileSize) &&
           bytes != diskText;
}

// Makes the file's current bytes the comparison point for `changedOnDisk`. On a failed read,
// diskFile stays as it was.
void EditorDocument::acceptDiskVersion(const UString& fileName)
{
    std::string reason;
    if (FileReader::read(fileName, diskText, reason, FileReader::maxTextFileSize)) {
        diskFile = fileName;
    }
}

// Two nulls are equal and one null differs. Otherwise the compact serialized texts are compared.
bool EditorDocument::equal(const JSONValue* a, const JSONValue* b)
{
    if (a == nullptr || b == nullptr) {
        return a == b;
    }
    return a->Stringify(false) == b->Stringify(false);
}

} // namespace Halix
