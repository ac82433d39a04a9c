#pragma once

#include <Halix/Gui/ImGuiHelper.h>
#include <Halix/Gui/ImGuiStyleHalix.h>
#include <Halix/Image/RgbaColorf.h>
#include <Halix/Input/Midi.h>
#include <Halix/System/UString.h>
#include <Halix/Tavorin/Editor/EscapeKey.h>
#include <Halix/Tavorin/Editor/PacedInput.h>
#include <Halix/Tavorin/Reload/IReloadableOverlay.h>
#include <Halix/Tavorin/TavorinExport.h>
#include <Halix/Window/IProgramOpengl.h>

#include <imgui.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Halix {

class DemoPart;
class DemoPlayer;
class EditorCommands;
class InputController;
class ITavorinApp;
class KeyLaneView;
class MusicWaveform;
class Texture;
class TextureAtlas;

// The editor overlay of development play mode: a Dear ImGui interface over the whole window with
// a main menu bar, the demo image letterboxed in a main view, a strip of playback controls, and
// three optional panels (left, right with the tabs "DemoPart", "Material", "Postproc" and "Demo",
// and the horizontal one with the timeline). It works directly on the application's player: it
// seeks, pauses and resumes, and edits the loaded demo description in memory.
//
// Views, from (enableUi, showPanels): hidden (overlay off), fullscreen (menu bar, main view and
// controls) and editor (everything, each panel as its flag says). Hotkeys: Space plays or pauses,
// Backspace seeks to the start (of the playback range when it is enabled), F11 steps editor ->
// fullscreen -> hidden -> fullscreen, F12 switches between the editor view and hidden.
//
// The application drives it on the main thread: handleEvent for each window event, handleInput
// after the player's each frame, and, when getEnableUi(), updateRenderTexture with the demo
// image and render. Not copyable; a move hands everything over and leaves the source not created
// (the commands keep working on the source's application and player).
class HALIX_TAVORIN_API TavorinUi : public IProgramOpengl, public IReloadableOverlay {
public:
    TavorinUi(ITavorinApp& app, DemoPlayer& player);
    // Takes over every member, the application and the player included.
    TavorinUi(TavorinUi&& other);
    // Takes over every member but keeps its own application and player.
    TavorinUi& operator=(TavorinUi&& other);
    TavorinUi(const TavorinUi&) = delete;
    TavorinUi& operator=(const TavorinUi&) = delete;
    ~TavorinUi() override;

    // Builds the ImGui context, fonts, input controller with its hotkeys, icon atlases and theme,
    // then reset. A missing or invalid theme or icon atlas throws and leaves it not created; a
    // missing font file leaves that font null (ImGui's built-in font is drawn instead).
    void create(IWindowOpengl& window) override;
    // Live reload of the overlay's files: builds a new overlay (fonts, icons, theme read again)
    // and takes it over, keeping the view, the selection and the error strip. When the new one
    // cannot be built, or `accept` (called once it is built) throws, this one stays as it is and
    // the failure passes on.
    void recreate(IWindowOpengl& window, const std::function<void()>& accept = nullptr) override;
    // Sets the view from the play and debug modes (hotkeysEnabled stays).
    void reset(IWindowOpengl& window) override;
    void destroy() override;
    bool isCreated() const override;
    // Winding held by F9 or F10 while hidden; the controller's edges are cleared every frame, also
    // while the keys are off. Also while hidden, a question about the demo file (changed on disk,
    // or F5, with unsaved edits) brings the overlay up.
    void handleInput(IWindowOpengl& window, const FrameTimestamp& time) override;
    // While the overlay is shown, its keyboard and mouse events reach it a keystroke a frame
    // (PacedInput), the hotkeys among them: each acts in its frame, on what the keys before it
    // left, and a key a text field takes acts nowhere else. While it is hidden, the hotkeys act at
    // once and the rest never reaches it; what was still waiting when it hid acts the same way.
    void handleEvent(IWindowOpengl& window, const FrameTimestamp& time, const Event& event) override;
    // Events still to reach the overlay's frames.
    bool hasPendingInput() const;
    // One frame of the overlay over the whole window; nothing while the overlay is hidden.
    void render(IWindowOpengl& window, const FrameTimestamp& time) override;
    bool isQuitting() const override;
    void quit() override;

    DemoPart* getSelectedDemoPart() const override;
    void setSelectedDemoPart(DemoPart* part) override;

    bool getEnableUi() const;
    void setHotkeysEnabled(bool enabled);
    void updateRenderTexture(Texture* texture);
    // The text of live reload's error strip (borrowed; null or empty: no strip). render draws it
    // over the overlay; renderErrorStrip draws it alone while the overlay is hidden.
    void setErrorStripText(const UString* text);
    void renderErrorStrip(IWindowOpengl& window, const FrameTimestamp& time);

    void actionPlayPause(IWindowOpengl& window);
    void actionRewindToStart(IWindowOpengl& window);
    void actionToggleFullscreen(IWindowOpengl& window);
    void actionToggleEditor(IWindowOpengl& window);
    // Quit, window close or Escape, as EditorCommands::requestQuit; without the overlay's commands
    // (not created) the application quits. True when it was told to. While keys typed before it
    // still wait for the shown overlay's frames, it waits its turn behind them (false).
    bool requestQuit(bool escape);
    // An Escape key event, as EditorCommands::handleEscape (the overlay comes up for the quit
    // question); without the overlay's commands a press quits. A press waits its turn as
    // requestQuit does (None).
    EscapeKey::Action handleEscape(const Event& event);
    // The view after F11 (`fullscreenKey`) or F12, from `shown` and `panels`.
    static void stepView(bool fullscreenKey, bool& shown, bool& panels);
    // Saves the application's frame as "frame-" + 8 digits + ".png" in the working folder, with
    // the next number whose file does not exist yet (counting on from the last screenshot of the
    // process). Returns the name used, empty when saving failed; the log line gives the file's
    // absolute path.
    UString actionScreenshot();

    void menuBar(IWindowOpengl& window);
    void menuBarFile(IWindowOpengl& window);
    void menuBarEdit(IWindowOpengl& window);
    void menuBarView(const IWindowOpengl& window);
    void panelMainView(const IWindowOpengl& window, const ImVec2& position, const ImVec2& size);
    void panelMainControls(IWindowOpengl& window);
    // True in the frame the button was clicked. An unknown atlas or area throws (TextureAtlas).
    bool imguiImageButton(const UString& atlasName, const UString& areaName, const UString& id,
                          const RgbaColorf& backgroundColor, const RgbaColorf& tintColor) const;
    void panelLeft(const IWindowOpengl& window);
    void panelRight(const IWindowOpengl& window);
    void panelHorizontal(IWindowOpengl& window);
    void tabDemoPart(const IWindowOpengl& window);
    void tabMaterial(const IWindowOpengl& window);
    void tabPostProc(const IWindowOpengl& window);
    void tabDemo(const IWindowOpengl& window);
    void tabTimeline(IWindowOpengl& window);

    // The image size in the main view and the padding that centres it: letterboxed to the demo's
    // content aspect ratio, else the texture's; with neither (both 0 or below) it fills the view.
    static void fitImage(const ImVec2& viewSize, float aspect, ImVec2& imageSize, ImVec2& padding);
    // The timeline's first view width: 1.15 times the demo's duration, kept within the zoom range
    // [1, 36000] s (a duration of 0 or below, or not a number, gives 1 s).
    static float initialViewWidthSeconds(double durationSeconds);

    // View state, read and written by the menus, the hotkeys and tests.
    bool enableUi = true;
    bool hotkeysEnabled = true;
    bool showPanels = true;
    bool showMainControls = true;
    bool showLeftPanel = false;
    bool showRightPanel = true;
    bool showHorizontalPanel = true;
    bool showImGuiDemo = false;
    int menuBarHeight = 0;
    DemoPart* selectedDemoPart = nullptr;
    Texture* renderTexture = nullptr;

    // The next screenshot number of the process (from 1).
    static int frameCount;
    // The timeline's view: the visible time span (set on the first timeline frame of the process)
    // and the demo time at its left edge.
    static float viewWidthSeconds;
    static float scrollPosSeconds;

    ImGuiContext* getImGuiContext() const;
    // Null until create.
    EditorCommands* getCommands() const;
    ImFont* getFontSmaller() const;
    ImFont* getFontBigger() const;
    // The timeline's music waveform and key lanes; null until the first timeline frame.
    MusicWaveform* getWaveform() const;
    KeyLaneView* getKeyLanes() const;

private:
    // Edits `text` in a growable buffer; true when it changed.
    bool inputText(const char* label, UString& text);
    // A key event while the overlay is hidden: a hotkey's press acts (in every play mode but
    // Production). True when the overlay is shown after it.
    bool hiddenKey(IWindowOpengl& window, const Event& event);
    // In the overlay's frame: Space and Backspace pressed in it, unless a text field takes them.
    void frameHotkeys(IWindowOpengl& window);
    // The overlay hides: what waits for its frames acts as it would have while hidden (the
    // hotkeys, F11 or F12 showing it again; a quit or Escape is decided); the rest goes.
    void dropTypedAhead(IWindowOpengl& window);
    // Escape, a quit, a close request, F11 or F12 in its turn.
    void decideTurn(IWindowOpengl& window, const Event& turn);
    bool decideQuit(bool escape);
    // A quit or Escape now would overtake keys typed before it.
    bool waitsItsTurn() const;

    bool created = false;
    ImGuiHelper imguiHelper;
    PacedInput pacedInput;
    // The window of the events, for an Escape press kept among them.
    const IWindowOpengl* inputWindow = nullptr;
    // Input went past ImGui while the overlay was hidden: its held keys and buttons are stale.
    bool imguiInputStale = false;
    InputController* inputController = nullptr;
    ITavorinApp* app;
    DemoPlayer* player;
    ImFont* fontSmaller = nullptr;
    ImFont* fontBigger = nullptr;
    std::unique_ptr<TextureAtlas> iconAtlas;
    UString iconColor;
    RgbaColorf backdropColor{0.0f, 0.0f, 0.0f, 0.0f};
    Midi midi;
    uint32_t axisIds[4] = {};
    uint32_t buttonIds[13] = {};
    ImGuiStyleHalix theme;
    std::unique_ptr<EditorCommands> commands;
    const UString* errorStripText = nullptr;
    // Shared by every text field: grows to the longest text edited, reused every frame.
    std::string editBuffer;
    // The waveform of the music file named `waveformMusic` (loaded again when the demo names
    // another), and the selected part's key lanes under the timeline.
    std::unique_ptr<MusicWaveform> waveform;
    UString waveformMusic;
    std::unique_ptr<KeyLaneView> keyLanes;
};

} // namespace Halix
