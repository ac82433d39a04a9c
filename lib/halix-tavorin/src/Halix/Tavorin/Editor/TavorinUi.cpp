// The editor overlay.
//
// Index:
//   [SECTION] construction, moves
//   [SECTION] lifecycle
//   [SECTION] hotkeys and actions
//   [SECTION] frame and layout
//   [SECTION] menus
//   [SECTION] main view and controls
//   [SECTION] panels and tabs

#include <Halix/Tavorin/Editor/TavorinUi.h>

#include <Halix/Gpu/Texture.h>
#include <Halix/Image/ColorGenerator.h>
#include <Halix/Input/InputController.h>
#include <Halix/Input/InputManager.h>
#include <Halix/Render/ClearFlag.h>
#include <Halix/Render/Render.h>
#include <Halix/Render/RenderStats.h>
#include <Halix/Render/TextureAtlas.h>
#include <Halix/System/Exceptions.h>
#include <Halix/System/File.h>
#include <Halix/System/FileReadRecorder.h>
#include <Halix/System/Logger.h>
#include <Halix/Tavorin/Beat/BeatClock.h>
#include <Halix/Tavorin/Beat/BeatGrid.h>
#include <Halix/Tavorin/Editor/EditorCommands.h>
#include <Halix/Tavorin/Editor/EditorTransport.h>
#include <Halix/Tavorin/Editor/ITavorinApp.h>
#include <Halix/Tavorin/Editor/ImGuiTimeLine.h>
#include <Halix/Tavorin/Editor/KeyLaneView.h>
#include <Halix/Tavorin/Editor/MusicWaveform.h>
#include <Halix/Tavorin/Player/DemoPart.h>
#include <Halix/Tavorin/Player/DemoPlayer.h>
#include <Halix/Tavorin/Settings/DemoPartSettings.h>
#include <Halix/Tavorin/Settings/FileMember.h>
#include <Halix/Time/Timestamp.h>

#include "EditorWidgets.h"

#include <imgui_internal.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "Halix/Tavorin/Reload/ReloadErrorStrip.h"

namespace Halix {

namespace {

// SDL3 key codes of the hotkeys.
constexpr KeyCode keySpace = 32;
constexpr KeyCode keyBackspace = 8;
constexpr KeyCode keyF11 = 0x40000044;
constexpr KeyCode keyF12 = 0x40000045;
constexpr KeyCode keyEscape = 27;

// The named colour "blenderbackground".
constexpr int backdropColorIndex = 29;

constexpr float mainControlsHeight = 48.0f;
// Inside the strip: a thin vertical padding and a thin horizontal scrollbar leave the icons room.
constexpr float mainControlsPaddingY = 4.0f;
constexpr float mainControlsScrollbarSize = 6.0f;
// The time slider never gets narrower than this; what does not fit scrolls.
constexpr float minTimeSliderWidth = 120.0f;
constexpr float minViewWidthSeconds = 1.0f;
constexpr float maxViewWidthSeconds = 36000.0f;

const char* const iconAtlasFiles[] = {"icon-av-grey600.json", "icon-av-white.json", "icon-image-grey600.json",
                                      "icon-image-white.json"};

// Names used every frame, built once so that drawing the controls allocates nothing.
struct ControlNames {
    UString fastRewind{"icon-ic_fast_rewind"};
    UString fastForward{"icon-ic_fast_forward"};
    UString skipPrevious{"icon-ic_skip_previous"};
    UString skipNext{"icon-ic_skip_next"};
    UString navigateBefore{"icon-ic_navigate_before"};
    UString navigateNext{"icon-ic_navigate_next"};
    UString play{"icon-ic_play_circle_outline"};
    UString pause{"icon-ic_pause_circle_outline"};
    UString idFastRewind{"fast_rewind"};
    UString idFastForward{"fast_forward"};
    UString idSkipPrevious{"skip_previous"};
    UString idSkipNext{"skip_next"};
    UString idNavigateBefore{"navigate_before"};
    UString idNavigateNext{"navigate_next"};
    UString idPlay{"play"};
    UString idPause{"pause"};
};

const ControlNames& controlNames()
{
    static const ControlNames names;
    return names;
}

// The atlas names "icon-av-<colour>" and "icon-image-<colour>" of the current icon colour.
struct AtlasNames {
    UString colour;
    UString av;
    UString image;
};

const AtlasNames& atlasNames(const UString& colour)
{
    static AtlasNames names;
    if (!(names.colour == colour)) {
        names.colour = colour;
        names.av = UString("icon-av-") + colour;
        names.image = UString("icon-image-") + colour;
    }
    return names;
}

// The height of the main controls' row: the strip less its padding and the room of the
// horizontal scrollbar, which shows only when the row is wider than the strip. Kept the same with
// and without the scrollbar, so that showing it does not change the row (and hide it again).
float mainControlsRowHeight()
{
    return mainControlsHeight - 2.0f * mainControlsPaddingY - mainControlsScrollbarSize;
}

ImVec4 toImVec4(const RgbaColorf& colour)
{
    return ImVec4(colour.r, colour.g, colour.b, colour.a);
}

bool fileExists(const char* name)
{
    std::error_code error;
    return std::filesystem::symlink_status(name, error).type() != std::filesystem::file_type::not_found;
}

// A font of the overlay's atlas, or null when the file or size is unusable (ImGui's built-in font
// is drawn then). A file that cannot be used is told once, with the member naming it
// (`fileFailed` is set then and makes later sizes of the same file return null at once).
ImFont* addFont(ImGuiHelper& imguiHelper, const UString& fileName, float size, const FileMember& member,
                bool& fileFailed)
{
    if (fileFailed) {
        return nullptr;
    }
    const std::string named =
        member.getDemoFile().isEmpty() ? std::string() : member.fieldText() + " [" + member.getDemoFile().c_str() + "]";
    if (!File::exists(fileName)) {
        LOG_ERROR("halix-tavorin", "Cannot load overlay font \"" << fileName.c_str() << "\"" << named);
        fileFailed = true;
        return nullptr;
    }
    if (!(size > 0.0f)) {
        LOG_ERROR("halix-tavorin", "Invalid overlay font size " << size << " for \"" << fileName.c_str() << "\"");
        return nullptr;
    }
    std::string error;
    ImFont* font = imguiHelper.addFont(fileName, size, error);
    if (font == nullptr) {
        // Live reload keeps the overlay that has its font; elsewhere the default font stands in.
        const UString text =
            "Cannot use font file \"" + fileName + "\" for the overlay: " + error.c_str() + named.c_str();
        if (!FileReadRecorder::noteFailure(fileName, text)) {
            LOG_ERROR("halix-tavorin", text);
        }
        fileFailed = true;
    }
    return font;
}

} // namespace

int TavorinUi::frameCount = 1;
float TavorinUi::viewWidthSeconds = 0.0f;
float TavorinUi::scrollPosSeconds = 0.0f;

// [SECTION] construction, moves

TavorinUi::TavorinUi(ITavorinApp& app, DemoPlayer& player)
    : app(&app)
    , player(&player)
{
}

// The same application and player, then the move assignment takes over the rest.
TavorinUi::TavorinUi(TavorinUi&& other)
    : TavorinUi(*other.app, *other.player)
{
    *this = std::move(other);
}

TavorinUi& TavorinUi::operator=(TavorinUi&& other)
{
    if (this != &other) {
        destroy();
        enableUi = other.enableUi;
        hotkeysEnabled = other.hotkeysEnabled;
        showPanels = other.showPanels;
        showMainControls = other.showMainControls;
        showLeftPanel = other.showLeftPanel;
        showRightPanel = other.showRightPanel;
        showHorizontalPanel = other.showHorizontalPanel;
        showImGuiDemo = other.showImGuiDemo;
        menuBarHeight = other.menuBarHeight;
        selectedDemoPart = other.selectedDemoPart;
        renderTexture = other.renderTexture;
        created = other.created;
        imguiHelper = std::move(other.imguiHelper);
        pacedInput = std::move(other.pacedInput);
        inputController = other.inputController;
        fontSmaller = other.fontSmaller;
        fontBigger = other.fontBigger;
        iconAtlas = std::move(other.iconAtlas);
        iconColor = std::move(other.iconColor);
        backdropColor = other.backdropColor;
        midi = other.midi;
        std::copy(std::begin(other.axisIds), std::end(other.axisIds), std::begin(axisIds));
        std::copy(std::begin(other.buttonIds), std::end(other.buttonIds), std::begin(buttonIds));
        theme = std::move(other.theme);
        commands = std::move(other.commands);
        errorStripText = other.errorStripText;
        waveform = std::move(other.waveform);
        waveformMusic = std::move(other.waveformMusic);
        keyLanes = std::move(other.keyLanes);
        other.errorStripText = nullptr;
        other.created = false;
        other.inputController = nullptr;
        other.fontSmaller = nullptr;
        other.fontBigger = nullptr;
        other.selectedDemoPart = nullptr;
        other.renderTexture = nullptr;
    }
    return *this;
}

TavorinUi::~TavorinUi()
{
    destroy();
}

// [SECTION] lifecycle

void TavorinUi::create(IWindowOpengl& window)
{
    HALIX_ASSERT_MSG("halix-tavorin", isCreated() == false, "Already created!");
    const DemoPlayerDebugSettings& debug = player->debug;
    const DemoPaths& paths = player->paths;

    imguiHelper.create(window, false);
    ImGui::SetCurrentContext(imguiHelper.getContext());
    try {
        const UString fontFile = paths.pathGuiFonts() + debug.fontFileName;
        // The font added first is the context's default: widgets are drawn at the smaller size.
        const FileMember fontMember("root.debug.font", player->json.fileName);
        bool fontFailed = false;
        fontSmaller = addFont(imguiHelper, fontFile, debug.fontSizeSmaller, fontMember, fontFailed);
        fontBigger = addFont(imguiHelper, fontFile, debug.fontSizeBigger, fontMember, fontFailed);

        if (debug.midiEnabled) {
            midi.printMidiDevices();
            midi.createAll();
            midi.printInitializedInputDevices();
            midi.printInitializedOutputDevices();
        }

        InputManager& inputManager = InputManager::instance();
        inputManager.enableJoysticksAndGamepads();
        LOG_INFO("halix-tavorin", inputManager.getJoystickInfo().c_str());
        inputController = inputManager.createInputController("joystick");
        commands = std::make_unique<EditorCommands>(*app, *player);
        commands->mapKeys(*inputController);
        char name[16]; // room for any int, so that no optimisation level sees a cut name
        for (int i = 0; i < 4; ++i) {
            std::snprintf(name, sizeof(name), "a%d", i + 1);
            axisIds[i] = inputController->mapJoystickAxisToAxis(name, i);
        }
        for (int i = 0; i < 13; ++i) {
            std::snprintf(name, sizeof(name), "b%d", i + 1);
            buttonIds[i] = inputController->mapJoystickButtonToButton(name, i);
        }

        iconAtlas = std::make_unique<TextureAtlas>();
        for (const char* file : iconAtlasFiles) {
            iconAtlas->loadTextureCssJson(window, paths.pathGuiIcons() + file);
        }
        iconColor = "white";
        backdropColor = ColorGenerator::getColor(ColorRgb(backdropColorIndex));

        theme.loadFromFile(paths.pathGuiStyles() + "blue-and-white.json");
        ImGui::SetCurrentContext(imguiHelper.getContext());
        theme.applyStyleToImGui();
    } catch (...) {
        inputController = nullptr;
        fontSmaller = nullptr;
        fontBigger = nullptr;
        if (iconAtlas) {
            iconAtlas->destroy();
        }
        imguiHelper.destroy();
        throw;
    }

    created = true;
    reset(window);
}

void TavorinUi::recreate(IWindowOpengl& window, const std::function<void()>& accept)
{
    TavorinUi fresh(*app, *player);
    try {
        fresh.create(window);
        if (accept) {
            accept();
        }
    } catch (...) {
        fresh.destroy();
        ImGui::SetCurrentContext(imguiHelper.getContext());
        throw;
    }
    fresh.enableUi = enableUi;
    fresh.hotkeysEnabled = hotkeysEnabled;
    fresh.showPanels = showPanels;
    fresh.showMainControls = showMainControls;
    fresh.showLeftPanel = showLeftPanel;
    fresh.showRightPanel = showRightPanel;
    fresh.showHorizontalPanel = showHorizontalPanel;
    fresh.selectedDemoPart = selectedDemoPart;
    fresh.errorStripText = errorStripText;
    // The editor's document, history and unsaved edits outlive the overlay's files.
    if (commands != nullptr) {
        commands->mapKeys(*fresh.inputController);
        fresh.commands = std::move(commands);
    }
    *this = std::move(fresh);
    ImGui::SetCurrentContext(imguiHelper.getContext());
}

void TavorinUi::reset(IWindowOpengl& window)
{
    HALIX_ASSERT_MSG("halix-tavorin", isCreated() == true, "DemoPart must be created before calling reset()");
    const DemoPlayerDebugSettings& debug = player->debug;
    if (debug.playMode == PlayMode::Development) {
        enableUi = debug.debugMode != DebugMode::Fullscreen;
        window.setMouseCursorShown(true);
    } else {
        enableUi = false;
        window.setMouseCursorShown(false);
    }
    showPanels = debug.debugMode == DebugMode::Editor;
    showMainControls = true;
    showRightPanel = true;
    showHorizontalPanel = true;
    showLeftPanel = false;
    showImGuiDemo = false;
    menuBarHeight = 0;
    selectedDemoPart = nullptr;
    renderTexture = nullptr;
}

void TavorinUi::destroy()
{
    if (!created) {
        return;
    }
    // The controller stays registered in the input manager.
    inputController = nullptr;
    fontSmaller = nullptr;
    fontBigger = nullptr;
    if (iconAtlas) {
        iconAtlas->destroy();
    }
    if (player->debug.midiEnabled) {
        midi.destroy();
    }
    selectedDemoPart = nullptr;
    renderTexture = nullptr;
    commands.reset();
    imguiHelper.destroy();
    created = false;
}

bool TavorinUi::isCreated() const
{
    return created;
}

DemoPart* TavorinUi::getSelectedDemoPart() const
{
    return selectedDemoPart;
}

void TavorinUi::setSelectedDemoPart(DemoPart* part)
{
    selectedDemoPart = part;
}

void TavorinUi::handleEvent(IWindowOpengl& window, const FrameTimestamp& time, const Event& event)
{
    inputWindow = &window;
    // Paced while the overlay draws its frames; hidden, it takes no keystrokes of its own, then or
    // when it shows again, and the hotkeys act at once, in their order.
    if (created && enableUi) {
        if (pacedInput.keep(event, imguiHelper, window)) {
            return;
        }
    } else if (PacedInput::isOverlayInput(event)) {
        imguiInputStale = true;
        if (created) {
            Event key = event;
            pacedInput.noteUnpaced(key);
            hiddenKey(window, key);
        }
        return;
    }
    imguiHelper.handleEvent(window, time, event);
}

bool TavorinUi::hiddenKey(IWindowOpengl& window, const Event& event)
{
    const Event::KeyboardEvent& key = event.keyboard;
    if (event.type != Event::Keyboard || key.kind != 1 || !key.pressed ||
        player->debug.playMode == PlayMode::Production || !hotkeysEnabled) {
        return enableUi;
    }
    // The frame keys repeat while held; the others act once a press.
    if (key.key == keyF11 && !key.repeat) {
        actionToggleFullscreen(window);
    } else if (key.key == keyF12 && !key.repeat) {
        actionToggleEditor(window);
    } else if (key.key == keySpace && !key.repeat) {
        actionPlayPause(window);
    } else if (key.key == keyBackspace && !key.repeat) {
        actionRewindToStart(window);
    } else if (commands != nullptr) {
        commands->pressKey(window, key.key, key.repeat);
    }
    return enableUi;
}

void TavorinUi::frameHotkeys(IWindowOpengl& window)
{
    // A text field being edited takes Space and Backspace as its own.
    if (!hotkeysEnabled || ImGui::GetIO().WantTextInput) {
        return;
    }
    const auto pressed = [](ImGuiKey key) {
        const ImGuiKeyData* data = ImGui::GetKeyData(key);
        return data->Down && data->DownDuration == 0.0f;
    };
    if (pressed(ImGuiKey_Space)) {
        actionPlayPause(window);
    }
    if (pressed(ImGuiKey_Backspace)) {
        actionRewindToStart(window);
    }
}

void TavorinUi::dropTypedAhead(IWindowOpengl& window)
{
    // What it drops (a key's release among it) never reaches ImGui.
    imguiInputStale = imguiInputStale || pacedInput.hasPending();
    pacedInput.drainHidden([this, &window](const Event& event) {
        if (event.type == Event::Keyboard && !EscapeKey::isEscape(event)) {
            return hiddenKey(window, event);
        }
        decideTurn(window, event);
        return enableUi;
    });
}

void TavorinUi::decideTurn(IWindowOpengl& window, const Event& turn)
{
    if (commands == nullptr) {
        return;
    }
    ImGui::SetCurrentContext(imguiHelper.getContext());
    if (PacedInput::isViewKey(turn)) {
        if (hotkeysEnabled && turn.keyboard.key == keyF11) {
            actionToggleFullscreen(window);
        } else if (hotkeysEnabled) {
            actionToggleEditor(window);
        }
    } else if (EscapeKey::isEscape(turn)) {
        const EscapeKey::Action action = commands->handleEscape(turn);
        enableUi = enableUi || action == EscapeKey::Action::Ask;
    } else {
        decideQuit(false);
    }
}

bool TavorinUi::hasPendingInput() const
{
    return pacedInput.hasPending();
}

bool TavorinUi::isQuitting() const
{
    return false;
}

void TavorinUi::quit() {}

bool TavorinUi::getEnableUi() const
{
    return enableUi;
}

void TavorinUi::setHotkeysEnabled(bool enabled)
{
    hotkeysEnabled = enabled;
}

void TavorinUi::updateRenderTexture(Texture* texture)
{
    renderTexture = texture;
}

ImGuiContext* TavorinUi::getImGuiContext() const
{
    return imguiHelper.getContext();
}

EditorCommands* TavorinUi::getCommands() const
{
    return commands.get();
}

ImFont* TavorinUi::getFontSmaller() const
{
    return fontSmaller;
}

MusicWaveform* TavorinUi::getWaveform() const
{
    return waveform.get();
}

KeyLaneView* TavorinUi::getKeyLanes() const
{
    return keyLanes.get();
}

ImFont* TavorinUi::getFontBigger() const
{
    return fontBigger;
}

// [SECTION] hotkeys and actions

void TavorinUi::handleInput(IWindowOpengl& window, const FrameTimestamp& time)
{
    if (inputController == nullptr) {
        return;
    }
    // The hotkeys act while the overlay is shown; while it is hidden, in every play mode but
    // Production.
    // The keys that act once a press do so as their events come (handleEvent) or in the overlay's
    // frame; the controller holds what is held (winding).
    const bool active = hotkeysEnabled && (enableUi || player->debug.playMode != PlayMode::Production);
    ImGui::SetCurrentContext(imguiHelper.getContext());
    commands->handleInput(window, *inputController, time.dt.asSeconds(), active, enableUi);
    inputController->resetBoth();
    // The question needs the overlay on screen: hidden, it would wait unseen.
    if (commands->watchDemoFile()) {
        enableUi = true;
    }
    if (!enableUi) {
        dropTypedAhead(window);
    }
}

void TavorinUi::actionPlayPause(IWindowOpengl&)
{
    EditorTransport::playPause(*player);
}

bool TavorinUi::requestQuit(bool escape)
{
    if (commands == nullptr) {
        app->quit();
        return true;
    }
    // Keys typed before it act first: it takes its turn among them.
    if (waitsItsTurn()) {
        pacedInput.keepTurn(escape ? Event::key(0, keyEscape, 0, 0, true, false) : Event::quit());
        return false;
    }
    const bool quits = decideQuit(escape);
    if (!quits) {
        pacedInput.holdNextFrame();
    }
    return quits;
}

bool TavorinUi::decideQuit(bool escape)
{
    ImGui::SetCurrentContext(imguiHelper.getContext());
    // The question needs the overlay on screen.
    enableUi = enableUi || commands->getEditor().isModified();
    return commands->requestQuit(escape);
}

bool TavorinUi::waitsItsTurn() const
{
    return created && enableUi && !pacedInput.isQuiet(imguiHelper.getContext());
}

EscapeKey::Action TavorinUi::handleEscape(const Event& event)
{
    if (commands == nullptr) {
        const EscapeKey::Action action = EscapeKey::decide(event, EscapeKey::Overlay());
        if (action == EscapeKey::Action::Quit) {
            app->quit();
        }
        return action;
    }
    Event key = event;
    if (inputWindow != nullptr && created && enableUi) {
        pacedInput.notePress(key, imguiHelper, *inputWindow);
    } else {
        pacedInput.noteUnpaced(key);
    }
    // A press waits for the keys typed before it, and then acts on what they left.
    if (EscapeKey::isEscape(key) && key.keyboard.pressed && !key.keyboard.repeat && waitsItsTurn()) {
        pacedInput.keepTurn(key);
        return EscapeKey::Action::None;
    }
    ImGui::SetCurrentContext(imguiHelper.getContext());
    const EscapeKey::Action action = commands->handleEscape(key);
    enableUi = enableUi || action == EscapeKey::Action::Ask;
    if (action == EscapeKey::Action::Close || action == EscapeKey::Action::Ask) {
        // A key typed right after it reaches what it leaves open.
        pacedInput.holdNextFrame();
    }
    return action;
}

void TavorinUi::actionRewindToStart(IWindowOpengl& window)
{
    const DemoPlayerDebugSettings& debug = player->debug;
    player->gotoAbsolute(window, debug.playbackRangeEnabled ? debug.playbackRange.first : 0.0);
}

void TavorinUi::actionToggleFullscreen(IWindowOpengl& window)
{
    stepView(true, enableUi, showPanels);
    window.setMouseCursorShown(player->debug.playMode == PlayMode::Development || enableUi);
}

void TavorinUi::actionToggleEditor(IWindowOpengl&)
{
    stepView(false, enableUi, showPanels);
}

void TavorinUi::stepView(bool fullscreenKey, bool& shown, bool& panels)
{
    if (!shown) {
        shown = true;
        panels = !fullscreenKey;
    } else if (panels) {
        // F11 keeps the overlay without its panels; F12 hides it with them still on.
        panels = !fullscreenKey;
        shown = fullscreenKey;
    } else if (fullscreenKey) {
        shown = false;
    } else {
        panels = true;
    }
}

UString TavorinUi::actionScreenshot()
{
    // Screenshots of earlier runs in the folder are kept: the number goes on past them.
    char name[32];
    int number = std::max(frameCount, 1);
    for (;;) {
        std::snprintf(name, sizeof(name), "frame-%08d.png", number);
        if (!fileExists(name) || number == INT_MAX) {
            break;
        }
        ++number;
    }
    frameCount = number < INT_MAX ? number + 1 : number;
    if (!app->saveRenderFboToFile(name, ImageSaveFormat::Png)) {
        LOG_ERROR("halix-tavorin", "Cannot save screenshot to \"" << name << "\".");
        return UString();
    }
    // The folder is the working folder, which the log does not show: the line names the whole path.
    std::error_code error;
    const std::filesystem::path path = std::filesystem::absolute(name, error);
    LOG_INFO("halix-tavorin", "Saved screenshot to \"" << (error ? std::string(name) : path.string()) << "\".");
    return UString(name);
}

// [SECTION] frame and layout

void TavorinUi::render(IWindowOpengl& window, const FrameTimestamp& time)
{
    // While the overlay is shown every key comes with its text, also one typed before the field it
    // is for has the keyboard (the platform gives a key no text while text input is off): the
    // paced input holds it until the field is there.
    imguiHelper.setTextInputKept(enableUi && created);
    if (!enableUi || !created) {
        return;
    }
    Render::clearScreen(ClearFlag::ColorDepthStencil, backdropColor);
    if (imguiInputStale) {
        // What ImGui held when the overlay was hidden is over: the keys and buttons let go since
        // never reached it.
        imguiInputStale = false;
        ImGui::SetCurrentContext(imguiHelper.getContext());
        ImGuiIO& io = ImGui::GetIO();
        io.ClearEventsQueue();
        io.ClearInputKeys();
        io.ClearInputMouse();
    }
    pacedInput.beforeFrame(imguiHelper, window);
    imguiHelper.newFrame(window, time, false);
    pacedInput.afterNewFrame(imguiHelper.getContext());
    ImGui::SetCurrentContext(imguiHelper.getContext());
    ImGui::GetStyle().WindowRounding = 0.0f;

    commands->beginFrame();
    // While a whole reload replaces the demo, the menus and panels show it but take no edits.
    const bool editable = commands->acceptsEdits();
    ImGui::BeginDisabled(!editable);
    menuBar(window);
    ImGui::EndDisabled();

    if (showImGuiDemo) {
        ImGui::SetNextWindowPos(ImVec2(650.0f, 20.0f), ImGuiCond_Once);
        ImGui::ShowDemoWindow(&showImGuiDemo);
    }

    const Vector2i drawable = window.getDrawableSize();
    const int width = drawable.x;
    const int height = drawable.y;
    const int menu = menuBarHeight;
    const int left = width / 5;
    const int right = width / 3;
    const int bottom = height / 3;
    const bool panels = showPanels;
    const int mainX = panels && showLeftPanel ? left : 0;
    const int mainWidth = width - (panels && showLeftPanel ? left : 0) - (panels && showRightPanel ? right : 0);
    const int mainHeight =
        height - menu - static_cast<int>(mainControlsHeight) - (panels && showHorizontalPanel ? bottom : 0);

    panelMainView(window, ImVec2(static_cast<float>(mainX), static_cast<float>(menu)),
                  ImVec2(static_cast<float>(mainWidth), static_cast<float>(mainHeight)));

    const ImGuiWindowFlags fixed = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                   ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse;
    if (showMainControls) {
        ImGui::SetNextWindowPos(ImVec2(static_cast<float>(mainX), static_cast<float>(menu + mainHeight)),
                                ImGuiCond_Always, ImVec2(0.0f, 0.0f));
        ImGui::SetNextWindowSize(ImVec2(static_cast<float>(mainWidth), mainControlsHeight), ImGuiCond_Always);
        // One row as tall as the room left beside the scrollbar: the strip scrolls sideways when
        // the window is too narrow for its row, never up and down.
        ImGui::SetNextWindowContentSize(ImVec2(0.0f, mainControlsRowHeight()));
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding,
                            ImVec2(ImGui::GetStyle().WindowPadding.x, mainControlsPaddingY));
        ImGui::PushStyleVar(ImGuiStyleVar_ScrollbarSize, mainControlsScrollbarSize);
        ImGui::Begin("Main controls", nullptr, fixed | ImGuiWindowFlags_HorizontalScrollbar);
        panelMainControls(window);
        ImGui::End();
        ImGui::PopStyleVar(2);
    }

    ImGui::BeginDisabled(!editable);
    if (panels) {
        if (showLeftPanel) {
            ImGui::SetNextWindowPos(ImVec2(0.0f, static_cast<float>(menu)), ImGuiCond_Always, ImVec2(0.0f, 0.0f));
            ImGui::SetNextWindowSize(
                ImVec2(static_cast<float>(left),
                       static_cast<float>(height - menu - (showHorizontalPanel ? bottom : 0))),
                ImGuiCond_Always);
            ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
            ImGui::Begin("Left panel", nullptr, fixed);
            panelLeft(window);
            ImGui::End();
            ImGui::PopStyleVar();
        }
        if (showRightPanel) {
            ImGui::SetNextWindowPos(ImVec2(static_cast<float>(width - right), static_cast<float>(menu)),
                                    ImGuiCond_Always, ImVec2(0.0f, 0.0f));
            ImGui::SetNextWindowSize(ImVec2(static_cast<float>(right), static_cast<float>(height - menu)),
                                     ImGuiCond_Always);
            ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
            ImGui::Begin("Right panel", nullptr, fixed);
            panelRight(window);
            ImGui::End();
            ImGui::PopStyleVar();
        }
        if (showHorizontalPanel) {
            const ImVec2 size(static_cast<float>(width - (showRightPanel ? right : 0)), static_cast<float>(bottom));
            ImGui::SetNextWindowPos(ImVec2(0.0f, static_cast<float>(height - bottom)), ImGuiCond_Always,
                                    ImVec2(0.0f, 0.0f));
            ImGui::SetNextWindowSize(size, ImGuiCond_Always);
            ImGui::SetNextWindowContentSize(size);
            ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
            ImGui::Begin("Tavorin", nullptr, fixed);
            panelHorizontal(window);
            ImGui::End();
            ImGui::PopStyleVar();
        }
    }
    ImGui::EndDisabled();
    commands->endFrame(window, selectedDemoPart);
    frameHotkeys(window);
    Event turn;
    if (pacedInput.takeTurn(turn)) {
        decideTurn(window, turn);
    }

    if (errorStripText != nullptr && !errorStripText->isEmpty()) {
        ReloadErrorStrip::draw(*errorStripText, fontSmaller, static_cast<float>(menu), static_cast<float>(width));
    }
    imguiHelper.render(window, window.getDrawableViewporti());
    pacedInput.afterFrame(imguiHelper.getContext());
    // Hidden by this frame: the keys after what hid it act as they would have while hidden.
    if (!enableUi) {
        dropTypedAhead(window);
    }
}

void TavorinUi::setErrorStripText(const UString* text)
{
    errorStripText = text;
}

void TavorinUi::renderErrorStrip(IWindowOpengl& window, const FrameTimestamp& time)
{
    if (!created || errorStripText == nullptr || errorStripText->isEmpty()) {
        return;
    }
    imguiHelper.newFrame(window, time, false);
    ImGui::SetCurrentContext(imguiHelper.getContext());
    ReloadErrorStrip::draw(*errorStripText, fontSmaller, 0.0f, static_cast<float>(window.getDrawableSize().x));
    imguiHelper.render(window, window.getDrawableViewporti());
}

// [SECTION] menus

void TavorinUi::menuBar(IWindowOpengl& window)
{
    const float width = static_cast<float>(window.getDrawableSize().x);
    if (!ImGui::BeginMainMenuBar()) {
        return;
    }
    if (ImGui::BeginMenu("File")) {
        menuBarFile(window);
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("Edit")) {
        menuBarEdit(window);
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("View")) {
        menuBarView(window);
        ImGui::EndMenu();
    }
    commands->menuBarStatus();

    const float framerate = ImGui::GetIO().Framerate;
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    char frameText[256];
    std::snprintf(frameText, sizeof(frameText), "%.2f ms (%.1f FPS)", 1000.0f / framerate, framerate);
    const float frameTextWidth = ImGui::CalcTextSize(frameText).x;
    ImGui::SameLine(width - frameTextWidth - 2.0f * spacing, 0.0f);
    ImGui::Text("%s", frameText);

    char statsText[256];
    std::snprintf(statsText, sizeof(statsText), "Stats: %s", RenderStats::toString().c_str());
    ImGui::SameLine(width - frameTextWidth - ImGui::CalcTextSize(statsText).x - 8.0f * spacing, 0.0f);
    ImGui::Text("%s", statsText);

    menuBarHeight = static_cast<int>(ImGui::GetWindowSize().y);
    ImGui::EndMainMenuBar();
}

void TavorinUi::menuBarFile(IWindowOpengl& window)
{
    if (ImGui::MenuItem("Screenshot")) {
        actionScreenshot();
    }
    commands->menuFile(window);
    ImGui::Separator();
    if (ImGui::MenuItem("Quit", "Alt+F4")) {
        decideQuit(false);
    }
}

void TavorinUi::menuBarEdit(IWindowOpengl& window)
{
    commands->menuEdit(window, selectedDemoPart);
}

void TavorinUi::menuBarView(const IWindowOpengl&)
{
    ImGui::MenuItem("Fullscreen", "F11", &enableUi);
    ImGui::MenuItem("Toggle panels", "F12", &showPanels);
    ImGui::MenuItem("Left panel", nullptr, &showLeftPanel);
    ImGui::MenuItem("Right panel", nullptr, &showRightPanel);
    ImGui::MenuItem("Horizontal panel", nullptr, &showHorizontalPanel);
    ImGui::MenuItem("ImGui Demo", nullptr, &showImGuiDemo);
}

// [SECTION] main view and controls

void TavorinUi::fitImage(const ImVec2& viewSize, float aspect, ImVec2& imageSize, ImVec2& padding)
{
    if (!(aspect > 0.0f) || !std::isfinite(aspect)) {
        imageSize = viewSize;
        padding = ImVec2(0.0f, 0.0f);
        return;
    }
    const float width = static_cast<float>(static_cast<int>(viewSize.x));
    const float height = static_cast<float>(static_cast<int>(viewSize.y));
    if (width > aspect * height) {
        imageSize = ImVec2(aspect * height, height);
    } else {
        imageSize = ImVec2(width, width / aspect);
    }
    padding = ImVec2((viewSize.x - imageSize.x) * 0.5f, (viewSize.y - imageSize.y) * 0.5f);
}

float TavorinUi::initialViewWidthSeconds(double durationSeconds)
{
    // Kept within the zoom range: a demo without a duration still gets a usable view.
    const double width = 1.15 * durationSeconds;
    if (!(width >= minViewWidthSeconds)) {
        return minViewWidthSeconds;
    }
    return static_cast<float>(std::min(width, static_cast<double>(maxViewWidthSeconds)));
}

void TavorinUi::panelMainView(const IWindowOpengl&, const ImVec2& position, const ImVec2& size)
{
    ImGui::SetNextWindowPos(position, ImGuiCond_Always, ImVec2(0.0f, 0.0f));
    ImGui::SetNextWindowSize(size, ImGuiCond_Always);
    ImVec2 imageSize(0.0f, 0.0f);
    ImVec2 padding(0.0f, 0.0f);
    if (renderTexture != nullptr) {
        float aspect = player->general.contentAspectRatio.value;
        if (!(aspect > 0.0f)) {
            aspect = renderTexture->getAspectRatioTarget().value;
        }
        fitImage(size, aspect, imageSize, padding);
    }
    ImGui::PushStyleColor(ImGuiCol_WindowBg, toImVec4(player->general.borderColor));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, padding);
    ImGui::Begin("Main view", nullptr,
                 ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse |
                     ImGuiWindowFlags_NoCollapse);
    if (renderTexture != nullptr) {
        // Frame-buffer rows run bottom-up: the flipped v shows the demo upright.
        ImGui::Image(ImTextureRef(static_cast<ImTextureID>(renderTexture->getHandle())), imageSize,
                     ImVec2(0.0f, 1.0f), ImVec2(1.0f, 0.0f));
    }
    ImGui::End();
    ImGui::PopStyleVar();
    ImGui::PopStyleColor();
}

bool TavorinUi::imguiImageButton(const UString& atlasName, const UString& areaName, const UString& id,
                                 const RgbaColorf& backgroundColor, const RgbaColorf& tintColor) const
{
    const TextureArea area = iconAtlas->getTextureArea(atlasName, areaName);
    const Vector2f resolution = area.texture->getResolutionf();
    const Rect<int>& rect = area.area;
    const ImVec2 uv0(static_cast<float>(rect.x) / resolution.x, static_cast<float>(rect.y) / resolution.y);
    const ImVec2 uv1(static_cast<float>(rect.x + rect.width - 1) / resolution.x,
                     static_cast<float>(rect.y + rect.height - 1) / resolution.y);
    // An icon taller than the strip's row is drawn smaller, keeping its aspect, so that the whole
    // button shows.
    const float room = mainControlsRowHeight() - 2.0f * ImGui::GetStyle().FramePadding.y;
    const float height = static_cast<float>(rect.height);
    const float scale = height > room && room > 0.0f ? room / height : 1.0f;
    ImGui::PushID(id.c_str());
    const bool clicked = ImGui::ImageButton(
        id.c_str(), ImTextureRef(static_cast<ImTextureID>(area.texture->getHandle())),
        ImVec2(std::floor(static_cast<float>(rect.width) * scale), std::floor(height * scale)), uv0, uv1,
        toImVec4(backgroundColor), toImVec4(tintColor));
    ImGui::PopID();
    return clicked;
}

void TavorinUi::panelMainControls(IWindowOpengl& window)
{
    const ControlNames& names = controlNames();
    const AtlasNames& atlases = atlasNames(iconColor);
    const RgbaColorf none(0.0f, 0.0f, 0.0f, 0.0f);
    const RgbaColorf white(1.0f, 1.0f, 1.0f, 1.0f);

    // The row's top: the text button, the clock and the slider are centred on the icons' height.
    const float rowTop = ImGui::GetCursorPosY();
    const float rowHeight = mainControlsRowHeight();
    ImGui::BeginGroup();
    ImGui::PushID("tavorinMainControls");
    const ImGuiIO& io = ImGui::GetIO();
    using Control = EditorCommands::Control;
    const auto control = [&](const UString& atlas, const UString& area, const UString& id, Control which) {
        const bool clicked = imguiImageButton(atlas, area, id, none, white);
        // Winding lasts while the button is held; the others act on the click.
        if (which == Control::WindBack || which == Control::WindForward ? ImGui::IsItemActive() : clicked) {
            commands->control(window, which, io.KeyShift, io.KeyCtrl);
        }
        ImGui::SameLine(0.0f, -1.0f);
    };
    control(atlases.av, names.fastRewind, names.idFastRewind, Control::WindBack);
    control(atlases.av, names.fastForward, names.idFastForward, Control::WindForward);
    control(atlases.av, names.skipPrevious, names.idSkipPrevious, Control::SkipPrevious);
    control(atlases.av, names.skipNext, names.idSkipNext, Control::SkipNext);
    control(atlases.image, names.navigateBefore, names.idNavigateBefore, Control::StepBack);
    // The text button is as tall as the slider: centred on the icons like it.
    const float sliderTop = rowTop + std::floor(0.5f * (rowHeight - ImGui::GetFrameHeight()));
    ImGui::SetCursorPosY(sliderTop);
    if (ImGui::Button("Open")) {
        commands->askOpen();
    }
    ImGui::SameLine(0.0f, -1.0f);
    ImGui::SetCursorPosY(rowTop);
    const bool paused = player->playState == PlayState::Paused;
    if (imguiImageButton(atlases.av, paused ? names.play : names.pause, paused ? names.idPlay : names.idPause, none,
                         white)) {
        actionPlayPause(window);
    }
    ImGui::SameLine(0.0f, -1.0f);
    control(atlases.image, names.navigateNext, names.idNavigateNext, Control::StepForward);
    ImGui::PopID();
    ImGui::EndGroup();
    ImGui::SameLine(0.0f, -1.0f);

    // Past the buttons the slider takes 0.6 of what is left, less where the clock and the
    // duration would not fit beside it, but never less than its minimum width: in a narrow strip
    // the slider and the duration after it run on and the strip scrolls. The clock is measured as
    // the duration text, which is at least as wide, so that the slider does not jitter.
    const UString durationText = Timestamp::seconds(player->general.duration).asDigitalClockString(true, false);
    const ImGuiStyle& style = ImGui::GetStyle();
    const float available = ImGui::GetContentRegionAvail().x;
    const float texts =
        2.0f * ImGui::CalcTextSize(durationText.c_str()).x + style.ItemSpacing.x + style.ItemInnerSpacing.x;
    ImGui::PushItemWidth(std::max(std::min(0.6f * available, available - texts), minTimeSliderWidth));
    ImGui::BeginGroup();
    // The clock's text on the slider's line.
    ImGui::SetCursorPosY(sliderTop);
    ImGui::AlignTextToFramePadding();
    const UString clock = Timestamp::seconds(player->currentSeconds).asDigitalClockString(true, false);
    ImGui::Text("%s", clock.c_str());
    ImGui::SameLine(0.0f, -1.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0.0f, 2.0f));
    ImGui::SetCursorPosY(sliderTop);
    float value = static_cast<float>(player->currentSeconds);
    // A typed (Ctrl+click) "nan" or "inf" is refused, as in the other number fields.
    if (ImGui::SliderFloat(durationText.c_str(), &value, 0.0f, static_cast<float>(player->general.duration), "",
                           0) &&
        std::isfinite(value)) {
        player->gotoAbsolute(window, static_cast<double>(value));
    }
    ImGui::PopStyleVar(1);
    ImGui::EndGroup();
    ImGui::PopItemWidth();
}

// [SECTION] panels and tabs

bool TavorinUi::inputText(const char* label, UString& text)
{
    editBuffer.assign(text.c_str());
    if (inputTextGrowing(label, editBuffer)) {
        text = UString(editBuffer.c_str());
        return true;
    }
    return false;
}

void TavorinUi::panelLeft(const IWindowOpengl&)
{
    ImGui::Text("Left panel");
}

void TavorinUi::panelRight(const IWindowOpengl& window)
{
    if (ImGui::BeginTabBar("#rightPanelTabs", 0)) {
        if (ImGui::BeginTabItem("DemoPart")) {
            tabDemoPart(window);
            ImGui::EndTabItem();
        }
        if (ImGui::BeginTabItem("Material")) {
            tabMaterial(window);
            ImGui::EndTabItem();
        }
        if (ImGui::BeginTabItem("Postproc")) {
            tabPostProc(window);
            ImGui::EndTabItem();
        }
        if (ImGui::BeginTabItem("Demo")) {
            tabDemo(window);
            ImGui::EndTabItem();
        }
        ImGui::EndTabBar();
    }
}

void TavorinUi::panelHorizontal(IWindowOpengl& window)
{
    ImGui::PushID("HorizontalPanel/Timeline");
    tabTimeline(window);
    ImGui::PopID();
}

void TavorinUi::tabDemoPart(const IWindowOpengl&)
{
    if (selectedDemoPart == nullptr) {
        ImGui::Text("No DemoPart selected");
        return;
    }
    DemoPart* part = selectedDemoPart;
    ImGui::Text("Info");
    // Each widget reads the settings right before it is drawn, so an edit shows at once.
    bool changed = inputText("Name", part->getSettings().name);
    changed = inputText("Type", part->getSettings().type) || changed;

    float start = static_cast<float>(part->getSettings().start);
    // A typed "nan" or "inf" is refused here and below: the demo file cannot hold it.
    if (ImGui::InputFloat("Start", &start, 0.25f, 1.0f, "%.3f") && std::isfinite(start)) {
        changed = player->moveDemoPart(part, static_cast<double>(start)) || changed;
        player->updateSubsequentPriorities();
    }
    float duration = static_cast<float>(part->getSettings().duration);
    if (ImGui::InputFloat("Duration", &duration, 0.25f, 1.0f, "%.3f") && std::isfinite(duration)) {
        changed = player->resizeDemoPart(part, static_cast<double>(duration)) || changed;
        player->updateSubsequentPriorities();
    }
    int priority = part->getSettings().priority;
    if (ImGui::InputInt("Priority", &priority, 1, 5)) {
        part->getSettings().priority = priority;
        player->updateSubsequentPriorities();
        changed = true;
    }
    int order = part->getSettings().jsonOrder;
    if (ImGui::InputInt("Order", &order, 1, 5)) {
        part->getSettings().jsonOrder = order;
        player->updateSubsequentPriorities();
    }
    if (changed) {
        commands->getEditor().partSettingsChanged(*part);
    }
    ImGui::Text("Parameters");
    commands->parameters(part);
}

void TavorinUi::tabMaterial(const IWindowOpengl&)
{
    ImGui::Text("- Textures");
    ImGui::Text("- Shaders");
    ImGui::Text("...");
}

void TavorinUi::tabPostProc(const IWindowOpengl&)
{
    ImGui::Text("...");
}

void TavorinUi::tabDemo(const IWindowOpengl&)
{
    TavorinDemoGeneralSettings& general = player->general;
    DemoPlayerDebugSettings& debug = player->debug;
    DemoPaths& paths = player->paths;
    ImGui::PushID("RightPanel/Demo");

    ImGui::Text("Info");
    bool changed = inputText("Name", general.name);
    changed = inputText("Version", general.version) || changed;
    changed = inputText("Author(s)", general.authors) || changed;

    ImGui::Text("Playback");
    const char* const playModes[] = {"Production", "Development"};
    int playModeItem = debug.playMode == PlayMode::Production ? 0 : 1;
    const int shownItem = playModeItem;
    if (ImGui::Combo("Play mode", &playModeItem, playModes, 2, -1) && playModeItem != shownItem) {
        debug.playMode = playModeItem == 0 ? PlayMode::Production : PlayMode::Development;
        changed = true;
    }
    float duration = static_cast<float>(general.duration);
    if (ImGui::InputFloat("Duration", &duration, 1.0f, 5.0f, "%.3f") && std::isfinite(duration)) {
        general.duration = static_cast<double>(duration);
        changed = true;
    }
    changed = ImGui::Checkbox("Loop", &general.loop) || changed;

    ImGui::Text("Debug playback range");
    float rangeStart = static_cast<float>(debug.playbackRange.first);
    float rangeEnd = static_cast<float>(debug.playbackRange.second);
    if (ImGui::SliderFloat("Start", &rangeStart, 0.0f, rangeEnd - 0.5f, "%.3f") && std::isfinite(rangeStart)) {
        debug.playbackRange.first = static_cast<double>(rangeStart);
        changed = true;
    }
    if (ImGui::SliderFloat("End", &rangeEnd, rangeStart + 0.5f, static_cast<float>(general.duration), "%.3f") &&
        std::isfinite(rangeEnd)) {
        debug.playbackRange.second = static_cast<double>(rangeEnd);
        changed = true;
    }

    ImGui::Text("Target FPS");
    float targetFps = static_cast<float>(general.targetFps);
    if (ImGui::SliderFloat("Target FPS", &targetFps, 5.0f, 100.0f, "%.3f") && std::isfinite(targetFps)) {
        general.targetFps = static_cast<double>(targetFps);
        changed = true;
    }

    ImGui::Text("Music");
    changed = inputText("File name", general.musicFileName) || changed;

    ImGui::Text("Paths");
    changed = inputText("Models", paths.models) || changed;
    changed = inputText("Shaders", paths.shaders) || changed;
    changed = inputText("Music##Paths", paths.music) || changed;
    changed = inputText("Textures", paths.textures) || changed;
    changed = inputText("Fonts", paths.fonts) || changed;
    changed = inputText("Particles", paths.particles) || changed;
    changed = inputText("GUI", paths.gui) || changed;

    if (changed) {
        commands->getEditor().demoSettingsChanged();
    }
    ImGui::PopID();
}

void TavorinUi::tabTimeline(IWindowOpengl& window)
{
    float time = static_cast<float>(player->currentSeconds);
    static bool viewWidthSet = false;
    if (!viewWidthSet) {
        viewWidthSeconds = initialViewWidthSeconds(player->general.duration);
        viewWidthSet = true;
    }
    if (waveform == nullptr) {
        waveform = std::make_unique<MusicWaveform>();
        keyLanes = std::make_unique<KeyLaneView>();
    }
    if (!(player->general.musicFileName == waveformMusic)) {
        waveformMusic = player->general.musicFileName;
        if (waveformMusic.isEmpty()) {
            waveform->clear();
        } else {
            waveform->load(player->paths.pathMusic() + waveformMusic);
        }
    }
    const BeatGrid grid = BeatGrid::fromState(BeatClock::instance().state());
    TimeLineLayers layers;
    layers.waveform = waveform.get();
    layers.grid = &grid;
    // Two captures: small enough for std::function to hold without allocating.
    layers.below = [this, &grid](const TimeLineView& view) {
        keyLanes->draw(view, commands->getEditor(), *player, selectedDemoPart, grid);
    };
    ImGui::PushFont(fontSmaller, fontSmaller != nullptr ? fontSmaller->LegacySize : 0.0f);
    demoTimeLine(*player, &time, &scrollPosSeconds, &viewWidthSeconds, &selectedDemoPart, &layers);
    ImGui::PopFont();
    double seek = keyLanes->takeSeek();
    if (!std::isnan(seek)) {
        // The keys' seeks (go-to, a key selected, the bar steps) can leave the view: it follows,
        // the playhead in its middle, at the same zoom.
        const auto playhead = static_cast<float>(seek);
        if (playhead < scrollPosSeconds || playhead > scrollPosSeconds + viewWidthSeconds) {
            scrollPosSeconds = std::max(0.0f, playhead - 0.5f * viewWidthSeconds);
        }
    } else {
        seek = layers.seekSeconds;
    }
    if (!std::isnan(seek)) {
        player->gotoAbsolute(window, seek);
    }
}

} // namespace Halix
