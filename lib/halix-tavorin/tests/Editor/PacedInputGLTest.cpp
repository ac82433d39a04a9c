// The overlay's events handed to ImGui a keystroke a frame: what reaches ImGui's input queue in a
// frame, with the pointer moves in a row taken as one and a flood past the capacity handed on at
// once.

#include <Halix/Tavorin/Editor/PacedInput.h>

#include <Halix/Gui/ImGuiHelper.h>

#include <GlHarness.h>
#include <imgui_internal.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Halix;

namespace {

class PacedInputTest : public GlTest
{
protected:
    ImGuiHelper helper;
    PacedInput paced;

    void SetUp() override
    {
        GlTest::SetUp();
        ASSERT_TRUE(helper.create(harness().getWindow(), false));
    }

    void TearDown() override
    {
        helper.destroy();
        GlTest::TearDown();
    }

    uint32_t window() { return harness().getWindow().getWindowId(); }

    void keep(const Event& event) { EXPECT_TRUE(paced.keep(event, helper, harness().getWindow())); }

    // ImGui's queue as letters: K a key other than a modifier, T text, P a pointer position, B a
    // button.
    std::string imguiQueue() const
    {
        std::string text;
        for (const ImGuiInputEvent& event : helper.getContext()->InputEventsQueue) {
            const ImGuiKey key = event.Key.Key;
            const bool modifier = (key >= ImGuiKey_LeftCtrl && key <= ImGuiKey_RightSuper) ||
                                  (key >= ImGuiKey_ReservedForModCtrl && key <= ImGuiKey_ReservedForModSuper);
            if (event.Type == ImGuiInputEventType_Key && !modifier) {
                text += 'K';
            } else if (event.Type == ImGuiInputEventType_Text) {
                text += 'T';
            } else if (event.Type == ImGuiInputEventType_MousePos) {
                text += 'P';
            } else if (event.Type == ImGuiInputEventType_MouseButton) {
                text += 'B';
            }
        }
        return text;
    }
};

} // namespace

TEST_F(PacedInputTest, AKeystrokeAFrameWithWhatFollowsIt)
{
    // "g6" typed, then a click: each keystroke with its text and its release.
    for (const char key : {'g', '6'}) {
        const char text[2] = {key, '\0'};
        keep(Event::key(window(), static_cast<KeyCode>(key), 0, 0, true, false));
        keep(Event::text(window(), text));
        keep(Event::key(window(), static_cast<KeyCode>(key), 0, 0, false, false));
    }
    for (int i = 0; i < 3000; ++i) {
        keep(Event::mouseMotion(window(), static_cast<float>(i % 100), 10.0f, 1.0f, 0.0f));
    }
    keep(Event::mouseButton(window(), 1, true, 99.0f, 10.0f));
    // Nothing reaches ImGui before a frame.
    EXPECT_EQ(imguiQueue(), "");
    std::vector<std::string> frames;
    while (paced.hasPending()) {
        paced.beforeFrame(helper, harness().getWindow());
        frames.push_back(imguiQueue());
        helper.getContext()->InputEventsQueue.clear();
        paced.afterFrame(helper.getContext());
    }
    // The moves after "6" are one position, handed on with it.
    EXPECT_EQ(frames, (std::vector<std::string>{"KTK", "KTKP", "B"}));
    EXPECT_EQ(ImGui::GetCurrentContext(), helper.getContext());
}

TEST_F(PacedInputTest, AFloodPastTheCapacityGoesToImGuiAtOnce)
{
    const std::size_t presses = PacedInput::capacity + 10;
    for (std::size_t i = 0; i < presses; ++i) {
        keep(Event::key(window(), 'a', 0, 0, (i % 2) == 0, false));
    }
    // The first `capacity` went on when the next came; the rest are kept.
    EXPECT_EQ(imguiQueue().size(), PacedInput::capacity);
    EXPECT_TRUE(paced.hasPending());
}
