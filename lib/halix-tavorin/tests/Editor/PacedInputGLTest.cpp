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

    // ImGui's frames until it has taken every event kept, and the keys it saw pressed in them
    // with the modifiers it read in the same frame ("Ctrl+S").
    std::string chordsTaken()
    {
        std::string chords;
        for (int frame = 0; frame < 64 && (paced.hasPending() || !helper.getContext()->InputEventsQueue.empty());
             ++frame) {
            paced.beforeFrame(helper, harness().getWindow());
            helper.newFrame(harness().getWindow(), FrameTimestamp(), false);
            const ImGuiIO& io = ImGui::GetIO();
            for (const ImGuiKey key : {ImGuiKey_S, ImGuiKey_RightArrow}) {
                if (ImGui::IsKeyPressed(key, false)) {
                    chords += std::string(chords.empty() ? "" : " ") + (io.KeyCtrl ? "Ctrl+" : "") +
                              (io.KeyShift ? "Shift+" : "") + (key == ImGuiKey_S ? "S" : "Right");
                }
            }
            helper.render(harness().getWindow(), Rect<int>());
            paced.afterFrame(helper.getContext());
        }
        return chords;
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

// ImGui reads the modifiers once a frame and takes one change of a key a frame: each key reaches it
// with the modifiers its own event carries, however the modifier's events fall around it.
TEST_F(PacedInputTest, AKeyIsTakenWithTheModifiersItsEventCarries)
{
    constexpr KeyCode ctrl = 0x400000E0;
    constexpr KeyCode shift = 0x400000E1;
    constexpr KeyCode right = 0x4000004F;
    constexpr KeyCode s = 0x73;
    constexpr uint16_t ctrlBit = 0x0040;
    constexpr uint16_t shiftBit = 0x0001;
    struct Press
    {
        KeyCode key;
        uint16_t modifiers;
        bool down;
    };
    struct Case
    {
        const char* name;
        // Kept and handed on before the rest: events the platform gave a frame earlier.
        std::vector<Press> earlier;
        std::vector<Press> presses;
        const char* chords;
    };
    const Case cases[] = {
        {"Ctrl released before the key, as X11 clients send a chord",
         {{ctrl, ctrlBit, true}},
         {{s, ctrlBit, true}, {ctrl, 0, false}, {s, 0, false}},
         "Ctrl+S"},
        {"Ctrl held while the key is pressed and released",
         {},
         {{ctrl, ctrlBit, true}, {s, ctrlBit, true}, {s, ctrlBit, false}, {ctrl, 0, false}},
         "Ctrl+S"},
        {"the same key alone, then with Ctrl",
         {},
         {{right, 0, true},
          {right, 0, false},
          {ctrl, ctrlBit, true},
          {right, ctrlBit, true},
          {ctrl, 0, false},
          {right, 0, false}},
         "Right Ctrl+Right"},
        {"Shift let go between two keys",
         {},
         {{shift, shiftBit, true},
          {right, shiftBit, true},
          {right, shiftBit, false},
          {s, shiftBit, true},
          {shift, 0, false},
          {s, 0, false},
          {right, 0, true},
          {right, 0, false}},
         "Shift+Right Shift+S Right"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const Press& press : c.earlier) {
            keep(Event::key(window(), press.key, 0, press.modifiers, press.down, false));
        }
        chordsTaken();
        for (const Press& press : c.presses) {
            keep(Event::key(window(), press.key, 0, press.modifiers, press.down, false));
        }
        EXPECT_EQ(chordsTaken(), c.chords);
    }
}

// Escape, a quit and F12 are decided in their turn, never dropped: when everything kept goes to
// ImGui at once (a flood past the capacity) they stay for their frames, and when the overlay hides
// they come out in their order with the keystrokes among them.
TEST_F(PacedInputTest, TurnsWaitingAreDecidedAfterAFloodAndWhenTheOverlayHides)
{
    constexpr KeyCode escape = 0x1B;
    constexpr KeyCode f12 = 0x40000045;
    // A letter for each turn or keystroke: Q a quit, E Escape, V F12, K a key.
    const auto letter = [](const Event& event) {
        if (event.type == Event::Quit) {
            return 'Q';
        }
        return event.keyboard.key == escape ? 'E' : event.keyboard.key == f12 ? 'V' : 'K';
    };
    const auto queue = [this] {
        keep(Event::key(window(), 'k', 0, 0, true, false));
        keep(Event::key(window(), 'k', 0, 0, false, false));
        paced.keepTurn(Event::quit());
        keep(Event::key(window(), f12, 0, 0, true, false));
        keep(Event::key(window(), f12, 0, 0, false, false));
        paced.keepTurn(Event::key(window(), escape, 0, 0, true, false));
    };
    struct Case
    {
        const char* name;
        bool flood;
        const char* decided;
    };
    const Case cases[] = {{"a flood past the capacity after them", true, "QVE"},
                          {"the overlay hidden with them waiting", false, "KQVE"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        queue();
        std::string decided;
        if (c.flood) {
            for (std::size_t i = 0; i < PacedInput::capacity + 10; ++i) {
                keep(Event::mouseButton(window(), 1, (i % 2) == 0, 5.0f, 5.0f));
            }
            for (int frame = 0; frame < 4096 && paced.hasPending(); ++frame) {
                paced.beforeFrame(helper, harness().getWindow());
                helper.getContext()->InputEventsQueue.clear();
                Event turn;
                if (paced.takeTurn(turn)) {
                    decided += letter(turn);
                }
                paced.afterFrame(helper.getContext());
            }
        } else {
            paced.drainHidden([&](const Event& event) {
                decided += letter(event);
                return false;
            });
        }
        EXPECT_EQ(decided, c.decided);
        EXPECT_FALSE(paced.hasPending());
    }
}
