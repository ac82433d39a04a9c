// The editor overlay's commands.
//
// Index:
//   [SECTION] keys and controls
//   [SECTION] frame and menus
//   [SECTION] dialogs
//   [SECTION] quitting

#include <Halix/Tavorin/Editor/EditorCommands.h>

#include <Halix/Input/InputController.h>
#include <Halix/System/File.h>
#include <Halix/Tavorin/Editor/ITavorinApp.h>
#include <Halix/Tavorin/Player/DemoPart.h>
#include <Halix/Tavorin/Player/DemoPlayer.h>
#include <Halix/Tavorin/Reload/LiveReloader.h>

#include "EditorWidgets.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

namespace Halix {

namespace {

// SDL3 key codes and modifier masks of the transport keys.
constexpr KeyCode keyF9 = 0x40000042;
// The wind keys (F9 back, F10 forward), the skip keys (F7, F8) and the single-frame step keys
// (comma, period).
constexpr KeyCode keyF10 = 0x40000043;
constexpr KeyCode keyF7 = 0x40000040;
constexpr KeyCode keyF8 = 0x40000041;
constexpr KeyCode keyComma = ',';
constexpr KeyCode keyPeriod = '.';
constexpr uint32_t noModifiers = 0;
// The Shift mask selects the fast wind in mapKeys and the Ctrl mask the fine wind.
constexpr uint32_t shiftModifiers = 0x0003;
constexpr uint32_t ctrlModifiers = 0x00C0;

const char* const saveAsTitle = "Save As";
const char* const openTitle = "Open demo";
const char* const replaceTitle = "Replace file?";
const char* const unsavedTitle = "Unsaved changes";
const char* const changedTitle = "Changed on disk";
const char* const reloadTitle = "Reload everything";

// A filesystem error counts as the file not existing.
bool fileExists(const UString& name)
{
    std::error_code error;
    return std::filesystem::exists(name.c_str(), error);
}

} // namespace

// The editor is always built with PlayerEditorActions, which setLiveReloader casts back to.
EditorCommands::EditorCommands(ITavorinApp& app, DemoPlayer& player)
    : app(&app)
    , player(&player)
    , editor(player, std::make_unique<PlayerEditorActions>(player))
{}

DemoEditor& EditorCommands::getEditor()
{
    return editor;
}

EditorTransport& EditorCommands::getTransport()
{
    return transport;
}

void EditorCommands::setLiveReloader(LiveReloader* reloader)
{
    // The editor is always made with the player's actions (constructor).
    static_cast<PlayerEditorActions&>(editor.getActions()).setLiveReloader(reloader);
    liveReloader = reloader;
}

// [SECTION] keys and controls

bool EditorCommands::watchDemoFile()
{
    // Returns true when this call queued a dialog; with no reloader there is nothing to watch.
    if (liveReloader == nullptr) {
        return false;
    }
    // The reload asked for by the answer to F5 has run in the updates since: the edits went with
    // it, unless the demo file could not be loaded (the demo then plays on with them).
    if (dropEditsAfterReload && !liveReloader->isReloadingAll()) {
        dropEditsAfterReload = false;
        if (editor.getDocument().wasReplaced()) {
            editor.dropEdits();
        }
    }
    // Unsaved edits are never reloaded away: the author is asked.
    liveReloader->holdDemoFile(editor.isModified());
    bool ask = false;
    // The change question clears saveAfterAnswer, because no save is waiting on its answer.
    if (liveReloader->takeHeldDemoFileChange()) {
        saveAfterAnswer = false;
        pendingDialog = Dialog::ChangedOnDisk;
        ask = true;
    }
    // F5 reloads the demo file too: its question answers an outside change as well.
    if (liveReloader->takeHeldReloadAll()) {
        saveAfterAnswer = false;
        pendingDialog = Dialog::ReloadEverything;
        ask = true;
    }
    return ask;
}

bool EditorCommands::acceptsEdits() const
{
    // No edits while a reload of everything is running.
    return liveReloader == nullptr || !liveReloader->isReloadingAll();
}

void EditorCommands::mapKeys(InputController& controller)
{
    const KeyCode windKeys[2] = {keyF9, keyF10};
    const uint32_t rules[3] = {noModifiers, shiftModifiers, ctrlModifiers};
    const char* const names[6] = {"windBack",    "windBackFast",    "windBackFine",
                                  "windForward", "windForwardFast", "windForwardFine"};
    for (int i = 0; i < 6; ++i) {
        // i / 3 picks the key and i % 3 the modifier rule: i = 4 maps F10 with Shift to
        // "windForwardFast". handleInput reads the ids in this order, three to a direction.
        windKeyIds[i] = controller.mapKeyboardToButton(names[i], windKeys[i / 3], rules[i % 3], true);
    }
}

bool EditorCommands::pressKey(IWindowOpengl& window, KeyCode key, bool repeat)
{
    const KeyCode keys[4] = {keyF7, keyF8, keyComma, keyPeriod};
    const Control controls[4] = {Control::SkipPrevious, Control::SkipNext, Control::StepBack, Control::StepForward};
    for (int i = 0; i < 4; ++i) {
        // The frame keys step on while held.
        if (key == keys[i] && (!repeat || i >= 2)) {
            control(window, controls[i], false, false);
            return true;
        }
    }
    return false;
}

void EditorCommands::handleInput(IWindowOpengl& window, const InputController& controller, double seconds,
                                 bool keysActive, bool overlayShown)
{
    // The flags are reset on every call; endFrame reads windByKey to decide whether a button wind
    // may be released.
    windByKey = false;
    frameKeysInFrame = overlayShown;
    frameKeysActive = keysActive;
    // Shown, the overlay's frame reads the keys, in their order with what is typed into its fields.
    if (keysActive && !overlayShown) {
        // Direction 0 is back. With both keys held, the forward hold comes last.
        for (int direction = 0; direction < 2; ++direction) {
            const uint32_t* ids = windKeyIds + 3 * direction;
            const bool fast = controller.getButtonDown(ids[1]);
            const bool fine = controller.getButtonDown(ids[2]);
            if (controller.getButtonDown(ids[0]) || fast || fine) {
                transport.hold(*player, EditorTransport::windState(direction == 0 ? -1 : 1, fast, fine));
                windByKey = true;
            }
        }
    }
    // The wind stops only when neither a key nor an overlay button holds it.
    if (!windByKey && !windByButton) {
        transport.release(*player);
    }
    transport.update(window, *player, seconds);
}

void EditorCommands::control(IWindowOpengl& window, Control which, bool fast, bool fine)
{
    switch (which) {
    case Control::WindBack:
    case Control::WindForward:
        transport.hold(*player, EditorTransport::windState(which == Control::WindBack ? -1 : 1, fast, fine));
        // windButtonThisFrame has to be set again on every frame the button is held, or endFrame
        // releases the wind.
        windByButton = true;
        windButtonThisFrame = true;
        break;
    case Control::SkipPrevious:
    case Control::SkipNext:
        EditorTransport::skip(window, *player, which == Control::SkipPrevious ? -1 : 1);
        break;
    case Control::StepBack:
    case Control::StepForward:
        EditorTransport::step(window, *player, which == Control::StepBack ? -1 : 1);
        break;
    }
}

// [SECTION] frame and menus

void EditorCommands::beginFrame()
{
    // Escape only sets the flag; popups are closed here, at the start of a frame.
    if (closePopups) {
        closePopups = false;
        ImGui::ClosePopupToLevel(0, true);
        shownDialog = Dialog::None;
    }
}

void EditorCommands::endFrame(IWindowOpengl& window, DemoPart*& selection)
{
    // Opened here, outside the menus and dialogs that asked for it: the parts and the list of
    // recent files they show change.
    if (openPending) {
        // An open with unsaved edits becomes the Unsaved question, whose answer opens the file
        // through finishPending.
        openPending = false;
        if (editor.isModified()) {
            pendingDialog = Dialog::Unsaved;
        } else {
            editor.open(window, openName, selection);
        }
    }
    // An edit of this frame holds the demo file before the next frame's live reload looks at it.
    watchDemoFile();
    frameKeys(window);
    shortcuts(window, selection);
    fileNameDialog();
    replaceDialog();
    unsavedDialog(window, selection);
    changedDialog(window, selection);
    // No control call wound this frame, so the button was let go.
    if (!windButtonThisFrame && windByButton) {
        windByButton = false;
        if (!windByKey) {
            transport.release(*player);
        }
    }
    windButtonThisFrame = false;
    // Passing whether an item is active keeps the edit step open through a drag.
    editor.endFrame(window, ImGui::IsAnyItemActive(), selection);
    // The window title carries the marker too; it is set only when the state flips.
    const bool modified = editor.isModified();
    if (modified != titleMarked) {
        // The plain title is captured on the first switch, so "Demo" becomes "Demo *" and later
        // returns to "Demo".
        if (!titleMarked) {
            plainTitle = window.getTitle();
        }
        window.setTitle(modified ? plainTitle + getUnsavedMarker() : plainTitle);
        titleMarked = modified;
    }
}

void EditorCommands::menuFile(IWindowOpengl&)
{
    if (ImGui::MenuItem("Open", "Ctrl+O")) {
        askOpen();
    }
    if (ImGui::BeginMenu("Open Recent", !editor.getRecentFiles().empty())) {
        for (const UString& name : editor.getRecentFiles()) {
            if (ImGui::MenuItem(name.c_str())) {
                askToOpen(name);
            }
        }
        ImGui::EndMenu();
    }
    if (ImGui::MenuItem(editor.isModified() ? "Save *" : "Save", "Ctrl+S")) {
        save();
    }
    if (ImGui::MenuItem("Save As..")) {
        askSaveAs();
    }
}

void EditorCommands::menuEdit(IWindowOpengl& window, DemoPart*& selection)
{
    // Undo is also enabled while a change is open, since undo first closes that change into the
    // history.
    if (ImGui::MenuItem("Undo", "CTRL+Z", false, editor.getHistory().canUndo() || editor.isChangeOpen())) {
        editor.undo(window, selection);
    }
    if (ImGui::MenuItem("Redo", "CTRL+Y", false, editor.getHistory().canRedo())) {
        editor.redo(window, selection);
    }
    ImGui::Separator();
    if (ImGui::MenuItem("Cut", "CTRL+X", false, selection != nullptr)) {
        editor.cut(window, selection);
    }
    if (ImGui::MenuItem("Copy", "CTRL+C", false, selection != nullptr)) {
        editor.copy(selection);
    }
    if (ImGui::MenuItem("Paste", "CTRL+V", false, editor.hasClipboard())) {
        editor.paste(window, selection);
    }
}

void EditorCommands::menuBarStatus()
{
    if (editor.isModified()) {
        ImGui::TextUnformatted("*");
    }
    if (!editor.getError().isEmpty()) {
        ImGui::TextColored(ImVec4(1.0f, 0.35f, 0.3f, 1.0f), "%s", editor.getError().c_str());
    }
}

void EditorCommands::askOpen()
{
    openDialog(Dialog::Open);
}

// The open is put off until endFrame. Clearing quitAfterQuestion makes the Unsaved dialog's answer
// open the file instead of quitting.
void EditorCommands::askToOpen(const UString& fileName)
{
    openName = fileName;
    quitAfterQuestion = false;
    openPending = true;
}

void EditorCommands::askSaveAs()
{
    openDialog(Dialog::SaveAs);
}

void EditorCommands::parameters(DemoPart* part)
{
    paramsEditor.draw(editor, part);
}

void EditorCommands::frameKeys(IWindowOpengl& window)
{
    // Runs only while the overlay is shown and keys are active; otherwise handleInput reads the
    // wind keys.
    if (!frameKeysInFrame || !frameKeysActive) {
        return;
    }
    // The keys no text field takes: F7 and F8 skip once a press, F9 and F10 wind while held (Shift
    // fast, Ctrl fine).
    const ImGuiIO& io = ImGui::GetIO();
    const ImGuiKeyData* previous = ImGui::GetKeyData(ImGuiKey_F7);
    const ImGuiKeyData* next = ImGui::GetKeyData(ImGuiKey_F8);
    // A down duration of zero is the first frame of a press, so each press skips once.
    if (previous->Down && previous->DownDuration == 0.0f) {
        control(window, Control::SkipPrevious, false, false);
    }
    if (next->Down && next->DownDuration == 0.0f) {
        control(window, Control::SkipNext, false, false);
    }
    // F9 takes precedence over F10 when both are held.
    if (ImGui::GetKeyData(ImGuiKey_F9)->Down) {
        control(window, Control::WindBack, io.KeyShift, io.KeyCtrl);
    } else if (ImGui::GetKeyData(ImGuiKey_F10)->Down) {
        control(window, Control::WindForward, io.KeyShift, io.KeyCtrl);
    }
    // A text field being edited takes the frame keys as characters.
    if (io.WantTextInput) {
        return;
    }
    // Repeats count, so a held key steps frame by frame.
    if (ImGui::IsKeyPressed(ImGuiKey_Comma, true)) {
        control(window, Control::StepBack, false, false);
    }
    if (ImGui::IsKeyPressed(ImGuiKey_Period, true)) {
        control(window, Control::StepForward, false, false);
    }
}

void EditorCommands::shortcuts(IWindowOpengl& window, DemoPart*& selection)
{
    const ImGuiIO& io = ImGui::GetIO();
    // No shortcuts work while a dialog is shown or a reload of everything is running.
    if (shownDialog != Dialog::None || !acceptsEdits()) {
        return;
    }
    // Save and Open work even while a text field is being edited.
    if (ImGui::IsKeyChordPressed(ImGuiMod_Ctrl | ImGuiKey_S)) {
        save();
    }
    if (ImGui::IsKeyChordPressed(ImGuiMod_Ctrl | ImGuiKey_O)) {
        askOpen();
    }
    // A text field being edited takes these keys itself.
    if (io.WantTextInput) {
        return;
    }
    if (ImGui::IsKeyChordPressed(ImGuiMod_Ctrl | ImGuiKey_Z)) {
        editor.undo(window, selection);
    }
    if (ImGui::IsKeyChordPressed(ImGuiMod_Ctrl | ImGuiKey_Y)) {
        editor.redo(window, selection);
    }
    if (ImGui::IsKeyChordPressed(ImGuiMod_Ctrl | ImGuiKey_X)) {
        editor.cut(window, selection);
    }
    if (ImGui::IsKeyChordPressed(ImGuiMod_Ctrl | ImGuiKey_C)) {
        editor.copy(selection);
    }
    if (ImGui::IsKeyChordPressed(ImGuiMod_Ctrl | ImGuiKey_V)) {
        editor.paste(window, selection);
    }
}

// [SECTION] dialogs

void EditorCommands::openDialog(Dialog dialog)
{
    pendingDialog = dialog;
    if (dialog == Dialog::SaveAs || dialog == Dialog::Open) {
        // Save As starts with the current file name; Open starts empty and lists the demo files.
        nameBuffer = dialog == Dialog::SaveAs ? editor.getFileName().c_str() : "";
        demoFiles = dialog == Dialog::Open ? listDemoFiles() : std::vector<UString>();
    }
}

// Collects the .json files in the base path's "data" folder and in the working folder. A folder
// that cannot be read is skipped. The names are sorted by their bytes and duplicates removed, so a
// file found through both folders is listed once.
std::vector<UString> EditorCommands::listDemoFiles()
{
    std::vector<UString> files;
    std::error_code error;
    const std::filesystem::path folders[2] = {std::filesystem::path((File::getBasePath() + "data").c_str()),
                                              std::filesystem::current_path(error)};
    for (const std::filesystem::path& folder : folders) {
        std::filesystem::directory_iterator entries(folder, error);
        if (error) {
            error.clear();
            continue;
        }
        for (const std::filesystem::directory_entry& entry : entries) {
            if (entry.path().extension() == ".json") {
                files.emplace_back(entry.path().lexically_normal().string().c_str());
            }
        }
    }
    std::sort(files.begin(), files.end(),
              [](const UString& a, const UString& b) { return std::string(a.c_str()) < std::string(b.c_str()); });
    files.erase(std::unique(files.begin(), files.end()), files.end());
    return files;
}

void EditorCommands::fileNameDialog()
{
    const bool saving = beginDialog(Dialog::SaveAs, saveAsTitle);
    // One popup body serves both dialogs, and the Save As dialog is checked first.
    if (!saving && !beginDialog(Dialog::Open, openTitle)) {
        return;
    }
    ImGui::TextUnformatted("File name (relative to the working folder):");
    ImGui::SetNextItemWidth(ImGui::GetIO().DisplaySize.x * 0.6f);
    if (ImGui::IsWindowAppearing()) {
        ImGui::SetKeyboardFocusHere();
    }
    // Enter in the field accepts, as the button does.
    bool accept = inputTextGrowing("##fileName", nameBuffer, ImGuiInputTextFlags_EnterReturnsTrue);
    if (!saving && ImGui::BeginListBox("##demoFiles")) {
        for (const UString& file : demoFiles) {
            if (ImGui::Selectable(file.c_str(), nameBuffer == file.c_str(), ImGuiSelectableFlags_AllowDoubleClick)) {
                nameBuffer = file.c_str();
                // A double-click picks the file and accepts in one go.
                accept = accept || ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left);
            }
        }
        ImGui::EndListBox();
    }
    accept = ImGui::Button(saving ? "Save" : "Open") || accept;
    ImGui::SameLine();
    const bool cancel = ImGui::Button("Cancel");
    // An empty name ignores the accept, and the dialog stays open.
    if (accept && !nameBuffer.empty()) {
        const UString name(nameBuffer.c_str());
        // Writing over another existing file asks first; openName holds the name for the Replace
        // dialog.
        if (saving && fileExists(name) && !(name == editor.getFileName())) {
            openName = name;
            pendingDialog = Dialog::Replace;
        } else if (saving) {
            editor.saveAs(name);
        } else {
            askToOpen(name);
        }
        ImGui::CloseCurrentPopup();
        shownDialog = Dialog::None;
    } else if (cancel) {
        ImGui::CloseCurrentPopup();
        shownDialog = Dialog::None;
    }
    ImGui::EndPopup();
}

// A pending dialog is opened exactly once here. BeginPopupModal returning false means the popup
// was closed, for example by Escape, so shownDialog is reset. When this returns true the caller
// must end with EndPopup.
bool EditorCommands::beginDialog(Dialog dialog, const char* title)
{
    if (pendingDialog == dialog) {
        ImGui::OpenPopup(title);
        shownDialog = dialog;
        pendingDialog = Dialog::None;
    }
    if (shownDialog != dialog) {
        return false;
    }
    if (!ImGui::BeginPopupModal(title, nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
        shownDialog = Dialog::None;
        return false;
    }
    return true;
}

void EditorCommands::replaceDialog()
{
    if (!beginDialog(Dialog::Replace, replaceTitle)) {
        return;
    }
    ImGui::Text("\"%s\" exists. Replace it?", openName.c_str());
    const bool replace = ImGui::Button("Replace");
    ImGui::SameLine();
    // The Cancel button is drawn only when Replace was not pressed this frame.
    if (replace || ImGui::Button("Cancel")) {
        if (replace) {
            editor.saveAs(openName);
        }
        ImGui::CloseCurrentPopup();
        shownDialog = Dialog::None;
    }
    ImGui::EndPopup();
}

// Asked before an open or a quit. Cancel leaves both undone, while Save and Discard go on through
// finishPending.
void EditorCommands::unsavedDialog(IWindowOpengl& window, DemoPart*& selection)
{
    if (!beginDialog(Dialog::Unsaved, unsavedTitle)) {
        return;
    }
    ImGui::Text("\"%s\" has unsaved changes.", editor.getFileName().c_str());
    const bool save = ImGui::Button("Save");
    ImGui::SameLine();
    const bool discard = ImGui::Button("Discard");
    ImGui::SameLine();
    const bool cancel = ImGui::Button("Cancel");
    if (save || discard || cancel) {
        ImGui::CloseCurrentPopup();
        shownDialog = Dialog::None;
        // A save that fails keeps the program and the demo: its error shows on the menu bar.
        if ((save && this->save()) || discard) {
            finishPending(window, selection);
        }
    }
    ImGui::EndPopup();
}

// A read-only file leads to Save As. A change on disk leads to the question, with saveAfterAnswer
// set so that "Keep mine" goes on to save. Any other failure only leaves the error on show.
bool EditorCommands::save()
{
    if (editor.save()) {
        return true;
    }
    if (editor.getSaveProblem() == DemoEditor::SaveProblem::ReadOnly) {
        openDialog(Dialog::SaveAs);
    } else if (editor.getSaveProblem() == DemoEditor::SaveProblem::ChangedOnDisk) {
        saveAfterAnswer = true;
        openDialog(Dialog::ChangedOnDisk);
    }
    return false;
}

void EditorCommands::changedDialog(IWindowOpengl& window, DemoPart*& selection)
{
    // One popup body serves both questions; the F5 question is checked first.
    const bool everything = beginDialog(Dialog::ReloadEverything, reloadTitle);
    if (!everything && !beginDialog(Dialog::ChangedOnDisk, changedTitle)) {
        return;
    }
    if (everything) {
        ImGui::Text("F5 reloads %s and every file it uses:", editor.getFileName().c_str());
    } else {
        ImGui::Text("%s changed on disk:", editor.getFileName().c_str());
    }
    const bool reload = ImGui::Button("Reload (lose your edits)");
    ImGui::SameLine();
    const bool keep = ImGui::Button("Keep mine");
    if (reload || keep) {
        ImGui::CloseCurrentPopup();
        shownDialog = Dialog::None;
        if (reload && everything) {
            // Not here inside the overlay's frame: reloading everything builds the overlay anew.
            liveReloader->requestReloadAll();
            dropEditsAfterReload = true;
        } else if (reload) {
            // Opening the same file again reads the outside change and drops the edits and the
            // history.
            editor.open(window, editor.getFileName(), selection);
        } else if (everything) {
            // Nothing is reloaded; a later Save still asks when the file changed on disk.
        } else {
            editor.keepMine();
            if (saveAfterAnswer) {
                save();
            }
        }
        // Cleared after every answer, so a later change question does not save by itself.
        saveAfterAnswer = false;
    }
    ImGui::EndPopup();
}

void EditorCommands::finishPending(IWindowOpengl& window, DemoPart*& selection)
{
    // A pending quit takes precedence over a pending open.
    if (quitAfterQuestion) {
        app->quit();
    } else if (!openName.isEmpty()) {
        editor.open(window, openName, selection);
    }
}

// [SECTION] quitting

bool EditorCommands::requestQuit(bool escape)
{
    EscapeKey::Action action = EscapeKey::Action::Quit;
    if (escape) {
        action = EscapeKey::decidePress(getEscapeState());
    } else if (editor.isModified()) {
        action = EscapeKey::Action::Ask;
    }
    act(action);
    return action == EscapeKey::Action::Quit;
}

EscapeKey::Action EditorCommands::handleEscape(const Event& event)
{
    const EscapeKey::Action action = EscapeKey::decide(event, getEscapeState());
    act(action);
    return action;
}

EscapeKey::Overlay EditorCommands::getEscapeState() const
{
    // Popups a press closed stay in ImGui's stack until the next frame begins: for a second press
    // before then they are closed already.
    ImGuiContext* context = ImGui::GetCurrentContext();
    const bool closing = closePopups;
    EscapeKey::Overlay overlay;
    // A dialog only queued counts even while popups are closing; a shown one counts only when no
    // close is waiting.
    overlay.question = pendingDialog == Dialog::Unsaved || (!closing && shownDialog == Dialog::Unsaved);
    overlay.menu = !closing && context != nullptr && context->OpenPopupStack.Size > 0;
    overlay.dialog = pendingDialog != Dialog::None || (!closing && shownDialog != Dialog::None);
    overlay.unsavedEdits = editor.isModified();
    return overlay;
}

void EditorCommands::act(EscapeKey::Action action)
{
    switch (action) {
    case EscapeKey::Action::None:
        break;
    case EscapeKey::Action::Close:
        // The popups close at the next beginFrame; a dialog still waiting to open is dropped now.
        closePopups = true;
        pendingDialog = Dialog::None;
        break;
    case EscapeKey::Action::Ask:
        // Marks the Unsaved question as asked for quitting, so Save or Discard then quits.
        quitAfterQuestion = true;
        pendingDialog = Dialog::Unsaved;
        break;
    case EscapeKey::Action::Quit:
        app->quit();
        break;
    }
}

const char* EditorCommands::getUnsavedMarker() const
{
    // The marker is " *" while there are unsaved edits and empty otherwise.
    return editor.isModified() ? " *" : "";
}

} // namespace Halix
