// The editor overlay in a hidden window: created from a small test demo with the build's GUI
// data, driven with injected key events and ImGui input, its frames drawn into the harness's
// target and read back.

#include <Halix/Tavorin/Editor/TavorinUi.h>

#include <Halix/Audio/IAudioManagerDemo.h>
#include <Halix/Gpu/Fbo.h>
#include <Halix/Gpu/Texture.h>
#include <Halix/Gpu/TextureParameters.h>
#include <Halix/Image/Image.h>
#include <Halix/Input/InputManager.h>
#include <Halix/Render/Render.h>
#include <Halix/System/Exceptions.h>
#include <Halix/Tavorin/Editor/EditorCommands.h>
#include <Halix/Tavorin/Editor/ITavorinApp.h>
#include <Halix/Tavorin/Editor/ImGuiTimeLine.h>
#include <Halix/Tavorin/Player/DemoPart.h>
#include <Halix/Tavorin/Player/DemoPlayer.h>
#include <Halix/Tavorin/Settings/DemoPartSettings.h>

#include "support/DemoFiles.h"
#include "support/NullWindow.h"
#include "support/OverlayFakes.h"

#include <EventInjector.h>
#include <GlHarness.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace Halix;
using HalixTest::FakeApp;
using HalixTest::RecordingAudio;

namespace {

// Key codes as the platform's key events carry them; press() injects each with no modifier bits.
constexpr KeyCode keySpace = 32;
constexpr KeyCode keyBackspace = 8;
constexpr KeyCode keyF11 = 0x40000044;
constexpr KeyCode keyF12 = 0x40000045;

// Records the pointer's visibility.
class CursorWindow : public HalixTest::NullWindow {
public:
    // Each call appends, so a test sees every change of the pointer's visibility in order; one
    // reset() gives exactly one entry.
    std::vector<bool> shown;
    void setMouseCursorShown(bool visible) override { shown.push_back(visible); }
};

class TavorinUiTest : public GlTest {
protected:
    // The resolution is set before the base suite set-up so the hidden window is 320 x 180; the
    // panel layout, the narrow main controls and the screenshot size below all depend on it.
    static void SetUpTestSuite()
    {
        suiteResolution = Vector2i(320, 180);
        GlTest::SetUpTestSuite();
        InputManager::instance().create();
    }

    RecordingAudio audio;
    FakeApp app;
    DemoPlayer player;
    // Held by pointer so a test can drop the overlay and build another against the same player, as
    // the font and theme tests do.
    std::unique_ptr<TavorinUi> ui;
    EventInjector injector;
    Texture red;

    void SetUp() override
    {
        GlTest::SetUp();
        // The duration is set after the overlay starts, so the main controls show 100 s as
        // "01:40.000". The flush drops whatever the start-up queued, so press() delivers only its
        // own events.
        ui = HalixTest::startOverlay(harness(), HalixTest::demoFile("edits.json"), player, audio, app);
        player.general.duration = 100.0;
        injector.flush();
    }

    void TearDown() override
    {
        // The overlay goes first, before the player it was built with is destroyed.
        ui.reset();
        red.destroy();
        player.destroy();
        GlTest::TearDown();
    }

    // Press and release of `key` through the platform's event queue, then the overlay's input
    // steps and frames (while it is shown) until it has taken them.
    void press(KeyCode key)
    {
        WindowOpengl& window = harness().getWindow();
        // Both the press and the release go into the queue before any of it is read, so they
        // arrive in one batch as a fast keystroke would.
        injector.pushKey(window.getWindowId(), key, 0, true);
        injector.pushKey(window.getWindowId(), key, 0, false);
        Event event;
        while (window.pollEvent(event)) {
            ui->handleEvent(window, FrameTimestamp(), event);
        }
        ui->handleInput(window, FrameTimestamp());
        // Paced input passes on one keystroke a frame, so frames are drawn until nothing is
        // pending. The loop stops when the overlay is hidden, since no frame is drawn then, and
        // after 16 frames at most.
        for (int frame = 0; frame < 16 && ui->getEnableUi() && ui->hasPendingInput(); ++frame) {
            ui->render(window, FrameTimestamp());
            ui->handleInput(window, FrameTimestamp());
        }
    }

    // "hidden", "fullscreen" or "editor".
    std::string view() const
    {
        // showPanels can still be true while the overlay is hidden; hidden is checked first so
        // that case reads "hidden".
        if (!ui->enableUi) {
            return "hidden";
        }
        return ui->showPanels ? "editor" : "fullscreen";
    }

    // One overlay frame into the harness's target.
    void renderFrame()
    {
        // Binding first sends the frame into the target that expectPixel and readPixel read.
        harness().bindTarget();
        ui->render(harness().getWindow(), FrameTimestamp());
    }

    void makeRedTexture(const Vector2i& size)
    {
        // Nearest filtering keeps every sampled pixel pure red, so the probes a few pixels inside
        // the image's edges see no blend with the border.
        red.createEmpty(harness().getWindow(), size,
                        TextureParameters("red", TexturePixelFormat::Rgb, MinFilter::Nearest, MagFilter::Nearest,
                                          WrapStyle::ClampToEdge, WrapStyle::ClampToEdge, false),
                        TexturePixelFormat::Rgb, true, AspectRatio());
        uint8_t* pixels = red.getPixelData();
        // Three bytes a pixel (RGB): 255, 0, 0 for each of the size.x * size.y pixels.
        for (int i = 0; i < size.x * size.y; ++i) {
            pixels[i * 3] = 255;
            pixels[i * 3 + 1] = 0;
            pixels[i * 3 + 2] = 0;
        }
        // The pixels are uploaded, then the texture becomes the image the main view shows.
        red.updateFromInternal();
        ui->updateRenderTexture(&red);
    }

    // One frame of the overlay's context with `body` in a window of its own, without drawing.
    void tabFrame(const std::function<void()>& body)
    {
        // The overlay's context is made current first, since another context can be current after
        // other ImGui work in the test.
        ImGui::SetCurrentContext(ui->getImGuiContext());
        // Tall enough for every field of a tab: a field outside the display cannot take focus.
        ImGui::GetIO().DisplaySize = ImVec2(320.0f, 600.0f);
        ImGui::NewFrame();
        // Same position and size every frame, so a focus request made in one frame finds the same
        // field in the next.
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
        ImGui::SetNextWindowSize(ImVec2(320.0f, 600.0f));
        ImGui::Begin("tab test");
        body();
        ImGui::End();
        // EndFrame without Render: the widgets run and take input, but no draw data is built.
        ImGui::EndFrame();
    }

    DemoPart* part(const char* name)
    {
        // Found by the name in its settings; on a miss the test records a failure and gets
        // nullptr.
        for (DemoPart* candidate : player.demoParts) {
            if (candidate->getSettings().name == name) {
                return candidate;
            }
        }
        ADD_FAILURE() << "no part " << name;
        return nullptr;
    }

    static ImRect windowRect(const char* name)
    {
        ImGuiWindow* window = ImGui::FindWindowByName(name);
        // An absent window yields an empty rectangle, so the expectations on it fail rather than
        // dereference null.
        return window != nullptr ? window->Rect() : ImRect();
    }

    // What the main controls drew in the last frame, from their draw list: the icons (the images
    // of a texture of the overlay's own) with the clip rectangle each was drawn in, the bounds of
    // the slider's frame (its FrameBg vertices) and of the text right of it (the duration).
    struct StripPrimitives {
        std::vector<std::pair<ImRect, ImRect>> icons;
        // Min starts at FLT_MAX and Max at -FLT_MAX, so the first Add sets both corners; a bound
        // nothing was added to keeps a negative width.
        ImRect slider{FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX};
        ImRect duration{FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX};
    };

    static StripPrimitives stripPrimitives()
    {
        StripPrimitives found;
        ImGuiWindow* window = ImGui::FindWindowByName("Main controls");
        if (window == nullptr) {
            ADD_FAILURE() << "no main controls";
            return found;
        }
        const ImDrawList& list = *window->DrawList;
        // Colours resolved with the current style, so they match the vertex colours ImGui wrote
        // for frame backgrounds and text.
        const ImU32 frame = ImGui::GetColorU32(ImGuiCol_FrameBg);
        const ImU32 text = ImGui::GetColorU32(ImGuiCol_Text);
        const auto vertex = [&list](const ImDrawCmd& cmd, unsigned int i) -> const ImDrawVert& {
            // An element's vertex is found through the index buffer, offset by the command's
            // VtxOffset.
            const unsigned int index = cmd.VtxOffset + list.IdxBuffer[static_cast<int>(cmd.IdxOffset + i)];
            return list.VtxBuffer[static_cast<int>(index)];
        };
        for (const ImDrawCmd& cmd : list.CmdBuffer) {
            const ImRect clip(cmd.ClipRect.x, cmd.ClipRect.y, cmd.ClipRect.z, cmd.ClipRect.w);
            // An image is one quad (six indices); neighbouring images share a command.
            ImRect quad(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
            for (unsigned int i = 0; i < cmd.ElemCount; ++i) {
                const ImDrawVert& v = vertex(cmd, i);
                quad.Add(v.pos);
                // Commands carrying _TexData draw with ImGui's own atlas, where the slider's frame
                // is; its FrameBg vertices widen the slider bound.
                if (cmd.TexRef._TexData != nullptr && v.col == frame) {
                    found.slider.Add(v.pos);
                }
                // The sixth index closes a quad. Only quads drawn with a texture given without
                // _TexData are taken as icons, each paired with its command's clip rectangle.
                if (i % 6 == 5) {
                    if (cmd.TexRef._TexData == nullptr) {
                        found.icons.emplace_back(quad, clip);
                    }
                    quad = ImRect(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
                }
            }
        }
        // The duration: text glyphs (quads of the text colour) right of the slider's frame.
        for (const ImDrawCmd& cmd : list.CmdBuffer) {
            // A second pass, since it needs the slider's right edge from the first. The texture
            // check stops the loop at once for icon commands, so only atlas glyphs count.
            for (unsigned int i = 0; i < cmd.ElemCount && cmd.TexRef._TexData != nullptr; ++i) {
                const ImDrawVert& v = vertex(cmd, i);
                if (v.col == text && v.pos.x > found.slider.Max.x) {
                    found.duration.Add(v.pos);
                }
            }
        }
        return found;
    }
};

TEST_F(TavorinUiTest, CreateTwiceFailsAndResetNeedsCreate)
{
    EXPECT_TRUE(ui->isCreated());
    // A second create on a created overlay asserts; destroy then leaves it not created, and a
    // further destroy is accepted, while reset on a not-created overlay asserts.
    EXPECT_THROW(ui->create(harness().getWindow()), AssertException);
    ui->destroy();
    EXPECT_FALSE(ui->isCreated());
    ui->destroy();
    CursorWindow window;
    EXPECT_THROW(ui->reset(window), AssertException);
}

// A move hands the created overlay over with its view, selection and commands, and leaves the
// source not created: destroying it touches nothing the new owner holds.
TEST_F(TavorinUiTest, AMoveHandsTheCreatedOverlayOver)
{
    // View, selection and commands are set to values a default overlay would not have, so the
    // handed-over state can be told apart.
    ui->showLeftPanel = true;
    ui->showRightPanel = false;
    ui->selectedDemoPart = player.demoParts.front();
    const EditorCommands* commands = ui->getCommands();
    const ImGuiContext* context = ui->getImGuiContext();
    const auto expectHandedOver = [&](TavorinUi& to, TavorinUi& from) {
        EXPECT_FALSE(from.isCreated());
        EXPECT_EQ(nullptr, from.getCommands());
        EXPECT_EQ(nullptr, from.selectedDemoPart);
        // Destroying the moved-from overlay before checking the new owner proves it releases
        // nothing the owner holds.
        from.destroy();
        ASSERT_TRUE(to.isCreated());
        EXPECT_EQ(commands, to.getCommands());
        EXPECT_EQ(context, to.getImGuiContext());
        EXPECT_TRUE(to.showLeftPanel);
        EXPECT_FALSE(to.showRightPanel);
        EXPECT_EQ(player.demoParts.front(), to.selectedDemoPart);
    };

    // Move construction one way, then move assignment back, each checked with the same
    // expectations.
    TavorinUi moved(std::move(*ui));
    expectHandedOver(moved, *ui);
    *ui = std::move(moved);
    expectHandedOver(*ui, moved);
    // The overlay drawn after the moves.
    harness().bindTarget();
    // A frame drawn with no GL error shows the context and resources survived both moves.
    ui->render(harness().getWindow(), FrameTimestamp());
    EXPECT_TRUE(harness().expectNoGlError());
}

TEST_F(TavorinUiTest, ResetSetsTheViewFromThePlayAndDebugModes)
{
    struct Case {
        PlayMode playMode;
        DebugMode debugMode;
        bool enableUi;
        bool showPanels;
        bool cursorShown;
    };
    // Only development shows the overlay, except in the fullscreen debug mode; the editor debug
    // mode turns the panels on even where the overlay stays hidden (production); the pointer is
    // shown only in development.
    const Case cases[] = {
        {PlayMode::Development, DebugMode::Editor, true, true, true},
        {PlayMode::Development, DebugMode::TimeControls, true, false, true},
        {PlayMode::Development, DebugMode::Fullscreen, false, false, true},
        {PlayMode::Development, DebugMode::Unset, true, false, true},
        {PlayMode::Production, DebugMode::Editor, false, true, false},
        {PlayMode::Unset, DebugMode::TimeControls, false, false, false},
    };
    for (const Case& c : cases) {
        player.debug.playMode = c.playMode;
        player.debug.debugMode = c.debugMode;
        // View and selection set to non-default values before each reset, so every case checks
        // that reset puts them back.
        ui->showLeftPanel = true;
        ui->showRightPanel = false;
        ui->selectedDemoPart = player.demoParts[0];
        ui->setHotkeysEnabled(false);
        CursorWindow window;
        ui->reset(window);
        const std::string where =
            std::string(playModeToString(c.playMode).c_str()) + "/" + debugModeToString(c.debugMode).c_str();
        EXPECT_EQ(c.enableUi, ui->getEnableUi()) << where;
        EXPECT_EQ(c.showPanels, ui->showPanels) << where;
        EXPECT_EQ(std::vector<bool>{c.cursorShown}, window.shown) << where;
        // Reset turns the left panel off and the right, horizontal and main-control panels on,
        // clears the selection, and hotkeys switched off beforehand stay off.
        EXPECT_FALSE(ui->showLeftPanel) << where;
        EXPECT_TRUE(ui->showRightPanel && ui->showHorizontalPanel && ui->showMainControls) << where;
        EXPECT_EQ(nullptr, ui->selectedDemoPart) << where;
        EXPECT_FALSE(ui->hotkeysEnabled) << where;
    }
}

TEST_F(TavorinUiTest, F11AndF12StepThroughTheViews)
{
    struct Case {
        const char* name;
        std::vector<KeyCode> keys;
        std::vector<std::string> views;
    };
    // From the editor, F11 goes to fullscreen and then alternates with hidden; F12 alternates
    // between hidden and the editor, from fullscreen too.
    const Case cases[] = {
        {"F11 cycles", {keyF11, keyF11, keyF11, keyF11}, {"fullscreen", "hidden", "fullscreen", "hidden"}},
        {"F12 toggles", {keyF12, keyF12}, {"hidden", "editor"}},
        {"F12 from fullscreen", {keyF11, keyF12}, {"fullscreen", "editor"}},
        {"F11 from hidden by F12", {keyF12, keyF11}, {"hidden", "fullscreen"}},
    };
    for (const Case& c : cases) {
        // Each case starts from the editor view reset() gives in the test's play and debug modes.
        ui->reset(harness().getWindow());
        ASSERT_EQ("editor", view());
        std::vector<std::string> views;
        for (KeyCode key : c.keys) {
            press(key);
            views.push_back(view());
        }
        EXPECT_EQ(c.views, views) << c.name;
    }
    // F12 hides the overlay with the panels still on.
    ui->reset(harness().getWindow());
    // Hidden by F12, showPanels stays set, which is why a second F12 brings the editor back.
    press(keyF12);
    EXPECT_TRUE(ui->showPanels);
}

TEST_F(TavorinUiTest, SpacePausesAndResumesThePlayer)
{
    struct Case {
        PlayState state;
        PlayState previous;
        PlayState expectedState;
        PlayState expectedPrevious;
        std::vector<std::string> audio;
    };
    // Paused resumes: the state becomes Playing with Paused as the previous one, and the audio
    // resumes, is sought to the player's 12.5 s and the main track resumed. Any other state pauses
    // the audio and keeps itself as the previous state.
    const Case cases[] = {
        {PlayState::Paused, PlayState::Stopped, PlayState::Playing, PlayState::Paused,
         {"resumeAll", "seek main 12.500000", "resume main"}},
        {PlayState::Playing, PlayState::Paused, PlayState::Paused, PlayState::Playing, {"pauseAll"}},
        {PlayState::Stopped, PlayState::Playing, PlayState::Paused, PlayState::Stopped, {"pauseAll"}},
        {PlayState::RewindFast, PlayState::Playing, PlayState::Paused, PlayState::Playing, {"pauseAll"}},
    };
    for (const Case& c : cases) {
        player.currentSeconds = 12.5;
        player.playState = c.state;
        player.previousPlayState = c.previous;
        // The recorded calls are cleared for each case, so only the calls of this press are
        // compared.
        audio.calls.clear();
        press(keySpace);
        EXPECT_EQ(c.expectedState, player.playState) << playStateToString(c.state).c_str();
        EXPECT_EQ(c.expectedPrevious, player.previousPlayState) << playStateToString(c.state).c_str();
        EXPECT_EQ(c.audio, audio.calls) << playStateToString(c.state).c_str();
    }
}

TEST_F(TavorinUiTest, BackspaceSeeksToTheStartOfTheRange)
{
    // Starting at 33 s, outside the range, makes either seek visible.
    player.gotoAbsolute(harness().getWindow(), 33.0);
    player.debug.playbackRange = Ranged(7.5, 20.0);
    player.debug.playbackRangeEnabled = true;
    // With the range on, Backspace goes to its start (7.5 s); with it off, to 0.
    press(keyBackspace);
    EXPECT_DOUBLE_EQ(7.5, player.currentSeconds);

    player.debug.playbackRangeEnabled = false;
    press(keyBackspace);
    EXPECT_DOUBLE_EQ(0.0, player.currentSeconds);
}

TEST_F(TavorinUiTest, HotkeysActOnlyWhenEnabledAndNotInAHiddenProduction)
{
    ui->setHotkeysEnabled(false);
    // With hotkeys off, the press reaches no action.
    press(keyF11);
    EXPECT_EQ("editor", view());
    // The press was cleared with the frame: enabling the keys does not replay it.
    ui->setHotkeysEnabled(true);
    // Re-enabling and handling input again shows the press was not held over.
    ui->handleInput(harness().getWindow(), FrameTimestamp());
    EXPECT_EQ("editor", view());

    // A production shown keeps its keys until hidden; hidden, none acts.
    player.debug.playMode = PlayMode::Production;
    // In production the shown overlay still takes F11, fullscreen then hidden; once hidden,
    // neither F11 nor F12 acts.
    press(keyF11);
    EXPECT_EQ("fullscreen", view());
    press(keyF11);
    EXPECT_EQ("hidden", view());
    press(keyF11);
    press(keyF12);
    EXPECT_EQ("hidden", view());

    // Hidden in development, the keys act.
    player.debug.playMode = PlayMode::Development;
    // Back in development, F12 shows the editor again from hidden, since showPanels stayed on.
    press(keyF12);
    EXPECT_EQ("editor", view());
}

TEST_F(TavorinUiTest, ScreenshotsTakeTheNextFreeNumberAndDecodeAtTheFrameSize)
{
    HalixTest::TempFolder folder;
    // The working folder is saved so it can be restored; the screenshot is written into the
    // current folder, here the temporary one.
    char previous[4096];
    ASSERT_NE(nullptr, getcwd(previous, sizeof(previous)));
    ASSERT_EQ(0, chdir(folder.getFolder().c_str()));
    // A screenshot of an earlier run stays.
    HalixTest::writeBytes("frame-00000001.png", "earlier");
    TavorinUi::frameCount = 1;
    harness().bindTarget();
    // The target is cleared to blue so the decoded file can be checked against a known colour.
    Render::clearScreen(RgbaColorf(0.0f, 0.0f, 1.0f, 1.0f), true, true);

    // Taken while still in the temporary folder, so it names where the screenshot goes.
    const std::string here = std::filesystem::current_path().string();
    HalixTest::CoutCapture log;
    const UString first = ui->actionScreenshot();
    const UString second = ui->actionScreenshot();
    // The folder is restored before any expectation, so a failing check cannot leave the process
    // in the temporary folder.
    ASSERT_EQ(0, chdir(previous));

    // Number 1 is taken, so the two shots get 2 and 3.
    EXPECT_STREQ("frame-00000002.png", first.c_str());
    EXPECT_STREQ("frame-00000003.png", second.c_str());
    // The log names where the file went, not only its name in a folder it does not show.
    EXPECT_NE(log.text().find("Saved screenshot to \"" + here + "/frame-00000002.png\"."), std::string::npos)
        << log.text();
    EXPECT_EQ("earlier", HalixTest::readBytes(folder.path("frame-00000001.png")));
    Image image;
    ASSERT_TRUE(image.createFromFile(folder.path("frame-00000002.png").c_str(), false, AspectRatio()));
    // The file decodes at the window's 320 x 180, and its pixel is the blue the target was cleared
    // to.
    EXPECT_EQ(320, image.getResolutioni().x);
    EXPECT_EQ(180, image.getResolutioni().y);
    const RgbaColorf pixel = image.getPixel(10, 10);
    EXPECT_NEAR(1.0f, pixel.b, 0.02f);
}

TEST_F(TavorinUiTest, MainControlsShowWholeIconsAndScrollToTheDurationWhenNarrow)
{
    // At 320 x 180 every view's strip is narrower than its row of controls.
    struct Case {
        const char* name;
        bool panels;
        bool leftPanel;
    };
    const Case cases[] = {
        {"editor", true, false},
        {"editor with the left panel", true, true},
        {"fullscreen", false, false},
    };
    // What 100 s, the duration SetUp gives, shows as.
    const std::string duration = "01:40.000";
    for (const Case& c : cases) {
        ui->showPanels = c.panels;
        ui->showLeftPanel = c.leftPanel;
        // Two frames, so the layout measured in the first is used in the second before the draw
        // lists are read.
        renderFrame();
        renderFrame();
        // The overlay's context is made current again so the lookups and colours below read its
        // windows and style.
        ImGui::SetCurrentContext(ui->getImGuiContext());
        const StripPrimitives start = stripPrimitives();
        // The icons scrolled out of the strip are not drawn.
        ASSERT_GE(start.icons.size(), 3u) << c.name;
        for (const auto& icon : start.icons) {
            // The whole icon lies in the rectangle it is clipped to, and it is not shrunk away.
            EXPECT_LE(icon.first.Max.y, icon.second.Max.y) << c.name;
            EXPECT_GE(icon.first.Min.y, icon.second.Min.y) << c.name;
            // 24 pixels is the smallest height the icons may have.
            EXPECT_GE(icon.first.GetHeight(), 24.0f) << c.name;
        }

        // Scrolled to its end, the strip shows the slider at a usable width and the whole
        // duration after it.
        ImGuiWindow* strip = ImGui::FindWindowByName("Main controls");
        ASSERT_NE(strip, nullptr);
        EXPECT_GT(strip->ScrollMax.x, 0.0f) << c.name;
        // Scrolled to ScrollMax.x, then two frames so the draw list shows the scrolled strip.
        ImGui::SetScrollX(strip, strip->ScrollMax.x);
        renderFrame();
        renderFrame();
        ImGui::SetCurrentContext(ui->getImGuiContext());
        const StripPrimitives end = stripPrimitives();
        const ImRect visible = windowRect("Main controls");
        EXPECT_GE(end.slider.GetWidth(), 100.0f) << c.name;
        // The glyphs span the text's measured width within 3 pixels, so no character is cut off.
        EXPECT_NEAR(end.duration.GetWidth(), ImGui::CalcTextSize(duration.c_str()).x, 3.0f) << c.name;
        EXPECT_LE(end.duration.Max.x, visible.Max.x) << c.name;
        EXPECT_LE(end.duration.Max.y, visible.Max.y) << c.name;
        // Scroll reset so the next case starts with the strip at its left.
        ImGui::SetScrollX(strip, 0.0f);
    }
}

// The seek slider typed into (Ctrl+click), every event through the platform's queue: a time is
// sought, "nan" and "inf" are refused and the demo time stays.
TEST_F(TavorinUiTest, TheSeekSliderTakesATypedTimeAndRefusesNanAndInf)
{
    constexpr KeyCode keyLeftCtrl = 0x400000E0;
    constexpr KeyCode keyEnter = 0x0D;
    constexpr uint32_t modCtrl = 0x0040;
    constexpr uint8_t leftButton = 1;
    WindowOpengl& window = harness().getWindow();
    const uint32_t id = window.getWindowId();
    // Each event gets its own frame, so every step of the Ctrl+click is seen by the slider in
    // turn.
    const auto deliver = [&] {
        Event event;
        while (window.pollEvent(event)) {
            ui->handleEvent(window, FrameTimestamp(), event);
        }
        renderFrame();
    };
    // The strip scrolled to its end, where the slider shows whole.
    renderFrame();
    renderFrame();
    ImGui::SetCurrentContext(ui->getImGuiContext());
    ImGuiWindow* strip = ImGui::FindWindowByName("Main controls");
    ASSERT_NE(strip, nullptr);
    ImGui::SetScrollX(strip, strip->ScrollMax.x);
    renderFrame();
    renderFrame();
    ImGui::SetCurrentContext(ui->getImGuiContext());
    const ImVec2 slider = stripPrimitives().slider.GetCenter();
    // The slider's centre must lie within the strip's visible part, or the click would miss it.
    ASSERT_LT(slider.x, windowRect("Main controls").Max.x);

    player.gotoAbsolute(window, 5.0);
    struct Case {
        const char* typed;
        double seconds;
    };
    // A refused entry leaves the time from the case before, 7.5 s; the last case shows a later
    // valid entry is still taken.
    const Case cases[] = {{"7.5", 7.5}, {"nan", 7.5}, {"inf", 7.5}, {"2", 2.0}};
    for (const Case& c : cases) {
        // Ctrl held while the slider is clicked turns it into a text field, released before typing
        // so the text carries no Ctrl.
        injector.pushKey(id, keyLeftCtrl, modCtrl, true);
        deliver();
        injector.push(Event::mouseMotion(id, slider.x, slider.y, 0.0f, 0.0f));
        deliver();
        injector.push(Event::mouseButton(id, leftButton, true, slider.x, slider.y));
        deliver();
        injector.push(Event::mouseButton(id, leftButton, false, slider.x, slider.y));
        deliver();
        injector.pushKey(id, keyLeftCtrl, 0, false);
        deliver();
        injector.push(Event::text(id, c.typed));
        deliver();
        // Enter commits the typed text.
        injector.pushKey(id, keyEnter, 0, true);
        deliver();
        injector.pushKey(id, keyEnter, 0, false);
        deliver();
        EXPECT_DOUBLE_EQ(player.currentSeconds, c.seconds) << c.typed;
    }
}

TEST_F(TavorinUiTest, PanelsSitWhereTheWindowSizeSaysAndTheDemoShowsInTheMainView)
{
    makeRedTexture(Vector2i(16, 9));
    // An aspect ratio of 0 makes the image fill the main view.
    player.general.contentAspectRatio = AspectRatio(0.0f, "");
    renderFrame();
    renderFrame();
    const int menu = ui->menuBarHeight;
    EXPECT_GT(menu, 0);

    // W 320, H 180: L 64, R 106, B 60.
    struct Expected {
        const char* window;
        ImRect rect;
    };
    const float m = static_cast<float>(menu);
    // The horizontal panel takes 60 pixels, so it starts at 120 (180 - 60), and the main controls'
    // 48 pixels sit above it, from 72 to 120. The right panel is 106 wide, so the rest is 214 (320
    // - 106) wide.
    const Expected expected[] = {
        {"Main view", ImRect(0.0f, m, 214.0f, 120.0f - 48.0f)},
        {"Main controls", ImRect(0.0f, 120.0f - 48.0f, 214.0f, 120.0f)},
        {"Right panel", ImRect(214.0f, m, 320.0f, 180.0f)},
        {"Tavorin", ImRect(0.0f, 120.0f, 214.0f, 180.0f)},
    };
    ImGui::SetCurrentContext(ui->getImGuiContext());
    for (const Expected& e : expected) {
        const ImRect rect = windowRect(e.window);
        EXPECT_EQ(e.rect.Min.x, rect.Min.x) << e.window;
        EXPECT_EQ(e.rect.Min.y, rect.Min.y) << e.window;
        EXPECT_EQ(e.rect.Max.x, rect.Max.x) << e.window;
        EXPECT_EQ(e.rect.Max.y, rect.Max.y) << e.window;
    }
    // The demo image inside the main view; the panels are drawn over the backdrop.
    const int mainCentreY = (menu + 72) / 2;
    EXPECT_TRUE(harness().expectPixel(107, mainCentreY, Pixel{255, 0, 0, 255}, 8));
    // One probe in the right panel, one in the horizontal panel; neither may show the demo's red.
    for (const auto& probe : {std::pair<int, int>(267, 100), std::pair<int, int>(100, 160)}) {
        const Pixel pixel = harness().readPixel(probe.first, probe.second);
        EXPECT_FALSE(pixel.r > 200 && pixel.g < 50 && pixel.b < 50) << probe.first << ", " << probe.second;
    }

    // With the left panel on, the main view starts right of it.
    ui->showLeftPanel = true;
    renderFrame();
    ImGui::SetCurrentContext(ui->getImGuiContext());
    // The left panel takes 64 pixels, so the main view starts there and keeps 150 of its 214 (214
    // - 64).
    EXPECT_EQ(64.0f, windowRect("Left panel").Min.x + windowRect("Left panel").GetWidth());
    EXPECT_EQ(ImVec2(64.0f, m).x, windowRect("Main view").Min.x);
    EXPECT_EQ(150.0f, windowRect("Main view").GetWidth());
}

TEST_F(TavorinUiTest, FullscreenViewLetterboxesTheDemoInTheBorderColour)
{
    makeRedTexture(Vector2i(16, 9));
    player.general.contentAspectRatio = AspectRatio(16.0f / 9.0f, "16:9");
    player.general.borderColor = RgbaColorf(0.0f, 1.0f, 0.0f, 1.0f);
    ui->showPanels = false;
    renderFrame();
    renderFrame();
    const int menu = ui->menuBarHeight;
    // Main view 320 x (180 - menu - 48); the image is as high and 16:9 wide, centred.
    const float viewHeight = static_cast<float>(180 - menu - 48);
    // With a 20-pixel menu bar: view 112 high, image 199.1 wide, left edge 60, the truncation of
    // (320 - 199.1) / 2.
    const float imageWidth = viewHeight * 16.0f / 9.0f;
    const int left = static_cast<int>((320.0f - imageWidth) * 0.5f);
    const int y = menu + static_cast<int>(viewHeight) / 2;
    const Pixel green{0, 255, 0, 255};
    const Pixel redPixel{255, 0, 0, 255};
    // Three pixels outside either edge of the image is the green border; inside, and at the
    // centre, it is red. The uneven offsets on the right allow for left being truncated.
    EXPECT_TRUE(harness().expectPixel(left - 3, y, green, 8));
    EXPECT_TRUE(harness().expectPixel(320 - left + 2, y, green, 8));
    EXPECT_TRUE(harness().expectPixel(left + 3, y, redPixel, 8));
    EXPECT_TRUE(harness().expectPixel(160, y, redPixel, 8));
    EXPECT_TRUE(harness().expectPixel(320 - left - 4, y, redPixel, 8));
}

TEST_F(TavorinUiTest, ImageFitsTheMainViewByAspect)
{
    struct Case {
        const char* name;
        ImVec2 view;
        float aspect;
        ImVec2 image;
        ImVec2 padding;
    };
    // Wider than the image: full height, width 500 x 16/9 = 888.889, the 111.1 left over split
    // into 55.556 each side. Taller: full width, height 400 / 2 = 200, 150 above and below. Zero
    // or negative aspect fills.
    const Case cases[] = {
        {"BarsLeftAndRight", ImVec2(1000.0f, 500.0f), 16.0f / 9.0f, ImVec2(888.889f, 500.0f), ImVec2(55.556f, 0.0f)},
        {"BarsAboveAndBelow", ImVec2(400.0f, 500.0f), 2.0f, ImVec2(400.0f, 200.0f), ImVec2(0.0f, 150.0f)},
        {"ExactlyAsWideFills", ImVec2(1000.0f, 500.0f), 2.0f, ImVec2(1000.0f, 500.0f), ImVec2(0.0f, 0.0f)},
        {"NoAspectFills", ImVec2(300.0f, 200.0f), 0.0f, ImVec2(300.0f, 200.0f), ImVec2(0.0f, 0.0f)},
        {"NegativeAspectFills", ImVec2(300.0f, 200.0f), -1.0f, ImVec2(300.0f, 200.0f), ImVec2(0.0f, 0.0f)},
    };
    for (const Case& c : cases) {
        ImVec2 image;
        ImVec2 padding;
        TavorinUi::fitImage(c.view, c.aspect, image, padding);
        EXPECT_NEAR(c.image.x, image.x, 0.01f) << c.name;
        EXPECT_NEAR(c.image.y, image.y, 0.01f) << c.name;
        EXPECT_NEAR(c.padding.x, padding.x, 0.01f) << c.name;
        EXPECT_NEAR(c.padding.y, padding.y, 0.01f) << c.name;
    }
}

TEST_F(TavorinUiTest, TimelineStartsWithTheWholeDemoInViewWithinTheZoomRange)
{
    const struct {
        double duration;
        float viewWidth;
    } cases[] = {{180.0, 207.0f}, {100.0, 115.0f},  {0.0, 1.0f},          {-5.0, 1.0f},
                 {0.5, 1.0f},     {1.0e9, 36000.0f}, {std::numeric_limits<double>::quiet_NaN(), 1.0f}};
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(c.viewWidth, TavorinUi::initialViewWidthSeconds(c.duration)) << c.duration;
    }
}

TEST_F(TavorinUiTest, AMissingFontLeavesTheBuiltInFontAndTheOverlayDraws)
{
    // Rebuilt with create() directly, so the missing font is the only change from the usual start.
    ui.reset();
    player.debug.fontFileName = "missing-font.ttf";
    ui = std::make_unique<TavorinUi>(app, player);
    ui->create(harness().getWindow());
    // No font is loaded, yet create succeeds, and the frames draw with a menu bar and no GL error.
    EXPECT_EQ(nullptr, ui->getFontSmaller());
    EXPECT_EQ(nullptr, ui->getFontBigger());
    renderFrame();
    renderFrame();
    EXPECT_GT(ui->menuBarHeight, 0);
    EXPECT_TRUE(harness().expectNoGlError());
}

TEST_F(TavorinUiTest, AMissingThemeOrIconAtlasFailsCreateAndLeavesItNotCreated)
{
    // Each case breaks one folder; afterwards both are set back to the build's folders, so the
    // next case and TearDown see only their own change.
    for (const char* which : {"styles", "icons"}) {
        ui.reset();
        if (std::string(which) == "styles") {
            player.paths.guiStyles = "data/no-such-folder/";
        } else {
            player.paths.guiIcons = "data/no-such-folder/";
        }
        ui = std::make_unique<TavorinUi>(app, player);
        // A failed create leaves the overlay not created and with no ImGui context.
        EXPECT_THROW(ui->create(harness().getWindow()), FileNotFoundException) << which;
        EXPECT_FALSE(ui->isCreated()) << which;
        EXPECT_EQ(nullptr, ui->getImGuiContext()) << which;
        player.paths.guiStyles = "data/gui/styles/";
        player.paths.guiIcons = "data/gui/icons/";
    }
}

TEST_F(TavorinUiTest, QuitInTheFileMenuEndsTheApplication)
{
    renderFrame();
    ImGuiIO& io = ImGui::GetIO();
    // Open "File" at the left of the menu bar.
    ImGui::SetCurrentContext(ui->getImGuiContext());
    // x 12 at half the menu bar's height is on "File", the first menu; press and release each get
    // a frame.
    io.AddMousePosEvent(12.0f, static_cast<float>(ui->menuBarHeight) * 0.5f);
    io.AddMouseButtonEvent(0, true);
    renderFrame();
    io.AddMouseButtonEvent(0, false);
    renderFrame();
    // The popup is measured in its first frame and shown from the next.
    renderFrame();
    ImGui::SetCurrentContext(ui->getImGuiContext());
    ImGuiContext& context = *ImGui::GetCurrentContext();
    ASSERT_EQ(1, context.OpenPopupStack.Size);
    ASSERT_NE(nullptr, context.OpenPopupStack[0].Window);
    const ImRect menu = context.OpenPopupStack[0].Window->Rect();
    // The menu is taller than the 180-pixel window: scroll to its end.
    io.AddMousePosEvent(menu.Min.x + 20.0f, menu.GetCenter().y);
    io.AddMouseWheelEvent(0.0f, -20.0f);
    renderFrame();
    renderFrame();
    ASSERT_GT(menu.GetHeight(), 0.0f);
    // "Quit" is the last item.
    const float quitY = menu.Max.y - ImGui::GetStyle().WindowPadding.y - ImGui::GetFontSize() * 0.5f;
    io.AddMousePosEvent(menu.Min.x + 20.0f, quitY);
    // A frame with the pointer on "Quit" before the press, so it is hovered when clicked.
    renderFrame();
    io.AddMouseButtonEvent(0, true);
    renderFrame();
    io.AddMouseButtonEvent(0, false);
    renderFrame();
    EXPECT_TRUE(app.quitting);
}

TEST_F(TavorinUiTest, LongPartNamesEditWithoutACut)
{
    DemoPart* edited = part("first");
    const std::string longName(100, 'n');
    edited->getSettings().name = longName.c_str();
    ui->selectedDemoPart = edited;
    ImGui::SetCurrentContext(ui->getImGuiContext());
    // Focus the first text field (Name) and type at its end.
    tabFrame([&] {
        // Focus is requested in the first frame; the field takes it and becomes active in the
        // next.
        ImGui::SetKeyboardFocusHere();
        ui->tabDemoPart(harness().getWindow());
    });
    ImGuiIO& io = ImGui::GetIO();
    tabFrame([&] { ui->tabDemoPart(harness().getWindow()); });
    // End moves the cursor past the 100 characters; each typed character then gets its own frame.
    io.AddKeyEvent(ImGuiKey_End, true);
    tabFrame([&] { ui->tabDemoPart(harness().getWindow()); });
    io.AddKeyEvent(ImGuiKey_End, false);
    io.AddInputCharacter('x');
    tabFrame([&] { ui->tabDemoPart(harness().getWindow()); });
    io.AddInputCharacter('y');
    tabFrame([&] { ui->tabDemoPart(harness().getWindow()); });
    // All 100 characters are kept and the two typed ones follow them.
    EXPECT_EQ(longName + "xy", edited->getSettings().name.c_str());
}

TEST_F(TavorinUiTest, StartEditsThatWouldOverlapAreRefusedAndOthersShowInTheTimeline)
{
    DemoPart* second = part("second");
    ui->selectedDemoPart = second;
    ImGui::SetCurrentContext(ui->getImGuiContext());
    ImGuiIO& io = ImGui::GetIO();
    auto typeInto = [&](int field, const char* text) {
        tabFrame([&] {
            // The focus request is offset from the next item; the field becomes active in the
            // following frame.
            ImGui::SetKeyboardFocusHere(field);
            ui->tabDemoPart(harness().getWindow());
        });
        tabFrame([&] { ui->tabDemoPart(harness().getWindow()); });
        for (const char* c = text; *c != '\0'; ++c) {
            io.AddInputCharacter(static_cast<unsigned>(*c));
            tabFrame([&] { ui->tabDemoPart(harness().getWindow()); });
        }
        // Enter, down and up in separate frames, commits the typed value.
        io.AddKeyEvent(ImGuiKey_Enter, true);
        tabFrame([&] { ui->tabDemoPart(harness().getWindow()); });
        io.AddKeyEvent(ImGuiKey_Enter, false);
        tabFrame([&] { ui->tabDemoPart(harness().getWindow()); });
    };
    // Field 2 is "Start": 5 would overlap "first" (0 to 10) and is refused.
    typeInto(2, "5");
    EXPECT_DOUBLE_EQ(10.0, second->getSettings().start);
    typeInto(2, "50");
    EXPECT_DOUBLE_EQ(50.0, second->getSettings().start);
    // The timeline shows the bar at its new place: a click at 51 s selects it.
    ui->selectedDemoPart = nullptr;
    // The timeline shows 0 to 100 s across the 300-pixel child, 3 pixels a second.
    TavorinUi::viewWidthSeconds = 100.0f;
    TavorinUi::scrollPosSeconds = 0.0f;
    float time = 0.0f;
    ImVec2 origin;
    auto timelineFrame = [&] {
        tabFrame([&] {
            origin = ImGui::GetCursorScreenPos();
            ImGui::BeginChild("timeline", ImVec2(300.0f, 150.0f));
            // Taken again inside the child: the child's origin is the one the click is measured
            // from.
            origin = ImGui::GetCursorScreenPos();
            timeLineTimeMeasure(player, &time, &TavorinUi::scrollPosSeconds, &TavorinUi::viewWidthSeconds,
                                &ui->selectedDemoPart, ImGui::GetFontSize() * 1.3f);
            ImGui::EndChild();
        });
    };
    timelineFrame();
    const float row = ImGui::GetFontSize() * 1.3f;
    // 51% across is 51 s, inside the part that now starts at 50 s; 1.5 rows down is the middle of
    // the second row.
    io.AddMousePosEvent(origin.x + 300.0f * 0.51f, origin.y + row * 1.5f);
    io.AddMouseButtonEvent(0, true);
    timelineFrame();
    io.AddMouseButtonEvent(0, false);
    timelineFrame();
    // The click selects the part at its new start, so the timeline drew it there.
    EXPECT_EQ(second, ui->selectedDemoPart);
}

} // namespace
