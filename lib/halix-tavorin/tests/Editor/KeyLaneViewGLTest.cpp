// The selected part's key lanes in the overlay: keys added, typed, dragged onto a beat and
// re-eased with the keys and the mouse, as the document records them, as the lane draws them and
// as the part plays them; undo takes each back. The playhead stepped by bars and sent to a typed
// position, and a key's time typed.

#include <Halix/Tavorin/Editor/KeyLaneView.h>

#include <Halix/Tavorin/Editor/DemoEditor.h>
#include <Halix/Tavorin/Editor/EditorCommands.h>
#include <Halix/Tavorin/Player/DemoPart.h>
#include <Halix/System/JSON.h>

#include "support/LineDiff.h"
#include "support/SyncOverlay.h"

#include <EventInjector.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string>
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
    static constexpr KeyCode keyK = 0x6B;
    static constexpr KeyCode keyG = 0x67;
    static constexpr KeyCode keyT = 0x74;
    static constexpr KeyCode keyLeftBracket = 0x5B;
    static constexpr KeyCode keyRightBracket = 0x5D;
    static constexpr uint32_t modLeftAlt = 0x0100;
    static constexpr uint32_t modLeftCtrl = 0x0040;

    EventInjector injector;

    void SetUp() override
    {
        KeyLaneViewTest::SetUp();
        injector.flush();
    }

    void deliver()
    {
        Event event;
        while (harness().getWindow().pollEvent(event)) {
            ui->handleEvent(harness().getWindow(), FrameTimestamp(), event);
        }
        renderFrame();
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

    // The time of the flash's second key as the document holds it.
    std::string secondKeyTime()
    {
        const std::string params = documentParams();
        const std::size_t key = params.find(R"("time":)", params.find(R"("time":)") + 1);
        return key == std::string::npos ? "no second key" : params.substr(key + 7, params.find(',', key) - key - 7);
    }

    // The value of the flash's key at 4 s as the document holds it.
    std::string lastKeyValue()
    {
        const std::string params = documentParams();
        const std::size_t key = params.find(R"({"time":4,"value":)");
        return key == std::string::npos ? "no key at 4 s" : params.substr(key + 18, params.find(']', key) - key - 17);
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

} // namespace
