// The selected part's key lanes in the overlay: keys added, typed, dragged onto a beat and
// re-eased with the keys and the mouse, as the document records them, as the lane draws them and
// as the part plays them; undo takes each back.

#include <Halix/Tavorin/KeyLaneView.h>

#include <Halix/Tavorin/DemoEditor.h>
#include <Halix/Tavorin/DemoPart.h>
#include <Halix/Tavorin/EditorCommands.h>

#include "support/SyncOverlay.h"

#include <gtest/gtest.h>

#include <string>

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

    // Four steps: the key, its value, the drag, the easing.
    for (int step = 0; step < 4; ++step) {
        EXPECT_TRUE(undo()) << step;
    }
    EXPECT_EQ(documentParams(), originalParams);
    EXPECT_NEAR(stripRed(1.5), 0, 2);
    EXPECT_NEAR(playedRed(1.5), 0, 2);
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
        double partSeconds;
        double value;
    };
    // EaseIn: at half the track's length a quarter of the way.
    const Case cases[] = {{"half way", 1.0, 0.25}, {"three quarters", 1.5, 0.5625}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int x = static_cast<int>(xOf(10.0 + c.partSeconds));
        double sum = 0.0;
        int count = 0;
        // Inside the lane's (yellow) border.
        for (int y = static_cast<int>(rect.y) + 2; y < static_cast<int>(rect.w) - 2; ++y) {
            const HalixTest::Pixel pixel = harness().readPixel(x, y);
            if (pixel.r > 200 && pixel.g > 150 && pixel.b < 130) {
                sum += y;
                ++count;
            }
        }
        ASSERT_GT(count, 0) << "no curve in the column";
        EXPECT_NEAR(sum / count, yOf(c.value), 2.0);
    }
}

} // namespace
