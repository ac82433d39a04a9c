/*
 * Keeps the demo's JSON document and the running player in step. Each overlay edit opens one
 * change step that holds a snapshot of the document from before its first write. The frame's end
 * closes the step into the edit history, then rebuilds, recreates or updates only the parts whose
 * entries changed. Undo, redo, cut and paste all pass through the same close-and-apply path.
 * Opening, saving and dropping edits reset the document base, the history or the revision counter,
 * and the error string keeps the last build, save or open failure for display.
 */
#include <Halix/Tavorin/Editor/DemoEditor.h>

#include <Halix/System/Exceptions.h>
#include <Halix/System/File.h>
#include <Halix/System/JsonPath.h>
#include <Halix/System/Logger.h>
#include <Halix/Tavorin/Player/DemoPart.h>
#include <Halix/Tavorin/Player/DemoPlayer.h>
#include <Halix/Tavorin/Settings/DemoPartSettings.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

namespace Halix {

namespace {

// The members of a part entry that the running part's settings hold; a change of any other
// member (type, params, anything the part type reads) needs the part built anew.
const wchar_t* const settingsMembers[] = {L"name", L"start", L"duration", L"priority"};

// Compares copies of both entries with name, start, duration and priority removed. Two entries
// that differ only in "start" give false, so apply imports the new settings into the running part
// rather than building it anew.
bool differsBeyondSettings(const JSONValue& a, const JSONValue& b)
{
    // Copies, so that removing members leaves the document's own entries untouched.
    JSONValue first(a);
    JSONValue second(b);
    for (const wchar_t* key : settingsMembers) {
        first.RemoveChild(key);
        second.RemoveChild(key);
    }
    return !EditorDocument::equal(&first, &second);
}

// On a filesystem error the name comes back as given. Otherwise it is made absolute and lexically
// normal: "a/../b.json" in working folder /w becomes "/w/b.json".
UString absoluteName(const UString& fileName)
{
    std::error_code failed;
    const std::filesystem::path path = std::filesystem::absolute(fileName.c_str(), failed);
    return failed ? fileName : UString(path.lexically_normal().string().c_str());
}

} // namespace

DemoEditor::DemoEditor(DemoPlayer& player, std::unique_ptr<EditorActions> actions)
    : player(&player)
    , actions(std::move(actions))
    , document(player)
{
    // Gives the history a fresh state that is also its saved state, so a newly built editor
    // reports no unsaved changes.
    history.clear();
    // Only a demo read from a file has a name to list among the recent files.
    if (!player.sourceFileName.isEmpty()) {
        addRecent(getFileName());
    }
}

EditorDocument& DemoEditor::getDocument()
{
    return document;
}

EditHistory& DemoEditor::getHistory()
{
    return history;
}

EditorActions& DemoEditor::getActions()
{
    return *actions;
}

// [SECTION] changes

void DemoEditor::beginChange()
{
    // Only the first edit of a step takes the snapshot, so all writes made while one control is
    // dragged share one "before" and undo as one step.
    if (openStep == nullptr) {
        openStep = document.snapshot();
    }
}

void DemoEditor::partSettingsChanged(const DemoPart& part)
{
    beginChange();
    document.writePartSettings(indexOf(part), part.getSettings());
}

void DemoEditor::demoSettingsChanged()
{
    beginChange();
    document.writeBlocks();
}

void DemoEditor::setPartParams(const DemoPart& part, const JSONValue& params)
{
    beginChange();
    document.writePartParams(indexOf(part), params);
}

// The open step stays open while any ImGui item is active, so a whole slider drag or text entry
// becomes a single history step.
void DemoEditor::endFrame(IWindowOpengl& window, bool anyItemActive, DemoPart*& selection)
{
    // Live reload brought the demo to its file changed from outside (no edits were unsaved).
    if (document.wasReplaced()) {
        // Takes the replaced file as the document's new base.
        document.reset();
        // What getRevision said since the replacement.
        ++revision;
    }
    if (openStep != nullptr && !anyItemActive) {
        closeStep(window, selection);
    }
}

bool DemoEditor::isChangeOpen() const
{
    return openStep != nullptr;
}

// The open step is consumed even when nothing changed; in that case no history entry is made and
// nothing is rebuilt.
void DemoEditor::closeStep(IWindowOpengl& window, DemoPart*& selection)
{
    std::unique_ptr<JSONValue> before = std::move(openStep);
    if (EditorDocument::equal(before.get(), document.getRoot())) {
        return;
    }
    // The snapshot's object lives on inside the history after the move, so this reference stays
    // usable for apply.
    const JSONValue& earlier = *before;
    history.push(std::move(before));
    if (!apply(window, earlier, selection)) {
        // A step the demo cannot be built from is taken back at once (and may be redone); its
        // error stays on show.
        const UString failure = error;
        // Steps backward over the failed step, which pushes the current document onto the redo
        // stack.
        travel(window, selection, false);
        error = failure;
    }
}

// Works out what changed between `before` and the current document and brings the player's parts
// to match, returning false when any part could not be built.
bool DemoEditor::apply(IWindowOpengl& window, const JSONValue& before, DemoPart*& selection)
{
    ++revision;
    // The selection is carried by index, because rebuilt or recreated parts are new objects; it is
    // restored at the end, or nulled if the index no longer exists.
    const int selected = player->findDemoPart(selection);
    document.readBlocksChangedSince(before);
    // Only a positive target rate sets the step limit; 60 fps gives 1/60 s. Zero or less keeps the
    // previous limit.
    if (player->general.targetFps > 0.0) {
        player->maxStepSeconds = 1.0 / player->general.targetFps;
    }

    const std::vector<EditorDocument::PartEntry> earlier =
        EditorDocument::collectPartEntries(const_cast<JSONValue*>(&before));
    const std::vector<EditorDocument::PartEntry> now = EditorDocument::collectPartEntries(document.getRoot());
    bool built = true;
    bool moved = false;
    // A part added or removed, or a document that no longer matches the player's part count,
    // rebuilds every part.
    if (earlier.size() != now.size() || now.size() != player->demoParts.size()) {
        built = actions->rebuildParts(window, error);
    } else {
        for (std::size_t i = 0; i < now.size(); ++i) {
            const EditorDocument::PartEntry& was = earlier[i];
            const EditorDocument::PartEntry& is = now[i];
            // An entry counts as unchanged only if the offsets collected with it also match.
            if (EditorDocument::equal(was.entry, is.entry) && was.startOffset == is.startOffset &&
                was.priorityOffset == is.priorityOffset) {
                continue;
            }
            if (differsBeyondSettings(*was.entry, *is.entry)) {
                // The call comes before `&& built`, so every changed part is still recreated after
                // an earlier failure, and one failure leaves the result false.
                built = actions->recreatePart(window, static_cast<int>(i), error) && built;
            } else {
                // Only settings members changed: the running part takes them in place, and the
                // timeline lists are refreshed below.
                player->demoParts[i]->getSettings().importJson(JsonPath(is.entry, "root.demoparts", ""),
                                                               static_cast<int>(i), is.startOffset, is.priorityOffset);
                moved = true;
            }
        }
    }
    if (built) {
        error = UString();
    } else {
        LOG_ERROR("halix-tavorin", "Cannot build the edited demo part: " << error.c_str());
    }
    player->updateSubsequentPriorities();
    // Only a settings import moves parts in time, and the jump needs the audio manager.
    if (moved && player->audioManager != nullptr) {
        // The lists of parts to come, running and ended follow the new starts and priorities.
        player->gotoAbsolute(window, player->currentSeconds);
    }
    selection = selected >= 0 && static_cast<std::size_t>(selected) < player->demoParts.size()
                    ? player->demoParts[static_cast<std::size_t>(selected)]
                    : nullptr;
    return built;
}

// Returns the revision counter, one higher while a reload from outside is still waiting for the
// frame's end.
std::uint64_t DemoEditor::getRevision() const
{
    // A demo file reloaded from outside is a new revision from the moment it plays, before the
    // frame's end takes it in.
    return document.wasReplaced() ? revision + 1 : revision;
}

// [SECTION] undo

bool DemoEditor::undo(IWindowOpengl& window, DemoPart*& selection)
{
    return travel(window, selection, false);
}

bool DemoEditor::redo(IWindowOpengl& window, DemoPart*& selection)
{
    return travel(window, selection, true);
}

// Any open step is closed first, so pending edits become their own undo step before travelling. An
// empty stack returns false with the document untouched. A failed build leaves its message in
// `error` but still returns true.
bool DemoEditor::travel(IWindowOpengl& window, DemoPart*& selection, bool forward)
{
    if (openStep != nullptr) {
        closeStep(window, selection);
    }
    std::unique_ptr<JSONValue> current = document.snapshot();
    std::unique_ptr<JSONValue> target = forward ? history.redo(std::move(current)) : history.undo(std::move(current));
    if (target == nullptr) {
        return false;
    }
    // A second snapshot, because the first one was handed to the history.
    std::unique_ptr<JSONValue> before = document.snapshot();
    document.restore(*target);
    apply(window, *before, selection);
    return true;
}

// [SECTION] clipboard

bool DemoEditor::copy(const DemoPart* part)
{
    // On a null part, or an entry that cannot be copied, the clipboard keeps its earlier content.
    if (part == nullptr) {
        return false;
    }
    std::unique_ptr<JSONValue> entry = document.copyPartEntry(indexOf(*part));
    if (entry == nullptr) {
        return false;
    }
    clipboard = std::move(entry);
    return true;
}

bool DemoEditor::cut(IWindowOpengl& window, DemoPart*& selection)
{
    if (!copy(selection)) {
        return false;
    }
    // Pending edits become a step of their own, so the removal undoes separately.
    if (openStep != nullptr) {
        closeStep(window, selection);
    }
    // The index is taken after the close, because apply may have replaced the part objects and the
    // selection with them.
    const int index = indexOf(*selection);
    beginChange();
    document.removePartEntry(index);
    // The removed part must not stay selected through the apply.
    selection = nullptr;
    closeStep(window, selection);
    return true;
}

bool DemoEditor::paste(IWindowOpengl& window, DemoPart*& selection)
{
    if (clipboard == nullptr) {
        return false;
    }
    if (openStep != nullptr) {
        closeStep(window, selection);
    }
    // Built from a copy, so the clipboard can be pasted again.
    auto* entry = new JSONValue(*clipboard);
    const UString name = JsonPath(clipboard.get(), "", "").readString("name", false, "");
    entry->SetChild(L"name", JsonPath::writeString(uniquePartName(name)));
    // The pasted part starts at the current playback time.
    entry->SetChild(L"start", JsonPath::writeNumberd(player->currentSeconds));
    beginChange();
    const int order = document.appendPartEntry(entry);
    closeStep(window, selection);
    // The new entry's position picks the new selection; any other result keeps what apply set.
    if (order >= 0 && static_cast<std::size_t>(order) < player->demoParts.size()) {
        selection = player->demoParts[static_cast<std::size_t>(order)];
    }
    return true;
}

bool DemoEditor::hasClipboard() const
{
    return clipboard != nullptr;
}

// Appends " 2", " 3" and so on until no part uses the name: with "Intro" and "Intro 2" taken, the
// result is "Intro 3".
UString DemoEditor::uniquePartName(const UString& name) const
{
    const auto taken = [this](const UString& candidate) {
        return std::any_of(player->demoParts.begin(), player->demoParts.end(),
                           [&candidate](const DemoPart* part) { return part->getSettings().name == candidate; });
    };
    if (!taken(name)) {
        return name;
    }
    for (int number = 2;; ++number) {
        const UString candidate = name + " " + UString(std::to_string(number).c_str());
        if (!taken(candidate)) {
            return candidate;
        }
    }
}

// [SECTION] files

UString DemoEditor::getFileName() const
{
    const UString& name = player->sourceFileName;
    // A name starting with "/" is used as it stands; any other name is taken relative to the base
    // path.
    return name.beginsWith("/") ? name : File::getBasePath() + name;
}

bool DemoEditor::save()
{
    const UString fileName = getFileName();
    saveProblem = SaveProblem::None;
    // The check comes before writing, so an outside change is never overwritten silently.
    if (document.changedOnDisk(fileName)) {
        saveProblem = SaveProblem::ChangedOnDisk;
        error = fileName + " changed on disk";
        return false;
    }
    try {
        document.saveToFile(fileName);
    } catch (const IoErrorException& e) {
        const std::string message = e.getMessage();
        // A read-only file is told apart only by the exception's message text.
        saveProblem =
            message.find("the file is read-only") != std::string::npos ? SaveProblem::ReadOnly : SaveProblem::Failed;
        error = UString(message.c_str()) + " (" + fileName + ")";
        LOG_ERROR("halix-tavorin", message << " (" << fileName.c_str() << ")");
        return false;
    }
    actions->noteOwnWrite(fileName);
    // The current state becomes the saved state, so isModified is false until the next step or
    // travel.
    history.markSaved();
    addRecent(fileName);
    error = UString();
    LOG_INFO("halix-tavorin", "Saved demo to \"" << fileName.c_str() << "\".");
    return true;
}

DemoEditor::SaveProblem DemoEditor::getSaveProblem() const
{
    return saveProblem;
}

void DemoEditor::keepMine()
{
    // Makes the file as it is now on disk the base, so the next save no longer reports
    // ChangedOnDisk; other save problems stay.
    document.acceptDiskVersion(getFileName());
    if (saveProblem == SaveProblem::ChangedOnDisk) {
        saveProblem = SaveProblem::None;
        error = UString();
    }
}

void DemoEditor::dropEdits()
{
    // The open step is dropped without entering the history.
    openStep.reset();
    ++revision;
    document.reset();
    history.clear();
    error = UString();
}

bool DemoEditor::saveAs(const UString& fileName)
{
    const UString previous = player->sourceFileName;
    // Switched before saving because save writes to getFileName; on failure the previous name
    // comes back.
    player->sourceFileName = absoluteName(fileName);
    if (!save()) {
        player->sourceFileName = previous;
        return false;
    }
    return true;
}

bool DemoEditor::open(IWindowOpengl& window, const UString& fileName, DemoPart*& selection)
{
    const UString name = absoluteName(fileName);
    // A step that is still open belongs to the demo being left, so it is dropped.
    openStep.reset();
    if (!actions->openDemo(window, name, error)) {
        LOG_ERROR("halix-tavorin", "Cannot open demo \"" << name.c_str() << "\": " << error.c_str());
        return false;
    }
    selection = nullptr;
    ++revision;
    document.reset();
    history.clear();
    addRecent(name);
    error = UString();
    return true;
}

const std::vector<UString>& DemoEditor::getRecentFiles() const
{
    return recentFiles;
}

bool DemoEditor::isModified() const
{
    // An open step counts as a change even before it reaches the history.
    return history.isModified() || openStep != nullptr;
}

const UString& DemoEditor::getError() const
{
    return error;
}

void DemoEditor::clearError()
{
    error = UString();
}

int DemoEditor::indexOf(const DemoPart& part) const
{
    return player->findDemoPart(const_cast<DemoPart*>(&part));
}

void DemoEditor::addRecent(const UString& fileName)
{
    // Any earlier entry for the name is removed first, so each file appears once with the newest
    // at the front.
    recentFiles.erase(std::remove(recentFiles.begin(), recentFiles.end(), fileName), recentFiles.end());
    recentFiles.insert(recentFiles.begin(), fileName);
}

} // namespace Halix
