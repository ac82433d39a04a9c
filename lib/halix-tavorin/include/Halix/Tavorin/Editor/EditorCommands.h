#pragma once

#include <Halix/System/UString.h>
#include <Halix/Tavorin/Editor/DemoEditor.h>
#include <Halix/Tavorin/Editor/EditorTransport.h>
#include <Halix/Tavorin/Editor/EscapeKey.h>
#include <Halix/Tavorin/Editor/ParamsTreeEditor.h>
#include <Halix/Tavorin/TavorinExport.h>
#include <Halix/Window/Event.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Halix {

class DemoPart;
class DemoPlayer;
class InputController;
class ITavorinApp;
class IWindowOpengl;
class LiveReloader;
struct Event;

// What the editor overlay's File and Edit menus, their shortcuts, the transport controls and
// keys, and the dialogs they open do: the overlay draws its menus and controls and calls in here.
// Drawing calls run inside the overlay's ImGui frame; the key calls in its input step.
//
// Shortcuts (overlay shown, no text field taking the keys for Cut, Copy, Paste, Undo and Redo):
// Ctrl+S save, Ctrl+O open, Ctrl+Z undo, Ctrl+Y redo, Ctrl+X cut, Ctrl+C copy, Ctrl+V paste.
// Transport keys (wherever the overlay's hotkeys act): F9 / F10 held wind back / forward (with
// Shift fast, with Ctrl fine), F7 / F8 jump to the previous / next mark, "," / "." one frame back /
// forward (not while a text field is being edited).
//
// Quitting while edits are unsaved asks "Save", "Discard" or "Cancel" first. While they are unsaved,
// " *" follows the window's title and the File menu's "Save", and a change of the demo file from
// outside, or F5, asks "Reload (lose your edits)" or "Keep mine" instead of reloading. Save refuses
// a read-only file and offers Save As.
class HALIX_TAVORIN_API EditorCommands
{
public:
    enum class Control : std::uint8_t
    {
        WindBack,
        WindForward,
        SkipPrevious,
        SkipNext,
        StepBack,
        StepForward
    };

    EditorCommands(ITavorinApp& app, DemoPlayer& player);

    DemoEditor& getEditor();
    EditorTransport& getTransport();
    // The running demo's live reload, which the editor's actions go through from now on (null:
    // they act on the player alone).
    void setLiveReloader(LiveReloader* reloader);

    // Every frame, whether the overlay is shown or not, and at the end of its frames: holds the demo
    // file's live reload while edits are unsaved, and takes the held outside change or F5 for the
    // question. True when a question is to be asked (the overlay must be on screen for it).
    bool watchDemoFile();
    // False while live reload's whole reload is under way (a few frames after F5): the demo's
    // objects the panels edit are then about to be replaced, so an edit would be lost. The
    // overlay's menus, panels and edit keys take nothing until it has taken over.
    bool acceptsEdits() const;

    // Binds the wind keys on the overlay's controller.
    void mapKeys(InputController& controller);
    // A transport key's press while the overlay is hidden (F7, F8, and "," and "." also repeated):
    // its action. False for any other key.
    bool pressKey(IWindowOpengl& window, KeyCode key, bool repeat);
    // Every input step: winding by the keys held when `keysActive` (the overlay's hotkeys act) and
    // it is hidden, and winding by `seconds`, the frame's duration. `overlayShown`: the overlay's
    // frames read the transport keys, in their order with the keys typed into its fields.
    void handleInput(IWindowOpengl& window, const InputController& controller, double seconds, bool keysActive,
                     bool overlayShown);
    // A transport control clicked (skip, step) or held this frame (wind; `fast` and `fine` from the
    // modifiers held). A wind control not held in a frame ends winding in endFrame.
    void control(IWindowOpengl& window, Control which, bool fast, bool fine);

    // [Frame] Right after the overlay's ImGui::NewFrame: closes the menus when asked to.
    void beginFrame();
    // The last calls of the overlay's frame: the shortcuts, the dialogs, the end of an edit step.
    void endFrame(IWindowOpengl& window, DemoPart*& selection);
    // The File and Edit menus' items.
    void menuFile(IWindowOpengl& window);
    void menuEdit(IWindowOpengl& window, DemoPart*& selection);
    // The marker of unsaved edits and the last error, on the menu bar.
    void menuBarStatus();
    // The "Open" button of the main controls, and File > Save As..: the file name dialogs.
    void askOpen();
    void askSaveAs();
    // Opens `fileName` at the end of the frame, after the question when edits are unsaved.
    void askToOpen(const UString& fileName);
    // Under the DemoPart tab's "Parameters" heading.
    void parameters(DemoPart* part);

    // Quit, closing the window or (with `escape`) a press of Escape: Escape with a menu, popup or
    // dialog open closes them; with unsaved edits the question is asked; otherwise the application
    // quits. True when the application was told to quit.
    bool requestQuit(bool escape);
    // An Escape key event (press, release or repeat): what EscapeKey decides from this overlay's
    // state, done. Returns the action taken.
    EscapeKey::Action handleEscape(const Event& event);
    EscapeKey::Overlay getEscapeState() const;
    // " *" while edits are unsaved, else "".
    const char* getUnsavedMarker() const;

private:
    enum class Dialog : std::uint8_t
    {
        None,
        SaveAs,
        Open,
        Replace,
        Unsaved,
        ChangedOnDisk,
        // F5 with unsaved edits.
        ReloadEverything
    };

    void openDialog(Dialog dialog);
    // Opens the dialog's modal popup when it was asked for; true while it is shown (then the
    // caller draws it and ends the popup).
    bool beginDialog(Dialog dialog, const char* title);
    void fileNameDialog();
    void replaceDialog();
    void unsavedDialog(IWindowOpengl& window, DemoPart*& selection);
    // "<file> changed on disk: Reload (lose your edits) / Keep mine", and the same answers to F5.
    void changedDialog(IWindowOpengl& window, DemoPart*& selection);
    void act(EscapeKey::Action action);
    // Save, offering Save As for a read-only file and asking first when the file changed on disk.
    bool save();
    void shortcuts(IWindowOpengl& window, DemoPart*& selection);
    // The transport keys in the overlay's frame: F7 to F10, and "," and "." unless a text field
    // takes them.
    void frameKeys(IWindowOpengl& window);
    void finishPending(IWindowOpengl& window, DemoPart*& selection);
    // The demo files offered by Open: the JSON files of the program's data folder and the working
    // folder.
    static std::vector<UString> listDemoFiles();

    ITavorinApp* app;
    DemoPlayer* player;
    DemoEditor editor;
    EditorTransport transport;
    ParamsTreeEditor paramsEditor;
    // Back, back fast, back fine, forward, forward fast, forward fine.
    uint32_t windKeyIds[6] = {};
    // Winding held by a key, by a button, and whether the button was held in this frame.
    bool windByKey = false;
    // The frame keys are read in the overlay's frame, and act there.
    bool frameKeysInFrame = false;
    bool frameKeysActive = false;
    bool windByButton = false;
    bool windButtonThisFrame = false;
    bool closePopups = false;
    Dialog pendingDialog = Dialog::None;
    Dialog shownDialog = Dialog::None;
    // What follows a "Save" or "Discard" answer: quitting, or opening openName.
    bool quitAfterQuestion = false;
    // "Keep mine" answers a save's question: the save follows.
    bool saveAfterAnswer = false;
    // "Reload (lose your edits)" answered F5: live reload reloads everything in its next update,
    // and the edits go once the demo file was loaded again.
    bool dropEditsAfterReload = false;
    LiveReloader* liveReloader = nullptr;
    bool openPending = false;
    UString openName;
    // The window's title without the marker, and whether the marker is on it.
    UString plainTitle;
    bool titleMarked = false;
    std::string nameBuffer;
    std::vector<UString> demoFiles;
};

} // namespace Halix
