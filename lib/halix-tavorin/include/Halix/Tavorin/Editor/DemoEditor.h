#pragma once

#include <Halix/System/JSONValue.h>
#include <Halix/System/UString.h>
#include <Halix/Tavorin/Editor/EditHistory.h>
#include <Halix/Tavorin/Editor/EditorActions.h>
#include <Halix/Tavorin/Editor/EditorDocument.h>
#include <Halix/Tavorin/TavorinExport.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace Halix {

class DemoPart;
class DemoPlayer;
class IWindowOpengl;

// The editor overlay's edits of the loaded demo as steps of a document: each change the overlay
// makes is written into the loaded JSON tree (EditorDocument), grouped into undo steps
// (EditHistory), and the running demo is brought in line with the tree through EditorActions.
// Also the clipboard of part entries, the file operations and the files opened in this run.
//
// A step opens with the first change (beginChange, or one of the calls that write a change) and
// closes in the first endFrame after which no widget is active any more, so that the whole drag
// of a slider or field is one step. A step after which a part cannot be built is taken back at
// once, its error kept on show. A part is addressed by the caller's selection, which follows
// the part when it is built anew.
class HALIX_TAVORIN_API DemoEditor
{
public:
    DemoEditor(DemoPlayer& player, std::unique_ptr<EditorActions> actions);

    EditorDocument& getDocument();
    EditHistory& getHistory();
    EditorActions& getActions();

    // [Changes] Open a step (taking the document as it is before the change) when none is open.
    void beginChange();
    // The part's name, type, start, duration or priority changed in the running demo.
    void partSettingsChanged(const DemoPart& part);
    // Something of the Demo tab changed in the running demo's settings blocks.
    void demoSettingsChanged();
    // New "params" for the part; the part is built anew when the step closes.
    void setPartParams(const DemoPart& part, const JSONValue& params);
    // Closes the open step when no widget is active: pushes it, then builds anew what the step
    // changed (parts whose params or type changed, the part list). After live reload loaded the
    // demo file anew, the document takes the file's text.
    void endFrame(IWindowOpengl& window, bool anyItemActive, DemoPart*& selection);
    bool isChangeOpen() const;

    // [Undo] False when there was nothing to take back or make again.
    bool undo(IWindowOpengl& window, DemoPart*& selection);
    bool redo(IWindowOpengl& window, DemoPart*& selection);

    // [Clipboard] The part's entry, with its absolute start and priority.
    bool copy(const DemoPart* part);
    // Copy, then remove the part; one step.
    bool cut(IWindowOpengl& window, DemoPart*& selection);
    // The clipboard's entry as a new top-level part starting at the current demo time, named
    // uniquely ("name", else "name 2", "name 3", ...); one step. The new part is selected.
    bool paste(IWindowOpengl& window, DemoPart*& selection);
    bool hasClipboard() const;
    // `name` when no part has it, else the first free "name N" from 2 on.
    UString uniquePartName(const UString& name) const;

    // Why the last save did not write.
    enum class SaveProblem : std::uint8_t
    {
        None,
        // The write failed (the reason in getError, also logged as an ERROR).
        Failed,
        // The file has no write permission: it is never replaced (Save As is the way out).
        ReadOnly,
        // The file holds other bytes than the editor read or wrote there: nothing was written.
        ChangedOnDisk
    };

    // [Files] The file Save writes: the loaded demo's file.
    UString getFileName() const;
    // False (the reason in getError and getSaveProblem) when the file was not written.
    bool save();
    SaveProblem getSaveProblem() const;
    // The author keeps the editor's version over the file changed on disk: the next save writes it.
    void keepMine();
    // The author let live reload load the demo file over the unsaved edits: they are gone, with
    // their history, and the document takes the file as it was loaded.
    void dropEdits();
    // Writes `fileName` (relative to the working folder) and makes it the demo's file.
    bool saveAs(const UString& fileName);
    // Loads `fileName` in place of the demo; history cleared. The current demo stays when it fails.
    bool open(IWindowOpengl& window, const UString& fileName, DemoPart*& selection);
    // The demo files given, opened or saved in this run, latest first.
    const std::vector<UString>& getRecentFiles() const;
    bool isModified() const;
    // Counts the times the running demo was brought in line with a changed document (steps,
    // undo, redo, open) or the document with the demo file reloaded from outside.
    std::uint64_t getRevision() const;

    // The last failure, empty when the last file operation or rebuild succeeded.
    const UString& getError() const;
    void clearError();

private:
    // Brings the running demo in line with the document after it changed from `before`; false
    // (the reason in `error`) when a part could not be built.
    bool apply(IWindowOpengl& window, const JSONValue& before, DemoPart*& selection);
    void closeStep(IWindowOpengl& window, DemoPart*& selection);
    // Undo (backwards) or redo.
    bool travel(IWindowOpengl& window, DemoPart*& selection, bool forward);
    void addRecent(const UString& fileName);
    // The part's place in the demo's part list, which is its entry's place in the document.
    int indexOf(const DemoPart& part) const;

    DemoPlayer* player;
    std::unique_ptr<EditorActions> actions;
    EditorDocument document;
    EditHistory history;
    std::unique_ptr<JSONValue> openStep;
    std::unique_ptr<JSONValue> clipboard;
    std::vector<UString> recentFiles;
    UString error;
    std::uint64_t revision = 0;
    SaveProblem saveProblem = SaveProblem::None;
};

} // namespace Halix
