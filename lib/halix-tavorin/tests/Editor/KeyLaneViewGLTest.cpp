// The selected part's key lanes in the overlay: keys added, typed, dragged onto a beat and
// re-eased with the keys and the mouse, as the document records them, as the lane draws them and
// as the part plays them; undo takes each back. The playhead stepped by bars and sent to a typed
// position, and a key's time typed. Several keys moved and deleted at once, and a plain value made
// a track and back.

#include <Halix/Tavorin/Editor/KeyLaneView.h>

#include <Halix/Tavorin/Editor/DemoEditor.h>
#include <Halix/Tavorin/Editor/EditorCommands.h>
#include <Halix/Tavorin/Player/DemoPart.h>
#include <Halix/Tavorin/Settings/DemoPartSettings.h>
#include <Halix/Tavorin/TavorinDemo.h>
#include <Halix/System/JSON.h>
#include <Halix/Window/PlatformServices.h>

#include "support/LineDiff.h"
#include "support/LiveReloadDemo.h"
#include "support/SyncOverlay.h"

#include <EventInjector.h>
#include <imgui_internal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace Halix;

namespace {

const char* const originalParams =
    R"({"clear":{"color":{"interpolationType":"Linear","keyframes":[{"time":0,"value":[0,0,0,1]},)"
    R"({"time":4,"value":[0,0,0,1]}]},"flag":"ColorDepthStencil"}})";

class KeyLaneViewTest : public HalixTest::SyncOverlayTest
{
protected:
    // The red of the lane's colour strip at demo time `seconds`, below the keys, with the playhead
    // out of the way.
    int stripRed(double seconds)
    {
        player.gotoAbsolute(harness().getWindow(), 20.0);
        renderFrame();
        return harness().readPixel(static_cast<int>(xOf(seconds)), static_cast<int>(lane().w) - 4).r;
    }

    // The red the part clears the frame to at demo time `seconds`.
    int playedRed(double seconds)
    {
        WindowOpengl& window = harness().getWindow();
        player.gotoAbsolute(window, seconds);
        harness().bindTarget();
        player.render(window, FrameTimestamp());
        return harness().readPixel(5, 5).r;
    }

    // The middle of the (yellow) curve in pixel column `x` of the first lane, inside its border;
    // 0 when the column has none.
    double curveY(int x)
    {
        const ImVec4 rect = lane();
        double sum = 0.0;
        int count = 0;
        for (int y = static_cast<int>(rect.y) + 2; y < static_cast<int>(rect.w) - 2; ++y) {
            const HalixTest::Pixel pixel = harness().readPixel(x, y);
            if (pixel.r > 200 && pixel.g > 150 && pixel.b < 130) {
                sum += y;
                ++count;
            }
        }
        return count > 0 ? sum / count : 0.0;
    }

    void type(const char* text)
    {
        io().AddKeyEvent(ImGuiMod_Ctrl, true);
        io().AddKeyEvent(ImGuiKey_A, true);
        renderFrame();
        io().AddKeyEvent(ImGuiKey_A, false);
        io().AddKeyEvent(ImGuiMod_Ctrl, false);
        io().AddInputCharactersUTF8(text);
        renderFrame();
    }

    // The flash's key times as the document holds them, "first,second,...".
    std::string keyTimes()
    {
        const std::string params = documentParams();
        std::string times;
        for (std::size_t at = params.find(R"("time":)"); at != std::string::npos;
             at = params.find(R"("time":)", at + 1)) {
            const std::size_t begin = at + 7;
            times += (times.empty() ? "" : ",") + params.substr(begin, params.find(',', begin) - begin);
        }
        return times;
    }

    bool undo()
    {
        DemoPart* selection = ui->selectedDemoPart;
        const bool undone = ui->getCommands()->getEditor().undo(harness().getWindow(), selection);
        ui->selectedDemoPart = selection;
        return undone;
    }
};

TEST_F(KeyLaneViewTest, AFlashKeyedTypedDraggedOntoABeatAndEasedIsWhatTheDocumentTheLaneAndThePartHold)
{
    ASSERT_EQ(documentParams(), originalParams);
    ASSERT_EQ(ui->getKeyLanes()->getTracks().getTracks().size(), 1u);

    // A key at the playhead (1 s), its value typed.
    player.gotoAbsolute(harness().getWindow(), 1.0);
    press(ImGuiKey_F6);
    press(ImGuiKey_K);
    EXPECT_EQ(ui->getKeyLanes()->getSelectedKey(), 1);
    press(ImGuiKey_Enter);
    renderFrame();
    type("1");
    press(ImGuiKey_Enter);

    // Dragged from 1 s to 1.4 s: snapped to the beat at 1.5 s.
    const float laneY = (lane().y + lane().w) * 0.5f;
    io().AddMousePosEvent(xOf(1.0), laneY);
    renderFrame();
    io().AddMouseButtonEvent(0, true);
    renderFrame();
    io().AddMousePosEvent(xOf(1.2), laneY);
    renderFrame();
    io().AddMousePosEvent(xOf(1.4), laneY);
    renderFrame();
    io().AddMouseButtonEvent(0, false);
    renderFrame();

    // Linear -> EaseIn.
    press(ImGuiKey_F6);
    press(ImGuiKey_E);
    renderFrame();
    harness().savePng(::testing::TempDir() + "KeyLaneViewTest.flash.png");

    EXPECT_EQ(documentParams(),
              R"({"clear":{"color":{"easingType":"EaseIn","interpolationType":"Linear","keyframes":[)"
              R"({"time":0,"value":[0,0,0,1]},{"time":1.5,"value":[1,0,0,1]},{"time":4,"value":[0,0,0,1]}]},)"
              R"("flag":"ColorDepthStencil"}})");
    // At 1.5 s the eased time is 4 * (1.5 / 4)^2 = 0.5625 s, 0.375 of the way to the red key.
    EXPECT_NEAR(stripRed(1.5), 96, 6);
    EXPECT_NEAR(playedRed(1.5), 96, 2);

    // Saved, the file differs from the one loaded by the track's easing and the new key alone.
    DemoEditor& editor = ui->getCommands()->getEditor();
    const std::string fileName = folder.path("sync.json");
    ASSERT_TRUE(editor.save()) << editor.getError().c_str();
    // The new key is written on one line as its neighbours are; the track's object gains its
    // easing after its last member; the keys around are kept as they were.
    const std::vector<std::string> expected = {
        "-                               { \"time\": 4, \"value\": [0, 0, 0, 1] } ] } } } },\n",
        "+                               { \"time\": 1.5, \"value\": [1, 0, 0, 1] },\n",
        "+                               { \"time\": 4, \"value\": [0, 0, 0, 1] } ], \"easingType\": \"EaseIn\" } } } "
        "},\n"};
    EXPECT_EQ(HalixTest::changedLines(HalixTest::syncDemoText(), HalixTest::readBytes(fileName)), expected);

    // Four steps: the key, its value, the drag, the easing.
    for (int step = 0; step < 4; ++step) {
        EXPECT_TRUE(undo()) << step;
    }
    EXPECT_EQ(documentParams(), originalParams);
    EXPECT_NEAR(stripRed(1.5), 0, 2);
    EXPECT_NEAR(playedRed(1.5), 0, 2);
    ASSERT_TRUE(editor.save()) << editor.getError().c_str();
    EXPECT_EQ(HalixTest::readBytes(fileName), HalixTest::syncDemoText());
}

TEST_F(KeyLaneViewTest, AnAuthorTimesAFlashToABeatFromTheKeyboardWellWithinTenSeconds)
{
    // One keystroke: a key pressed with a modifier (or none), or a character typed.
    struct Keystroke
    {
        ImGuiKey key;
        ImGuiKey modifier;
        const char* text;
    };
    // The flash's red on the second bar's first beat (2 s at 120 bpm), from the demo as it loads,
    // no part selected: the timeline takes the keyboard, the next part is selected, the playhead
    // goes four beats on, a dark key there moves one frame early, a key on the beat is set to
    // red, and one on the next beat back to black.
    ui->selectedDemoPart = nullptr;
    const ImGuiKey none = ImGuiKey_None;
    const Keystroke keystrokes[] = {
        {ImGuiKey_F6, none, nullptr},
        {ImGuiKey_PageDown, none, nullptr},
        {ImGuiKey_RightBracket, none, nullptr},
        {ImGuiKey_RightBracket, none, nullptr},
        {ImGuiKey_RightBracket, none, nullptr},
        {ImGuiKey_RightBracket, none, nullptr},
        {ImGuiKey_K, none, nullptr},
        {ImGuiKey_LeftArrow, ImGuiMod_Ctrl, nullptr},
        {ImGuiKey_RightBracket, none, nullptr},
        {ImGuiKey_K, none, nullptr},
        {ImGuiKey_Enter, none, nullptr},
        {none, none, "1"},
        {ImGuiKey_Enter, none, nullptr},
        {ImGuiKey_RightBracket, none, nullptr},
        {ImGuiKey_K, none, nullptr},
        {ImGuiKey_Enter, none, nullptr},
        {none, none, "0"},
        {ImGuiKey_Enter, none, nullptr},
    };
    // The author's pace at 60 frames a second: a keystroke every 0.28 s, an average typist's, the
    // key down for one frame. Whatever the overlay needs between two keystrokes (a popup opening,
    // the part made again) must fit in the frames between them.
    constexpr int framesPerKeystroke = 17;
    for (const Keystroke& stroke : keystrokes) {
        const int next = framesDrawn + framesPerKeystroke;
        if (stroke.text != nullptr) {
            io().AddInputCharactersUTF8(stroke.text);
        } else {
            if (stroke.modifier != none) {
                io().AddKeyEvent(stroke.modifier, true);
            }
            io().AddKeyEvent(stroke.key, true);
            renderFrame();
            io().AddKeyEvent(stroke.key, false);
            if (stroke.modifier != none) {
                io().AddKeyEvent(stroke.modifier, false);
            }
        }
        while (framesDrawn < next) {
            renderFrame();
        }
    }
    const int frames = framesDrawn;
    RecordProperty("interactionFrames", frames);
    std::printf("a flash timed to a beat: %zu keystrokes, %d frames at 60 fps (%.2f s)\n", std::size(keystrokes),
                frames, frames / 60.0);
    EXPECT_LE(frames, 600) << "ten seconds at 60 frames a second";
    harness().savePng(::testing::TempDir() + "KeyLaneViewTest.beatFlash.png");

    ASSERT_EQ(ui->selectedDemoPart, player.demoParts.at(0));
    EXPECT_EQ(documentParams(),
              R"({"clear":{"color":{"interpolationType":"Linear","keyframes":[{"time":0,"value":[0,0,0,1]},)"
              R"({"time":1.966667,"value":[0,0,0,1]},{"time":2,"value":[1,0,0,1]},{"time":2.5,"value":[0,0,0,1]},)"
              R"({"time":4,"value":[0,0,0,1]}]},"flag":"ColorDepthStencil"}})");
    struct Case
    {
        const char* name;
        double seconds;
        int red;
    };
    // The frame before the beat dark, full red on it, fading to black on the next beat.
    const Case cases[] = {{"a frame early", 2.0 - 1.0 / 30.0, 0},
                          {"on the beat", 2.0, 255},
                          {"half a beat on", 2.25, 128},
                          {"the next beat", 2.5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(playedRed(c.seconds), c.red, 2);
    }
    // The lane's strip, sampled every other pixel column: dark before, a fifth of the way down
    // from full red 0.1 s after the beat.
    EXPECT_NEAR(stripRed(1.8), 0, 2);
    EXPECT_NEAR(stripRed(2.1), 204, 30);
}

TEST_F(KeyLaneViewTest, TheKeyboardMovesBetweenKeysAndNudgesByFramesAndBeats)
{
    press(ImGuiKey_F6);
    press(ImGuiKey_RightArrow);
    EXPECT_EQ(ui->getKeyLanes()->getSelectedKey(), 1);
    EXPECT_DOUBLE_EQ(player.currentSeconds, 4.0);
    press(ImGuiKey_LeftArrow);
    EXPECT_EQ(ui->getKeyLanes()->getSelectedKey(), 0);
    EXPECT_DOUBLE_EQ(player.currentSeconds, 0.0);

    // Forward a beat and a frame (30 fps), back a frame.
    press(ImGuiKey_RightArrow, ImGuiMod_Shift);
    press(ImGuiKey_RightArrow, ImGuiMod_Ctrl);
    press(ImGuiKey_RightArrow, ImGuiMod_Ctrl);
    press(ImGuiKey_LeftArrow, ImGuiMod_Ctrl);
    EXPECT_NEAR(ui->getKeyLanes()->getTracks().getTracks()[0].getKeyTime(0), 0.5 + 1.0 / 30.0, 1e-6);
    EXPECT_NEAR(player.currentSeconds, 0.5 + 1.0 / 30.0, 1e-6);

    // The playhead to the next snap points, a key there, and away again: the last two keys of a
    // track stay.
    press(ImGuiKey_RightBracket);
    EXPECT_DOUBLE_EQ(player.currentSeconds, 1.0);
    press(ImGuiKey_K);
    press(ImGuiKey_Delete);
    press(ImGuiKey_Delete);
    EXPECT_EQ(ui->getKeyLanes()->getTracks().getTracks()[0].getKeyCount(), 2u);
}

// Ctrl+Left / Ctrl+Right (30 frames a second) keep a key inside its part, as K and a drag do, and
// a key moved by n frames lands on its time before the steps plus n / 30 to the microsecond,
// not on a sum of rounded steps.
TEST_F(KeyLaneViewTest, TheFrameStepKeepsAKeyInItsPartAndLandsOnWholeFrames)
{
    struct Case
    {
        const char* name;
        int key;
        // A frame back for each '<', on for each '>'.
        const char* steps;
        const char* times;
    };
    const Case cases[] = {
        {"the first key back from the part's start stays there", 0, "<<<", "0,4"},
        {"the last key on from the part's end stays there", 1, ">>>", "0,4"},
        {"three frames on", 0, ">>>", "0.1,4"},
        {"seven frames back", 1, "<<<<<<<", "0,3.766667"},
        {"eleven frames on and four back", 0, ">>>>>>>>>>><<<<", "0.233333,4"},
        {"back past the start and on again", 0, "<<>>", "0.066667,4"},
    };
    press(ImGuiKey_F6);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        press(ImGuiKey_RightArrow);
        press(ImGuiKey_RightArrow);
        if (c.key == 0) {
            press(ImGuiKey_LeftArrow);
        }
        ASSERT_EQ(ui->getKeyLanes()->getSelectedKey(), c.key);
        for (const char* step = c.steps; *step != '\0'; ++step) {
            press(*step == '<' ? ImGuiKey_LeftArrow : ImGuiKey_RightArrow, ImGuiMod_Ctrl);
        }
        EXPECT_EQ(keyTimes(), c.times);
        while (undo()) {
        }
        renderFrame();
        ASSERT_EQ(documentParams(), originalParams);
    }
}

TEST_F(KeyLaneViewTest, ACurveIsTheTrackAsItPlaysEasingIncluded)
{
    ui->selectedDemoPart = player.demoParts.at(1);
    renderFrame();
    renderFrame();
    harness().savePng(::testing::TempDir() + "KeyLaneViewTest.curve.png");
    const ImVec4 rect = lane();
    ASSERT_GT(rect.w, rect.y);
    // The lane shows the keys' range, 0 to 1, with a tenth more on either side.
    const auto yOf = [&rect](double value) { return rect.w - 3.0 - (value + 0.1) / 1.2 * (rect.w - rect.y - 6.0); };
    struct Case
    {
        const char* name;
        double scrollSeconds;
        double partSeconds;
        double value;
    };
    // EaseIn: at half the track's length a quarter of the way; the same with the timeline
    // scrolled on and back (the lane's curve follows the view).
    const Case cases[] = {{"half way", 0.0, 1.0, 0.25},
                          {"three quarters", 0.0, 1.5, 0.5625},
                          {"three quarters, scrolled on", 3.0, 1.5, 0.5625},
                          {"half way, scrolled back", 0.0, 1.0, 0.25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (TavorinUi::scrollPosSeconds != static_cast<float>(c.scrollSeconds)) {
            TavorinUi::scrollPosSeconds = static_cast<float>(c.scrollSeconds);
            renderFrame();
        }
        const double y = curveY(static_cast<int>(xOf(10.0 + c.partSeconds - c.scrollSeconds)));
        ASSERT_GT(y, 0.0) << "no curve in the column";
        EXPECT_NEAR(y, yOf(c.value), 2.0);
    }
}

// An author's keystrokes as the platform reads them, named as in the docs: "F6", "PageUp", "Enter",
// "Tab", "Escape", "Ctrl+Left", "Ctrl+s", or a character typed ("g", "1", ".", "["); "Close" is the
// window's close button.
struct TypedKey
{
    KeyCode key = 0;
    bool ctrl = false;
    bool close = false;
    char text[2] = {0, 0};
};

std::vector<TypedKey> typedKeys(const std::string& keys)
{
    const std::pair<const char*, KeyCode> named[] = {
        {"F6", 0x4000003F},    {"F8", 0x40000041},   {"F12", 0x40000045},   {"PageUp", 0x4000004B},
        {"Enter", 0x0D},       {"Tab", 0x09},        {"Escape", 0x1B},      {"Left", 0x40000050},
        {"Right", 0x4000004F}, {"Backspace", 0x08}};
    std::vector<TypedKey> result;
    std::size_t at = 0;
    while (at < keys.size()) {
        const std::size_t end = std::min(keys.find(' ', at), keys.size());
        std::string name = keys.substr(at, end - at);
        at = end + 1;
        TypedKey typed;
        if (name.rfind("Ctrl+", 0) == 0) {
            typed.ctrl = true;
            name.erase(0, 5);
        }
        typed.close = name == "Close";
        for (const auto& [label, code] : named) {
            if (name == label) {
                typed.key = code;
            }
        }
        if (typed.key == 0 && !typed.close) {
            typed.key = static_cast<KeyCode>(name.at(0));
            typed.text[0] = typed.ctrl ? '\0' : name.at(0);
        }
        result.push_back(typed);
    }
    return result;
}

// How an author's keys reach a program drawing a few frames a second.
struct TypingPace
{
    const char* name;
    // Keystrokes the program reads between two of its frames; 0: the whole task before one frame.
    std::size_t perFrame;
    // A key's release is read in the frame after its press, with the next key's press.
    bool releaseLate;
    // As an X11 client typing with no gap is read: a key typed again after other keys comes as a
    // repeat of its first press, whose release comes only after it.
    bool lostReleases = false;
    // As X11 gives a key typed twice with no gap: the second press, right after the first one's
    // release, is marked a repeat.
    bool againMarkedRepeat = false;
    // As X11 gives a key typed twice with no gap: the first one's release is dropped and the second
    // press, 1 ms after the first, is marked a repeat (the platform takes the pair for the key
    // held). Keys are typed 1 ms apart.
    bool againReleaseDropped = false;
};

const TypingPace typingPaces[] = {
    {"one key a frame", 1, false},
    {"one key a frame, released in the next", 1, true},
    {"two keys a frame", 2, false},
    {"three keys a frame, released in the next", 3, true},
    {"five keys a frame", 5, false},
    {"the whole task before one frame", 0, false},
    {"the whole task before one frame, a key typed again read as a repeat", 0, false, true},
    {"the whole task before one frame, a key typed twice marked a repeat the second time", 0, false, false, true},
    {"the whole task before one frame, a key typed twice marked a repeat 1 ms on, its release dropped", 0, false, false,
     false, true},
};

// The platform's times of typed keys: far from the clock's, 10 s on at each reading.
uint64_t typingClock = 0;

uint64_t typingTimes()
{
    typingClock += 10'000'000'000ULL;
    return 1'000'000'000'000'000ULL + typingClock;
}

// The demo file with a key of the flash inserted before its last one, as the editor writes it.
std::string syncDemoWithKeys(const std::vector<const char*>& keys)
{
    std::string text = HalixTest::syncDemoText();
    const std::string lastKey = R"({ "time": 4, "value": [0, 0, 0, 1] } ])";
    std::string inserted;
    for (const char* key : keys) {
        inserted += std::string(key) + ",\n" + std::string(31, ' ');
    }
    text.replace(text.find(lastKey), 0, inserted);
    return text;
}

// The overlay's input as the platform queues it: key presses and typed text through the event
// queue, each followed by a frame.
class KeyLaneViewPlatformTest : public KeyLaneViewTest
{
protected:
    static constexpr KeyCode keyEnter = 0x0D;
    static constexpr KeyCode keyTab = 0x09;
    static constexpr KeyCode keyEscape = 0x1B;
    static constexpr KeyCode keyF6 = 0x4000003F;
    static constexpr KeyCode keyRight = 0x4000004F;
    static constexpr KeyCode keyLeft = 0x40000050;
    static constexpr KeyCode keyK = 0x6B;
    static constexpr KeyCode keyG = 0x67;
    static constexpr KeyCode keyT = 0x74;
    static constexpr KeyCode keyLeftBracket = 0x5B;
    static constexpr KeyCode keyRightBracket = 0x5D;
    static constexpr KeyCode keyZ = 0x7A;
    static constexpr KeyCode keyDelete = 0x7F;
    static constexpr KeyCode keyLeftShift = 0x400000E1;
    static constexpr KeyCode keyLeftCtrl = 0x400000E0;
    static constexpr uint32_t modLeftShift = 0x0001;
    static constexpr uint32_t modLeftCtrl = 0x0040;
    static constexpr uint32_t modLeftAlt = 0x0100;
    static constexpr uint8_t buttonLeft = 1;
    static constexpr uint8_t buttonRight = 3;

    EventInjector injector;

    void SetUp() override
    {
        KeyLaneViewTest::SetUp();
        injector.flush();
    }

    // The events queued, and the overlay's frames until they took them.
    void deliver()
    {
        Event event;
        while (harness().getWindow().pollEvent(event)) {
            ui->handleEvent(harness().getWindow(), FrameTimestamp(), event);
        }
        renderFrame();
        while (ui->hasPendingInput()) {
            renderFrame();
        }
    }

    void tap(KeyCode key, uint32_t modifiers = 0)
    {
        injector.pushKey(harness().getWindow().getWindowId(), key, modifiers, true);
        deliver();
        injector.pushKey(harness().getWindow().getWindowId(), key, modifiers, false);
        deliver();
    }

    void typeText(const char* text)
    {
        injector.push(Event::text(harness().getWindow().getWindowId(), text));
        deliver();
    }

    // Types `text` into the field that has the keyboard and presses Enter.
    void typeAndEnter(const char* text)
    {
        typeText(text);
        tap(keyEnter);
    }

    // Queues what an author types, as the platform gives it, without drawing a frame: a
    // character is its key's press, its text and its release; '\n' is Enter; '<' and '>' are
    // Ctrl+Left and Ctrl+Right, the Ctrl key pressed before the arrow and released after it.
    void queueTyping(const char* keys)
    {
        const uint32_t window = harness().getWindow().getWindowId();
        for (const char* at = keys; *at != '\0'; ++at) {
            if (*at == '<' || *at == '>') {
                const KeyCode arrow = *at == '<' ? keyLeft : keyRight;
                injector.pushKey(window, keyLeftCtrl, modLeftCtrl, true);
                injector.pushKey(window, arrow, modLeftCtrl, true);
                injector.pushKey(window, arrow, modLeftCtrl, false);
                injector.pushKey(window, keyLeftCtrl, 0, false);
            } else if (*at == '\n') {
                injector.pushKey(window, keyEnter, 0, true);
                injector.pushKey(window, keyEnter, 0, false);
            } else {
                const char text[2] = {*at, '\0'};
                injector.pushKey(window, static_cast<KeyCode>(*at), 0, true);
                injector.push(Event::text(window, text));
                injector.pushKey(window, static_cast<KeyCode>(*at), 0, false);
            }
        }
    }

    // The application's frames at a low frame rate: everything queued is polled before the
    // first of `frames` frames is drawn, as a frame that took a second or more finds it. Escape,
    // a quit and the window's close button go where the program's main loop sends them.
    void slowFrames(int frames)
    {
        WindowOpengl& window = harness().getWindow();
        for (int i = 0; i < frames; ++i) {
            Event event;
            while (window.pollEvent(event)) {
                if (event.type == Event::Quit || (event.type == Event::Window && event.window.kind == 15)) {
                    ui->requestQuit(false);
                } else if (EscapeKey::isEscape(event)) {
                    ui->handleEscape(event);
                } else {
                    ui->handleEvent(window, FrameTimestamp(), event);
                }
            }
            ui->handleInput(window, FrameTimestamp());
            // Hidden, the program draws no overlay frame.
            if (ui->getEnableUi()) {
                renderFrame();
            }
        }
    }

    // The time of the flash's second key as the document holds it.
    std::string secondKeyTime()
    {
        const std::string params = documentParams();
        const std::size_t key = params.find(R"("time":)", params.find(R"("time":)") + 1);
        return key == std::string::npos ? "no second key" : params.substr(key + 7, params.find(',', key) - key - 7);
    }

    void key(KeyCode code, uint32_t modifiers, bool pressed)
    {
        injector.pushKey(harness().getWindow().getWindowId(), code, modifiers, pressed);
        deliver();
    }

    void pointer(float x, float y)
    {
        injector.push(Event::mouseMotion(harness().getWindow().getWindowId(), x, y, 0.0f, 0.0f));
        deliver();
    }

    void button(uint8_t which, bool pressed, float x, float y)
    {
        injector.push(Event::mouseButton(harness().getWindow().getWindowId(), which, pressed, x, y));
        deliver();
    }

    void click(float x, float y, uint8_t which = buttonLeft)
    {
        pointer(x, y);
        button(which, true, x, y);
        button(which, false, x, y);
    }

    // A click with Shift held.
    void shiftClick(float x, float y)
    {
        key(keyLeftShift, modLeftShift, true);
        click(x, y);
        key(keyLeftShift, 0, false);
    }

    void undoKeys()
    {
        key(keyLeftCtrl, modLeftCtrl, true);
        tap(keyZ, modLeftCtrl);
        key(keyLeftCtrl, 0, false);
        renderFrame();
    }

    // Moves the pointer down the column at `x` of `area`, a few pixels a frame, until the item
    // `id` is hovered; false when it never is.
    bool hover(float x, const ImRect& area, ImGuiID id)
    {
        for (float y = area.Min.y + 2.0f; y < area.Max.y; y += 4.0f) {
            pointer(x, y);
            if (ImGui::GetHoveredID() == id) {
                return true;
            }
        }
        return false;
    }

    // Clicks the item `label` of the menu open on top.
    void chooseMenuItem(const char* label)
    {
        // A popup takes its size in the frame after it opens.
        renderFrame();
        ImGuiContext& context = *ImGui::GetCurrentContext();
        ASSERT_GT(context.OpenPopupStack.Size, 0) << "no menu open";
        ImGuiWindow* menu = context.OpenPopupStack.back().Window;
        ASSERT_NE(menu, nullptr);
        const float x = menu->Rect().Min.x + 20.0f;
        ASSERT_TRUE(hover(x, menu->Rect(), menu->GetID(label))) << label;
        click(x, io().MousePos.y);
        // The step the item made closed, and shown.
        renderFrame();
    }

    // The flash's colour track with keys at `times`, black but for a red key at `times[1]`, as one step.
    std::string setFlashKeys(std::initializer_list<const char*> times)
    {
        std::string keys;
        int index = 0;
        for (const char* time : times) {
            keys += std::string(index == 0 ? "" : ",") + R"({"time":)" + time + R"(,"value":)" +
                    (index == 1 ? "[1,0,0,1]}" : "[0,0,0,1]}");
            ++index;
        }
        const std::string text = R"({"clear":{"color":{"interpolationType":"Linear","keyframes":[)" + keys +
                                 R"(]},"flag":"ColorDepthStencil"}})";
        const std::unique_ptr<JSONValue> params(JSON::Parse(text.c_str()));
        ui->getCommands()->getEditor().setPartParams(*player.demoParts.at(0), *params);
        renderFrame();
        renderFrame();
        return documentParams();
    }

    std::pair<int, int> selectedKeys()
    {
        std::pair<int, int> range;
        ui->getKeyLanes()->getSelectedKeys(range.first, range.second);
        return range;
    }

    // The value of the flash's key at 4 s as the document holds it.
    std::string lastKeyValue()
    {
        const std::string params = documentParams();
        const std::size_t key = params.find(R"({"time":4,"value":)");
        return key == std::string::npos ? "no key at 4 s" : params.substr(key + 18, params.find(']', key) - key - 17);
    }

    // Types `task` at `pace`, then draws frames until neither the overlay nor ImGui holds input
    // back, and one for what the last keystroke started.
    void typeTask(const std::vector<TypedKey>& task, const TypingPace& pace)
    {
        const uint32_t window = harness().getWindow().getWindowId();
        const std::size_t perFrame = pace.perFrame == 0 ? task.size() : pace.perFrame;
        std::vector<const TypedKey*> unreleased;
        // Keys whose release is withheld until they are typed again.
        std::vector<KeyCode> withheld;
        const auto release = [&] {
            for (const TypedKey* typed : unreleased) {
                injector.pushKey(window, typed->key, typed->ctrl ? modLeftCtrl : 0, false);
                if (typed->ctrl) {
                    injector.pushKey(window, keyLeftCtrl, 0, false);
                }
            }
            unreleased.clear();
        };
        const uint64_t typingStart = pace.againReleaseDropped ? typingTimes() : 0;
        for (std::size_t i = 0; i < task.size(); ++i) {
            const TypedKey& typed = task[i];
            const uint64_t typedAt = typingStart == 0 ? 0 : typingStart + i * 1'000'000ULL;
            const bool againNext = i + 1 < task.size() && task[i + 1].key == typed.key;
            if (pace.releaseLate) {
                release();
            }
            const auto again = std::find_if(task.begin() + static_cast<std::ptrdiff_t>(i) + 1, task.end(),
                                            [&typed](const TypedKey& later) { return later.key == typed.key; });
            if (typed.close) {
                injector.push(Event::windowEvent(15, window, 0, 0));
            } else if (pace.lostReleases && !typed.ctrl &&
                       std::find(withheld.begin(), withheld.end(), typed.key) != withheld.end()) {
                injector.pushKey(window, typed.key, 0, true, true);
                if (typed.text[0] != '\0') {
                    injector.push(Event::text(window, typed.text));
                }
                injector.pushKey(window, typed.key, 0, false);
                withheld.erase(std::find(withheld.begin(), withheld.end(), typed.key));
            } else if (pace.lostReleases && !typed.ctrl && again != task.end() &&
                       again != task.begin() + static_cast<std::ptrdiff_t>(i) + 1) {
                // Typed again after other keys: its release comes only after that.
                injector.pushTypedKey(window, typed.key, 0, typed.text);
                withheld.push_back(typed.key);
            } else if (pace.againReleaseDropped && i > 0 && task[i - 1].key == typed.key) {
                // The first one's release (and its Ctrl's) never comes.
                unreleased.erase(std::find(unreleased.begin(), unreleased.end(), &task[i - 1]));
                if (typed.ctrl) {
                    injector.pushKey(window, keyLeftCtrl, modLeftCtrl, true, true, typedAt);
                }
                injector.pushKey(window, typed.key, typed.ctrl ? modLeftCtrl : 0, true, true, typedAt);
                if (typed.text[0] != '\0') {
                    injector.push(Event::text(window, typed.text));
                }
                unreleased.push_back(&typed);
            } else if (pace.againMarkedRepeat && i > 0 && task[i - 1].key == typed.key) {
                if (typed.ctrl) {
                    injector.pushKey(window, keyLeftCtrl, modLeftCtrl, true);
                }
                injector.pushKey(window, typed.key, typed.ctrl ? modLeftCtrl : 0, true, true);
                if (typed.text[0] != '\0') {
                    injector.push(Event::text(window, typed.text));
                }
                unreleased.push_back(&typed);
            } else {
                if (typed.ctrl) {
                    injector.pushKey(window, keyLeftCtrl, modLeftCtrl, true);
                }
                injector.pushTypedKey(window, typed.key, typed.ctrl ? modLeftCtrl : 0, typed.text, typedAt);
                unreleased.push_back(&typed);
            }
            if (!pace.releaseLate && !(pace.againReleaseDropped && againNext)) {
                release();
            }
            if ((i + 1) % perFrame == 0 || i + 1 == task.size()) {
                slowFrames(1);
            }
        }
        release();
        for (int frame = 0; frame < 400 && (ui->hasPendingInput() || !io().Ctx->InputEventsQueue.empty()); ++frame) {
            slowFrames(1);
        }
        slowFrames(1);
    }

    // Back to the demo as loaded, the file included, with the overlay shown, nothing open, no part
    // selected and the playhead at 0 s.
    void startOver()
    {
        WindowOpengl& platformWindow = harness().getWindow();
        ui->enableUi = true;
        if (io().Ctx->OpenPopupStack.Size > 0) {
            ImGui::ClosePopupToLevel(0, false);
        }
        renderFrame();
        DemoPart* selection = ui->selectedDemoPart;
        while (ui->getCommands()->getEditor().undo(platformWindow, selection)) {
        }
        ui->selectedDemoPart = nullptr;
        renderFrame();
        ASSERT_EQ(documentParams(), originalParams);
        if (ui->getCommands()->getEditor().isModified()) {
            ASSERT_TRUE(ui->getCommands()->getEditor().save());
        }
        app.quitting = false;
        player.gotoAbsolute(platformWindow, 0.0);
        renderFrame();
    }

    std::string topPopup()
    {
        const ImGuiContext& context = *io().Ctx;
        return context.OpenPopupStack.Size > 0 ? context.OpenPopupStack.back().Window->Name : "";
    }
};

TEST_F(KeyLaneViewPlatformTest, TheValuePopupKeepsEveryFieldTypedAndRefusesWhatJsonCannotHold)
{
    tap(keyF6);
    tap(keyRight);
    ASSERT_EQ(ui->getKeyLanes()->getSelectedKey(), 1);

    // Red, green and blue typed one after the other, Tab between them: the key turns white.
    tap(keyEnter);
    renderFrame();
    typeText("1");
    tap(keyTab);
    typeText("1");
    tap(keyTab);
    typeText("1");
    tap(keyEnter);
    EXPECT_EQ(lastKeyValue(), "[1,1,1,1]");

    // A typed "nan" keeps the popup open and the key as it was.
    tap(keyEnter);
    renderFrame();
    typeText("nan");
    tap(keyEnter);
    EXPECT_EQ(lastKeyValue(), "[1,1,1,1]");
    tap(keyEscape);

    DemoEditor& editor = ui->getCommands()->getEditor();
    ASSERT_TRUE(editor.save()) << editor.getError().c_str();
    EXPECT_NE(HalixTest::readBytes(folder.path("sync.json")).find(R"({ "time": 4, "value": [1, 1, 1, 1] })"),
              std::string::npos);
}

// The clock of frames that each take half a second: from `halfSecondTicks` (set from the
// platform's clock), half a second on at each reading.
uint64_t halfSecondTicks = 0;

uint64_t halfSecondFrames()
{
    halfSecondTicks += PlatformServices::getPerformanceFrequency() / 2;
    return halfSecondTicks;
}

// A Tab held down while a frame takes half a second or more, longer than ImGui's own repeat delay,
// moves on one field; only once the platform repeats the key does it move on again.
TEST_F(KeyLaneViewPlatformTest, TabMovesOnOneFieldAPressHoweverLongTheFrames)
{
    struct Case
    {
        const char* name;
        const char* first;
        // Repeats of the held Tab the platform sends: from 660 ms after the press, every 40 ms.
        int repeats;
        // The repeats are all read in one frame, not one a frame.
        bool repeatsInOneFrame;
        const char* second;
        const char* value;
    };
    const Case cases[] = {
        {"two Tabs, each held across slow frames", "1", 0, false, "1", "[1,1,1,1]"},
        {"a Tab the platform repeats once", "2", 1, false, "3", "[2,1,3,1]"},
        {"a Tab held 0.74 s, its three repeats read in one frame", "4", 3, true, "5", "[4,1,5,1]"},
    };
    tap(keyF6);
    tap(keyRight);
    ASSERT_EQ(ui->getKeyLanes()->getSelectedKey(), 1);
    halfSecondTicks = PlatformServices::getPerformanceCounter();
    const PlatformServices::CounterSource platformCounter =
        PlatformServices::setPerformanceCounterSource(halfSecondFrames);
    const auto holdTab = [this](int repeats, bool inOneFrame) {
        const uint32_t window = harness().getWindow().getWindowId();
        const uint64_t pressedAt = typingTimes();
        injector.pushKey(window, keyTab, 0, true, false, pressedAt);
        deliver();
        renderFrame();
        for (int i = 0; i < repeats; ++i) {
            injector.pushKey(window, keyTab, 0, true, true, pressedAt + (660 + 40 * i) * 1'000'000ULL);
            if (!inOneFrame || i + 1 == repeats) {
                deliver();
                renderFrame();
            }
        }
        key(keyTab, 0, false);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tap(keyEnter);
        renderFrame();
        typeText(c.first);
        holdTab(c.repeats, c.repeatsInOneFrame);
        typeText(c.second);
        if (c.repeats == 0) {
            holdTab(0, false);
            typeText(c.first);
        }
        tap(keyEnter);
        EXPECT_EQ(lastKeyValue(), c.value);
    }
    PlatformServices::setPerformanceCounterSource(platformCounter);
}

// K at a playhead near the fade's ends (it plays from 10 s to 14 s, beats every half second): the
// key goes to the nearest beat, or with Alt to the playhead, and never outside the part.
TEST_F(KeyLaneViewPlatformTest, KAddsAKeyOnTheBeatNearestThePlayheadAndInsideThePart)
{
    const std::unique_ptr<JSONValue> params(JSON::Parse(
        L"{\"fade\": {\"interpolationType\": \"Linear\", \"keyframes\": ["
        L"{\"time\": 1, \"value\": 0}, {\"time\": 2, \"value\": 1}]}}"));
    ui->getCommands()->getEditor().setPartParams(*player.demoParts.at(1), *params);
    ui->selectedDemoPart = player.demoParts.at(1);
    renderFrame();
    tap(keyF6);
    struct Case
    {
        const char* name;
        double playhead;
        uint32_t modifiers;
        const char* keyTimes;
    };
    const Case cases[] = {
        {"before the start: on the start", 9.729, 0, "0 1 2"},
        {"after the start: on the nearest beat", 10.27, 0, "0 0.5 1 2"},
        {"Alt: at the playhead", 10.73, modLeftAlt, "0 0.5 0.73 1 2"},
        {"Alt, past the end: on the end", 14.3, modLeftAlt, "0 0.5 0.73 1 2 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player.gotoAbsolute(harness().getWindow(), c.playhead);
        tap(keyK, c.modifiers);
        const KeyTrackSet::Track& track = ui->getKeyLanes()->getTracks().getTracks().at(0);
        std::string times;
        for (std::size_t key = 0; key < track.getKeyCount(); ++key) {
            char time[32];
            std::snprintf(time, sizeof(time), key == 0 ? "%g" : " %g", track.getKeyTime(key));
            times += time;
        }
        EXPECT_EQ(times, c.keyTimes);
    }
}

// A two-key EaseInOut track from 0 to 1 over 16 s: half way the part plays 0.375 (the eased time
// is 16 * 0.5^2 * 1.5 = 6 s), and the lane's curve is drawn there, not on the straight line at 0.5.
TEST_F(KeyLaneViewPlatformTest, ALongEasedCurveIsDrawnWhereThePartPlaysIt)
{
    DemoPart* fade = player.demoParts.at(1);
    ASSERT_TRUE(player.resizeDemoPart(fade, 16.0));
    ui->getCommands()->getEditor().partSettingsChanged(*player.demoParts.at(1));
    const std::unique_ptr<JSONValue> params(JSON::Parse(
        L"{\"fade\": {\"easingType\": \"EaseInOut\", \"interpolationType\": \"Linear\", \"keyframes\": ["
        L"{\"time\": 0, \"value\": 0}, {\"time\": 16, \"value\": 1}]}}"));
    ui->getCommands()->getEditor().setPartParams(*player.demoParts.at(1), *params);
    ui->selectedDemoPart = player.demoParts.at(1);
    // The playhead out of the way.
    player.gotoAbsolute(harness().getWindow(), 25.0);
    renderFrame();
    renderFrame();
    harness().savePng(::testing::TempDir() + "KeyLaneViewTest.eased.png");
    ASSERT_EQ(ui->getKeyLanes()->getTracks().getTracks().size(), 1u);
    float played[4];
    ui->getKeyLanes()->getTracks().getTracks()[0].sample(8.0, played);
    EXPECT_NEAR(played[0], 0.375f, 1e-5f);

    const ImVec4 rect = lane();
    const double expectedY = rect.w - 3.0 - (0.375 + 0.1) / 1.2 * (rect.w - rect.y - 6.0);
    // Just off the beat line at 18 s.
    const double y = curveY(static_cast<int>(std::floor(xOf(18.0))) + 3);
    ASSERT_GT(y, 0.0) << "no curve in the column";
    EXPECT_NEAR(y, expectedY, 2.0);
}

// Ctrl+[ and Ctrl+] step the playhead by whole bars (four beats of half a second), where [ and ]
// step by the snapping (a beat).
TEST_F(KeyLaneViewPlatformTest, CtrlBracketsStepThePlayheadByWholeBars)
{
    tap(keyF6);
    struct Case
    {
        const char* name;
        double playhead;
        KeyCode key;
        uint32_t modifiers;
        double expected;
    };
    const Case cases[] = {
        {"from the start: bar 2", 0.0, keyRightBracket, modLeftCtrl, 2.0},
        {"on a bar: the next", 2.0, keyRightBracket, modLeftCtrl, 4.0},
        {"in a bar: its end", 4.7, keyRightBracket, modLeftCtrl, 6.0},
        {"in a bar, back: its start", 4.7, keyLeftBracket, modLeftCtrl, 4.0},
        {"on a bar, back: the one before", 4.0, keyLeftBracket, modLeftCtrl, 2.0},
        {"back in the first bar: not before 0", 0.3, keyLeftBracket, modLeftCtrl, 0.0},
        {"without Ctrl: the next beat", 4.7, keyRightBracket, 0, 5.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player.gotoAbsolute(harness().getWindow(), c.playhead);
        tap(c.key, c.modifiers);
        EXPECT_DOUBLE_EQ(player.currentSeconds, c.expected);
    }
    // Without a beats file there are no bars to step to.
    BeatClock::instance().clear();
    player.gotoAbsolute(harness().getWindow(), 4.7);
    tap(keyRightBracket, modLeftCtrl);
    EXPECT_DOUBLE_EQ(player.currentSeconds, 4.7);
}

// G asks for a position: a bar.beat, a clock time or seconds. A text that is none stays in the
// field with the reason under it, and the playhead where it was, until a good one is typed.
TEST_F(KeyLaneViewPlatformTest, GoToTakesABarBeatOrATimeAndRefusesBadTextInPlace)
{
    tap(keyF6);
    struct Step
    {
        const char* name;
        bool pressG;
        const char* typed;
        bool taken;
        double playhead;
    };
    const Step steps[] = {
        {"bar 3 beat 2", true, "3.2", true, 4.5},
        {"a clock time", true, "0:12.25", true, 12.25},
        {"seconds", true, "7.5s", true, 7.5},
        {"a fifth beat in a bar of four", true, "3.5", false, 7.5},
        {"nan", false, "nan", false, 7.5},
        {"then bar 5 in the same field", false, "5", true, 8.0},
        // The demo lasts 26 s: nothing plays past its end.
        {"bar 40, past the demo's end", true, "40", false, 8.0},
        {"then the demo's end in the same field", false, "0:26", true, 26.0},
        {"a microsecond past it", true, "26.000001s", false, 26.0},
        {"bar 5 again", false, "5", true, 8.0},
    };
    const auto run = [this](const Step& step) {
        SCOPED_TRACE(step.name);
        if (step.pressG) {
            tap(keyG);
            renderFrame();
        }
        typeAndEnter(step.typed);
        renderFrame();
        EXPECT_DOUBLE_EQ(player.currentSeconds, step.playhead);
        // A refused text keeps the field, and the keyboard in it.
        EXPECT_EQ(io().WantTextInput, !step.taken);
    };
    for (const Step& step : steps) {
        run(step);
    }
    harness().savePng(::testing::TempDir() + "KeyLaneViewTest.goTo.png");

    // Without a beats file a bar.beat is refused, a time taken.
    BeatClock::instance().clear();
    run({"a bar.beat without beats", true, "3.2", false, 8.0});
    harness().savePng(::testing::TempDir() + "KeyLaneViewTest.goToNoBeats.png");
    run({"a time without beats", false, "0:01", true, 1.0});
}

// Keys typed faster than the overlay draws its frames, all queued before one frame is drawn:
// those typed while a popup opens or closes go to its field or after it, in their order, and a
// chord has the modifiers its key event carries.
TEST_F(KeyLaneViewPlatformTest, KeysTypedAheadOfSlowFramesActInTheirOrder)
{
    struct Case
    {
        const char* name;
        const char* typed;
        double playhead;
        const char* times;
    };
    const Case cases[] = {
        // Bar 2, beat 2 (2.5 s), and a key there.
        {"go to a bar and beat, then a key", "g2.2\nk", 2.5, "0,2.5,4"},
        // The playhead on to the snap points 0.5 s and 1 s, a key at 1 s, the playhead on, and
        // the key a frame earlier (the playhead follows the key).
        {"a frame step right after a bracket", "]]k]<", 1.0 - 1.0 / 30.0, "0,0.966667,4"},
        {"ten frame steps on", "g1.3\nk>>>>>>>>>>", 1.0 + 10.0 / 30.0, "0,1.333333,4"},
    };
    tap(keyF6);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player.gotoAbsolute(harness().getWindow(), 0.0);
        renderFrame();
        queueTyping(c.typed);
        // Frames enough for every keystroke and popup to take several.
        slowFrames(static_cast<int>(std::strlen(c.typed)) * 6 + 12);
        EXPECT_NEAR(player.currentSeconds, c.playhead, 1e-6);
        EXPECT_EQ(keyTimes(), c.times);
        EXPECT_FALSE(io().WantTextInput) << "a popup is left open";
        DemoPart* selection = ui->selectedDemoPart;
        while (ui->getCommands()->getEditor().undo(harness().getWindow(), selection)) {
        }
        ui->selectedDemoPart = selection;
        renderFrame();
        ASSERT_EQ(documentParams(), originalParams);
    }
}

// Ctrl+arrow chords as an X11 client such as xdotool sends them: Ctrl pressed, the arrow pressed,
// Ctrl released before the arrow (whose release then carries no Ctrl). Each burst of events is
// polled by a frame of its own at a low frame rate; the arrow moves the key, as the modifiers its
// press came with say, never selects another key.
TEST_F(KeyLaneViewPlatformTest, AChordTakesTheModifiersItsKeyWasPressedWith)
{
    struct Press
    {
        KeyCode key;
        bool down;
    };
    const Press ctrlDown{keyLeftCtrl, true};
    const Press ctrlUp{keyLeftCtrl, false};
    const Press leftDown{keyLeft, true};
    const Press leftUp{keyLeft, false};
    const Press rightDown{keyRight, true};
    const Press rightUp{keyRight, false};
    const std::vector<Press> ctrlRight{rightDown, ctrlUp, rightUp};
    struct Case
    {
        const char* name;
        // Typed first (queueTyping's keys), all in one poll.
        const char* typed;
        std::vector<std::vector<Press>> bursts;
        double playhead;
        const char* times;
    };
    const Case cases[] = {
        // A key at 1 s, the playhead on to 1.5 s, then Ctrl+Left with Ctrl polled a frame ahead.
        {"Ctrl a frame ahead of the arrow", "]]k]", {{ctrlDown}, {leftDown, ctrlUp, leftUp}}, 1.0 - 1.0 / 30.0,
         "0,0.966667,4"},
        {"ten Ctrl+Right, Ctrl a frame ahead of each",
         "g1.3\nk",
         {{ctrlDown}, ctrlRight, {ctrlDown}, ctrlRight, {ctrlDown}, ctrlRight, {ctrlDown}, ctrlRight, {ctrlDown},
          ctrlRight, {ctrlDown}, ctrlRight, {ctrlDown}, ctrlRight, {ctrlDown}, ctrlRight, {ctrlDown}, ctrlRight,
          {ctrlDown}, ctrlRight},
         1.0 + 10.0 / 30.0,
         "0,1.333333,4"},
        // From the first key, Right selects the key at 1 s and Ctrl+Right moves it a frame on: the
        // same arrow pressed twice in one poll.
        {"an arrow, then at once the same arrow with Ctrl",
         "g1.3\nk",
         {{leftDown, leftUp}, {rightDown, rightUp, ctrlDown, rightDown, ctrlUp, rightUp}},
         1.0 + 1.0 / 30.0,
         "0,1.033333,4"},
    };
    // Slow frames until neither the overlay nor ImGui holds input back, and one for what the last
    // keystroke started.
    const auto framesUntilTaken = [this] {
        for (int frame = 0; frame < 400 && (ui->hasPendingInput() || !io().Ctx->InputEventsQueue.empty()); ++frame) {
            slowFrames(1);
        }
        slowFrames(1);
    };
    tap(keyF6);
    const uint32_t window = harness().getWindow().getWindowId();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player.gotoAbsolute(harness().getWindow(), 0.0);
        renderFrame();
        queueTyping(c.typed);
        slowFrames(1);
        framesUntilTaken();
        bool ctrl = false;
        for (const std::vector<Press>& burst : c.bursts) {
            for (const Press& press : burst) {
                if (press.key == keyLeftCtrl) {
                    ctrl = press.down;
                }
                injector.pushKey(window, press.key, ctrl ? modLeftCtrl : 0, press.down);
            }
            slowFrames(1);
        }
        framesUntilTaken();
        EXPECT_NEAR(player.currentSeconds, c.playhead, 1e-6);
        EXPECT_EQ(keyTimes(), c.times);
        DemoPart* selection = ui->selectedDemoPart;
        while (ui->getCommands()->getEditor().undo(harness().getWindow(), selection)) {
        }
        ui->selectedDemoPart = selection;
        renderFrame();
        ASSERT_EQ(documentParams(), originalParams);
    }
}

// The flash timed to a beat with the keyboard alone, typed while the overlay draws a few frames a
// second: the keys of several keystrokes reach the program between two frames, and a key pressed
// while no field takes text comes without its text, as the platform sends it. Whatever the pace,
// every key reaches the field or the lane it was typed for: the playhead goes to bar 1 beat 4
// (1.5 s) and a key goes there, a key on the beat before (1 s) moves a frame early, a key at
// 1 s is typed white and its time typed (1.25 s), and Ctrl+S saves the three keys.
TEST_F(KeyLaneViewPlatformTest, TheKeysOfATimedTaskReachTheirFieldsAndTheFileAtAnyPace)
{
    const std::vector<TypedKey> task =
        typedKeys("F6 PageUp g 1 . 4 Enter k [ k Ctrl+Left ] k Enter 1 Tab 1 Tab 1 Enter t 1 . 2 5 s Enter Ctrl+s");
    const std::string expected =
        syncDemoWithKeys({R"({ "time": 0.966667, "value": [0, 0, 0, 1] })",
                          R"({ "time": 1.25, "value": [1, 1, 1, 1] })", R"({ "time": 1.5, "value": [0, 0, 0, 1] })"});
    for (const TypingPace& pace : typingPaces) {
        SCOPED_TRACE(pace.name);
        startOver();
        typeTask(task, pace);
        EXPECT_FALSE(ui->getCommands()->getEditor().isModified()) << "not saved";
        EXPECT_EQ(HalixTest::changedLines(expected, HalixTest::readBytes(folder.path("sync.json"))),
                  std::vector<std::string>());
        EXPECT_FALSE(io().WantTextInput) << "a popup is left open";
    }
}

// Escape, the window's close button, F12, the player's keys, a key typed while the overlay is
// hidden, a key typed twice and the value popup's fields, each typed with the keys around it at
// every pace: each acts in its turn, on what the keys before it left, and a key a text field takes
// acts nowhere else. Escape closes the popup or dialog they opened and asks about the edit they
// made; the program never ends with that edit unsaved and unasked.
TEST_F(KeyLaneViewPlatformTest, EscapeAndEveryOtherKeyActInTheirTurnAtAnyPace)
{
    const char* const keyAtHalf = R"({ "time": 0.5, "value": [0, 0, 0, 1] })";
    const char* const keyOnBeat = R"({ "time": 1.5, "value": [0, 0, 0, 1] })";
    struct Case
    {
        const char* name;
        // Typed one key a frame before the task.
        const char* before;
        const char* task;
        // The keys the file holds afterwards, the original's but for them.
        std::vector<const char*> fileKeys;
        // The dialog left on top ("" when none is open); with it, the edits are left unsaved.
        const char* dialog;
    };
    const Case cases[] = {
        {"Escape cancels Go to, then a key on the next beat is saved",
         "F6 PageUp",
         "g 1 . 4 Escape ] k Ctrl+s",
         {keyAtHalf},
         ""},
        {"Escape cancels the key's value, then the key is saved",
         "F6 PageUp",
         "g 1 . 4 Enter k Enter 1 Escape Ctrl+s",
         {keyOnBeat},
         ""},
        {"Escape after a key asks about it", "F6 PageUp", "g 1 . 4 Enter k Escape", {}, "Unsaved changes"},
        {"the close button after a key asks about it", "F6 PageUp", "g 1 . 4 Enter k Close", {}, "Unsaved changes"},
        {"Escape closes the Open dialog", "F6 PageUp", "Ctrl+o x Escape", {}, ""},
        {"keys typed while hidden never reach the overlay",
         "F6 PageUp F12",
         "] k Enter 1 Tab 1 Enter F12 Ctrl+s",
         {},
         ""},
        {"the value's fields after Go to",
         "F6 PageUp",
         "g 1 . 4 Enter k Enter 1 Tab 1 Tab 1 Enter Ctrl+s",
         {R"({ "time": 1.5, "value": [1, 1, 1, 1] })"},
         ""},
        {"the value's fields",
         "F6 PageUp",
         "] k Enter 2 Tab 3 Tab 4 Enter Ctrl+s",
         {R"({ "time": 0.5, "value": [2, 3, 4, 1] })"},
         ""},
        {"F12 twice: hidden for the two keys between, shown for the save",
         "F6 PageUp",
         "] k F12 ] k F12 Ctrl+s",
         {keyAtHalf},
         ""},
        {"F8 skips from where Go to left the playhead", "F6 PageUp", "g 1 . 4 Enter F8 [ k Ctrl+s",
         {R"({ "time": 3.5, "value": [0, 0, 0, 1] })"}, ""},
        {"Backspace goes to the start after Go to", "F6 PageUp", "g 1 . 4 Enter Backspace ] k Ctrl+s", {keyAtHalf},
         ""},
        {"Backspace in the value's field is the field's alone",
         "F6 PageUp",
         "g 1 . 4 Enter k Enter 1 Backspace 2 Enter [ k Ctrl+s",
         {R"({ "time": 1, "value": [1.333333, 0, 0, 1] })", R"({ "time": 1.5, "value": [2, 0, 0, 1] })"},
         ""},
        {"Escape typed twice closes Go to, then asks about the key", "F6 PageUp", "] k g Escape Escape", {},
         "Unsaved changes"},
        {"Escape typed twice closes the value, then asks about the key", "F6 PageUp", "] k Enter Escape Escape", {},
         "Unsaved changes"},
        {"Ctrl+Z typed twice undoes both keys", "F6 PageUp", "] k ] k Ctrl+z Ctrl+z Ctrl+s", {}, ""},
        {"the close button waiting behind the F12 that hides the overlay still asks", "F6 PageUp", "] k F12 Close",
         {}, "Unsaved changes"},
    };
    for (const Case& c : cases) {
        const std::string expected = syncDemoWithKeys(c.fileKeys);
        for (const TypingPace& pace : typingPaces) {
            SCOPED_TRACE(std::string(c.name) + ", " + pace.name);
            startOver();
            typeTask(typedKeys(c.before), typingPaces[0]);
            typeTask(typedKeys(c.task), pace);
            EXPECT_FALSE(app.quitting);
            EXPECT_TRUE(ui->getEnableUi());
            EXPECT_EQ(topPopup(), c.dialog);
            EXPECT_EQ(io().Ctx->OpenPopupStack.Size, c.dialog[0] == '\0' ? 0 : 1);
            EXPECT_EQ(ui->getCommands()->getEditor().isModified(), c.dialog[0] != '\0');
            EXPECT_EQ(HalixTest::changedLines(expected, HalixTest::readBytes(folder.path("sync.json"))),
                      std::vector<std::string>());
        }
    }
}

// Go-to sends the playhead out of a zoomed-in view: the view follows it.
TEST_F(KeyLaneViewPlatformTest, GoToBringsThePlayheadIntoView)
{
    TavorinUi::viewWidthSeconds = 4.0f;
    TavorinUi::scrollPosSeconds = 0.0f;
    renderFrame();
    tap(keyF6);
    for (const char* position : {"10.1", "1.1", "0:23"}) {
        SCOPED_TRACE(position);
        tap(keyG);
        renderFrame();
        typeAndEnter(position);
        renderFrame();
        const double playhead = player.currentSeconds;
        EXPECT_LE(TavorinUi::scrollPosSeconds, playhead);
        EXPECT_GE(TavorinUi::scrollPosSeconds + TavorinUi::viewWidthSeconds, playhead);
        EXPECT_EQ(TavorinUi::viewWidthSeconds, 4.0f) << "the zoom is kept";
    }
}

// T types the selected key's demo time: each time taken is one undo step, held inside the part
// and after the key before, written to the microsecond; a text that is no time changes nothing.
TEST_F(KeyLaneViewPlatformTest, TTypesTheKeysTimeAsOneUndoStepInsideThePart)
{
    tap(keyF6);
    tap(keyRight);
    ASSERT_EQ(ui->getKeyLanes()->getSelectedKey(), 1);
    renderFrame();
    harness().savePng(::testing::TempDir() + "KeyLaneViewTest.keyTime.png");
    struct Step
    {
        const char* name;
        bool pressT;
        const char* typed;
        const char* keyTime;
    };
    const Step steps[] = {
        {"bar 1 beat 3", true, "1.3", "1"},
        {"nan", true, "nan", "1"},
        {"inf seconds", false, "infs", "1"},
        {"a clock time to the tenth of a microsecond", false, "0:01.2345678", "1.234568"},
        {"past the part's end: its end", true, "0:09", "4"},
        {"on the key before: just after it", true, "1.1", "1e-06"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.pressT) {
            tap(keyT);
            renderFrame();
        }
        typeAndEnter(step.typed);
        EXPECT_EQ(secondKeyTime(), step.keyTime);
    }
    // The playhead follows the key.
    EXPECT_NEAR(player.currentSeconds, 1e-6, 1e-9);

    // Four times taken, four steps back to the file's key.
    for (const char* before : {"4", "1.234568", "1", "4"}) {
        ASSERT_TRUE(undo());
        EXPECT_EQ(secondKeyTime(), before);
    }
    EXPECT_FALSE(undo());
    EXPECT_EQ(documentParams(), originalParams);
}

// Keys 1 and 2 selected with a click and a Shift+click, then dragged by key 2 from 1.6 s to
// 2.1 s: it lands on the beat at 2 s and key 1 comes along by as much (0.4 s, to the
// microsecond); one undo puts back the times as written, not rounded.
TEST_F(KeyLaneViewPlatformTest, AShiftClickedRangeMovesTogetherSnappedAndOneUndoRestoresItsTimes)
{
    const std::string before = setFlashKeys({"0", "1.2345678", "1.6", "4"});
    const float laneY = (lane().y + lane().w) * 0.5f;
    click(xOf(1.2345678), laneY);
    shiftClick(xOf(1.6), laneY);
    EXPECT_EQ(selectedKeys(), std::make_pair(1, 2));

    key(keyLeftShift, modLeftShift, true);
    pointer(xOf(1.6), laneY);
    button(buttonLeft, true, xOf(1.6), laneY);
    key(keyLeftShift, 0, false);
    pointer(xOf(1.8), laneY);
    pointer(xOf(2.1), laneY);
    button(buttonLeft, false, xOf(2.1), laneY);
    renderFrame();
    harness().savePng(::testing::TempDir() + "KeyLaneViewTest.rangeMoved.png");

    EXPECT_EQ(documentParams(),
              R"({"clear":{"color":{"interpolationType":"Linear","keyframes":[{"time":0,"value":[0,0,0,1]},)"
              R"({"time":1.634568,"value":[1,0,0,1]},{"time":2,"value":[0,0,0,1]},{"time":4,"value":[0,0,0,1]}]},)"
              R"("flag":"ColorDepthStencil"}})");
    EXPECT_EQ(selectedKeys(), std::make_pair(1, 2));
    // The red key's strip: red at its new time, no longer at its old one.
    EXPECT_GT(stripRed(1.64), 200);
    EXPECT_LT(stripRed(1.24), 200);

    undoKeys();
    EXPECT_EQ(documentParams(), before);
}

// Keys 1 to 3 of five selected and deleted with one Delete; one undo brings all three back.
TEST_F(KeyLaneViewPlatformTest, ASelectedRangeIsDeletedAndComesBackAsOneStep)
{
    const std::string before = setFlashKeys({"0", "1", "1.5", "2.5", "4"});
    const float laneY = (lane().y + lane().w) * 0.5f;
    click(xOf(2.5), laneY);
    shiftClick(xOf(1.0), laneY);
    EXPECT_EQ(selectedKeys(), std::make_pair(1, 3));
    renderFrame();
    harness().savePng(::testing::TempDir() + "KeyLaneViewTest.rangeSelected.png");
    tap(keyDelete);
    EXPECT_EQ(documentParams(),
              R"({"clear":{"color":{"interpolationType":"Linear","keyframes":[{"time":0,"value":[0,0,0,1]},)"
              R"({"time":4,"value":[0,0,0,1]}]},"flag":"ColorDepthStencil"}})");
    EXPECT_EQ(selectedKeys(), std::make_pair(1, 1));

    undoKeys();
    EXPECT_EQ(documentParams(), before);
}

// The frame and beat nudges move the selected keys together, the playhead following the key
// clicked last.
TEST_F(KeyLaneViewPlatformTest, TheNudgesMoveTheSelectedKeysTogether)
{
    setFlashKeys({"0", "1", "1.5", "4"});
    const float laneY = (lane().y + lane().w) * 0.5f;
    click(xOf(1.0), laneY);
    shiftClick(xOf(1.5), laneY);
    struct Case
    {
        const char* name;
        uint32_t modifiers;
        const char* keys;
    };
    const Case cases[] = {
        {"a frame on", modLeftCtrl,
         R"({"time":1.033333,"value":[1,0,0,1]},{"time":1.533333,"value":[0,0,0,1]})"},
        {"a beat on", modLeftShift,
         R"({"time":1.533333,"value":[1,0,0,1]},{"time":2.033333,"value":[0,0,0,1]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tap(keyRight, c.modifiers);
        EXPECT_NE(documentParams().find(c.keys), std::string::npos) << documentParams();
    }
    EXPECT_NEAR(player.currentSeconds, 2.033333, 1e-6);
    EXPECT_EQ(selectedKeys(), std::make_pair(1, 2));
}

// The flash's colour written as a plain value: a right click on it in the Parameters makes it a
// track of two keys (one step, its member's lines alone changed in the saved file); a key chosen
// in its lane and the lane's menu make it the plain value again, saved as the bytes loaded.
TEST_F(KeyLaneViewPlatformTest, APlainColourBecomesATrackAndBackSavedAsTheSmallestChange)
{
    std::string original = HalixTest::syncDemoText();
    const std::size_t track = original.find(R"("color": {)");
    const std::size_t trackEnd = original.find("} ] }", track);
    ASSERT_NE(trackEnd, std::string::npos);
    original.replace(track, trackEnd + 5 - track, R"("color": [0.2, 0.4, 0.6, 1])");
    const std::string fileName = folder.path("plain.json");
    HalixTest::writeBytes(fileName, original);
    DemoEditor& editor = ui->getCommands()->getEditor();
    DemoPart* selection = nullptr;
    ASSERT_TRUE(editor.open(harness().getWindow(), fileName.c_str(), selection));
    ui->selectedDemoPart = player.demoParts.at(0);
    renderFrame();
    renderFrame();
    ASSERT_TRUE(ui->getKeyLanes()->getTracks().getTracks().empty());

    // The Parameters' "clear" node opened, a right click beside the colour's fields (on its label).
    ImGuiWindow* panel = ImGui::FindWindowByName("Right panel");
    ASSERT_NE(panel, nullptr);
    const ImGuiID tab = ImHashStr("DemoPart", 0, ImHashStr("#rightPanelTabs", 0, panel->ID));
    const ImGuiID clear = ImHashStr("clear", 0, ImHashStr("clear", 0, ImHashStr("params", 0, tab)));
    const ImGuiID colour = ImHashStr("color", 0, ImHashStr("color", 0, clear));
    ASSERT_TRUE(hover(panel->Rect().Min.x + 24.0f, panel->Rect(), clear));
    click(io().MousePos.x, io().MousePos.y);
    ASSERT_TRUE(hover(panel->Rect().Min.x + 40.0f, panel->Rect(), ImHashStr("##X", 0, colour)));
    // On a field the colour editor's own options open, as they always did.
    const float rowY = io().MousePos.y;
    float x = io().MousePos.x;
    click(x, rowY, buttonRight);
    renderFrame();
    EXPECT_TRUE(ImGui::IsPopupOpen(ImHashStr("context", 0, colour), ImGuiPopupFlags_None));
    tap(keyEscape);
    // Right of the alpha field, the last of the four, and the swatch after them: the name.
    const auto along = [&](const std::function<bool()>& until) {
        while (x < panel->Rect().Max.x && !until()) {
            x += 2.0f;
            pointer(x, rowY);
        }
    };
    along([&] { return ImGui::GetHoveredID() == ImHashStr("##W", 0, colour); });
    along([&] { return ImGui::GetHoveredID() == ImHashStr("##ColorButton", 0, colour); });
    along([&] { return ImGui::GetHoveredID() == 0; });
    ASSERT_LT(x, panel->Rect().Max.x);
    click(x + 6.0f, rowY, buttonRight);
    chooseMenuItem("Make keyframe track");

    ASSERT_EQ(ui->getKeyLanes()->getTracks().getTracks().size(), 1u);
    ASSERT_TRUE(editor.save()) << editor.getError().c_str();
    const std::string trackText = HalixTest::readBytes(fileName);
    // Two keys holding the colour as written, at the part's start and end, one key a line as the
    // file's other tracks have them; the closing braces after the member stay on its last line.
    const std::vector<std::string> expected = {
        "-                             \"color\": [0.2, 0.4, 0.6, 1] } } },\n",
        "+                             \"color\": {\n",
        "+                               \"keyframes\": [\n",
        "+                                 { \"time\": 0, \"value\": [0.2, 0.4, 0.6, 1] },\n",
        "+                                 { \"time\": 4, \"value\": [0.2, 0.4, 0.6, 1] }\n",
        "+                               ]\n",
        "+                             } } } },\n"};
    EXPECT_EQ(HalixTest::changedLines(original, trackText), expected);

    // The key at the part's end, then the lane's menu.
    const float laneY = (lane().y + lane().w) * 0.5f;
    click(xOf(4.0), laneY);
    ASSERT_EQ(ui->getKeyLanes()->getSelectedKey(), 1);
    click(xOf(2.0), laneY, buttonRight);
    chooseMenuItem("Make constant (the key's value)");
    EXPECT_TRUE(ui->getKeyLanes()->getTracks().getTracks().empty());
    ASSERT_TRUE(editor.save()) << editor.getError().c_str();
    EXPECT_EQ(HalixTest::readBytes(fileName), original);

    // One step each way.
    undoKeys();
    EXPECT_EQ(HalixTest::readBytes(fileName), original);
    ASSERT_TRUE(editor.save()) << editor.getError().c_str();
    EXPECT_EQ(HalixTest::readBytes(fileName), trackText);
    undoKeys();
    ASSERT_TRUE(editor.save()) << editor.getError().c_str();
    EXPECT_EQ(HalixTest::readBytes(fileName), original);
}

} // namespace

namespace {

// The demo file with the flash's colour keys at `times`, for the live reload test.
std::string reloadedDemoText(const char* keys)
{
    return std::string(R"({
  "format": "Tavorin04",
  "paths": { "music": "../music", "textures": "../textures", "shadersHalix": "../shaders/halix", "gui": "../gui",
             "guiFonts": "../gui/fonts", "guiIcons": "../gui/icons", "guiStyles": "../gui/styles" },
  "general": { "music": "tavorin.wav", "targetFps": 30, "duration": 20 },
  "debug": { "playMode": "Development", "debugMode": "Editor" },
  "demoparts": [
    { "name": "flash", "type": "halix.clearscreen", "start": 0, "duration": 4,
      "params": { "clear": { "flag": "ColorDepthStencil", "color": { "interpolationType": "Linear", "keyframes": [
)") + keys + R"(
      ] } } } }
  ]
})";
}

// The whole application, live reload included, in a window the size of the overlay tests'.
class KeyLaneViewReloadTest : public GlTest
{
protected:
    static void SetUpTestSuite()
    {
        suiteResolution = Vector2i(1024, 768);
        GlTest::SetUpTestSuite();
    }

    void TearDown() override
    {
        demo.reset();
        GlTest::TearDown();
    }

    std::unique_ptr<LiveReloadDemo> demo;
};

} // namespace

TEST_F(KeyLaneViewReloadTest, AfterAnOutsideChangeIsReloadedTheLaneShowsWhatPlays)
{
    const char* const threeKeys = R"({ "time": 0, "value": [0, 0, 0, 1] },
        { "time": 2, "value": [1, 0, 0, 1] },
        { "time": 4, "value": [0, 0, 0, 1] })";
    const char* const twoKeys = R"({ "time": 0, "value": [0, 0, 0, 1] },
        { "time": 4, "value": [0, 1, 0, 1] })";
    demo = std::make_unique<LiveReloadDemo>("lane-reload", reloadedDemoText(threeKeys));
    WindowOpengl& window = harness().getWindow();
    demo->create(window);
    TavorinUi& ui = *demo->app->getUi();
    ui.setSelectedDemoPart(demo->player().demoParts.at(0));
    demo->frame(window);
    demo->frame(window);
    const KeyTrackSet& tracks = ui.getKeyLanes()->getTracks();
    ASSERT_EQ(tracks.getTracks().size(), 1u);
    ASSERT_EQ(tracks.getTracks()[0].getKeyCount(), 3u);

    // The middle key removed and the last made green from outside.
    saveFile(demo->path("demo.json"), reloadedDemoText(twoKeys), SaveStyle::TemporaryAndRename);
    const auto playsTwoKeys = [&] {
        std::string params = UString(demo->player().demoParts.at(0)->getSettings().params->Stringify(false)).c_str();
        params.erase(std::remove(params.begin(), params.end(), ' '), params.end());
        return params.find("[0,1,0,1]") != std::string::npos;
    };
    // The watcher sees the save within moments; only a hang takes minutes.
    ASSERT_TRUE(demo->runUntil(window, playsTwoKeys, 240.0));
    // The frame that brought the change in drew the lane of the reloaded part.
    ASSERT_EQ(tracks.getTracks().size(), 1u);
    ASSERT_EQ(tracks.getTracks()[0].getKeyCount(), 2u);
    EXPECT_EQ(tracks.getTracks()[0].getKeyValue(1, 1), 1.0f);
    EXPECT_FALSE(demo->reloader().hasErrors()) << demo->reloader().getErrorText().c_str();
}
