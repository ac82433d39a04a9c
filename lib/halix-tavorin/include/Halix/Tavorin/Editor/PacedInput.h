#pragma once

#include <Halix/Tavorin/TavorinExport.h>
#include <Halix/Window/Event.h>

#include <cstddef>
#include <cstdint>
#include <vector>

struct ImGuiContext;

namespace Halix {

class ImGuiHelper;
class IWindowOpengl;

// The editor overlay's keyboard and mouse events, handed to ImGui one keystroke a frame, so that
// what a keystroke opens, closes or focuses (a popup and its text field, the keyboard focus) is in
// place before the next keystroke arrives, whatever the frame rate: keys typed while a frame takes
// a second still reach the field they were typed for, in their order. A keystroke is a key's press
// (not a modifier's, nor a repeat) or a mouse button's change; the events after it up to the next
// keystroke (its text, the releases, modifiers, pointer moves) go with it, but for a change of the
// held modifiers: ImGui reads them once a frame, so a modifier released right after the key it
// modifies (before that key's own release, as X11 clients such as xdotool send a chord) goes in the
// next frame. Nothing is handed on while ImGui still holds events of an earlier frame (it takes one
// change of a key a frame), nor in a frame after one that opened or closed a popup, moved the
// keyboard focus or the active widget, or started or ended text input (at most a few in a row, so
// that a state that keeps changing holds nothing back for long). Each key event carries its own
// modifiers to ImGui.
//
// Escape, a quit, the window's close button and the view keys F11 and F12 take their turn in the
// same order (keepTurn, or kept as they come): they are not ImGui's; the overlay decides each in
// the frame whose keystroke it is, once the frames before have run every keystroke typed ahead of
// it, and the keystroke after it waits for what it changed.
//
// A key held down across frames repeats when the platform repeats it, once in the frame that
// takes the platform's repeats: however long a frame takes, ImGui's own repeat timing never adds
// one (a key held is held back from the widgets after the frame of its press).
//
// Keeps up to `capacity` events without allocating (pointer moves in a row kept as the last of
// them); past that, everything kept goes to ImGui at once, as it would without pacing.
class HALIX_TAVORIN_API PacedInput
{
public:
    static constexpr std::size_t capacity = 1024;

    PacedInput();

    // Keyboard and mouse events, the pointer entering or leaving the window and its focus.
    static bool isOverlayInput(const Event& event);
    // Notes a key event before it is kept. X11 clients typing with no gap mark a key pressed again
    // right after its release a repeat. A repeat is a press with no release before it (a repeat
    // alone, of a key held since before, stays one); a press after its own release is a new
    // keystroke, and so is a press marked a repeat sooner after the key's last keystroke (by the
    // platform's time of the events) than any platform repeats a key held. Only the key pressed
    // last repeats while held,
    // so a key's press releases any other key still held (the release kept first).
    void notePress(Event& event, ImGuiHelper& helper, const IWindowOpengl& window);
    // The same for a key event that is not kept (the overlay is hidden): no release is kept.
    void noteUnpaced(Event& event);
    // True when the event was kept (keyboard and mouse events, the pointer entering or leaving the
    // window and its focus); any other goes to ImGui at once.
    bool keep(const Event& event, ImGuiHelper& helper, const IWindowOpengl& window);
    // Keeps an Escape press, a quit or a close request to be decided in its turn (takeTurn).
    void keepTurn(const Event& event);
    // True when a turn could be decided at once: every keystroke kept has been handed on and ImGui
    // has taken it in a frame.
    bool isQuiet(const ImGuiContext* context) const;
    // Before the frame's NewFrame: hands the next keystroke and what goes with it to ImGui.
    void beforeFrame(ImGuiHelper& helper, const IWindowOpengl& window);
    // Right after the frame's NewFrame, before its widgets: no widget sees a repeat of a key held
    // that the platform has not repeated.
    void afterNewFrame(ImGuiContext* context);
    // In the frame, after its widgets: the turn that is this frame's keystroke, once.
    bool takeTurn(Event& event);
    // After the frame: notes whether it changed what the next keystroke reaches.
    void afterFrame(ImGuiContext* context);
    // The next frame hands nothing on: a turn decided outside a frame changes the overlay in it.
    void holdNextFrame();
    // Hands everything kept to ImGui at once.
    void flush(ImGuiHelper& helper, const IWindowOpengl& window);
    // The overlay is hidden: the turns and keystrokes kept go to `decide` in their order, and the
    // other events are dropped, until `decide` returns true (the overlay is shown again); what
    // follows then stays kept for its frames.
    template <typename Decide>
    void drainHidden(Decide&& decide)
    {
        bool shown = false;
        if (hasTurn) {
            hasTurn = false;
            shown = decide(Event(turn));
        }
        while (!shown && head < events.size()) {
            const Event event = events[head++];
            if (isTurn(event) || isKeystroke(event)) {
                shown = decide(event);
            }
        }
        if (!shown) {
            reset();
        }
        settling = false;
        settledFrames = 0;
        held = false;
        turnThisFrame = false;
    }
    // F11 or F12 pressed (not a repeat).
    static bool isViewKey(const Event& event);
    // Events kept, or a frame to wait before the next is handed on.
    bool hasPending() const;

private:
    struct State
    {
        int popups = 0;
        std::uint32_t activeId = 0;
        const void* focusedWindow = nullptr;
        // ImGui's WantTextInputNextFrame, -1 before any frame.
        int textInput = -1;

        bool operator==(const State& other) const;
    };

    static bool isTurn(const Event& event);
    static bool isKeystroke(const Event& event);
    void note(Event& event, ImGuiHelper* helper, const IWindowOpengl* window);
    void handOn(ImGuiHelper& helper, const IWindowOpengl& window);
    // Before the frame's NewFrame: a key held since an earlier frame and not repeated by the
    // platform is locked away from every widget until its release.
    void holdBackRepeats(ImGuiContext* context);
    // The keys whose repeat by the platform went to ImGui for the next frame.
    void noteRepeat(const Event::KeyboardEvent& key);
    void add(const Event& event, ImGuiHelper& helper, const IWindowOpengl& window);
    void hand(ImGuiHelper& helper, const IWindowOpengl& window, const Event& event);
    void reset();

    std::vector<Event> events;
    std::size_t head = 0;
    State last;
    // Shift, Ctrl, Alt and GUI as the last key event handed to ImGui held them.
    std::uint32_t handedModifiers = 0;
    // Keys pressed and not released yet, as the events noted say, and the key pressed last.
    static constexpr int maxHeldKeys = 16;
    KeyCode heldKeys[maxHeldKeys] = {};
    int heldCount = 0;
    // Keys released (or taken as released) since their last press, the latest last.
    KeyCode releasedKeys[maxHeldKeys] = {};
    int releasedCount = 0;
    KeyCode lastPressedKey = 0;
    // The platform's time of the last pressed key's last keystroke, and whether it has repeated
    // since.
    std::uint64_t lastStrokeTime = 0;
    bool lastKeyRepeated = false;
    // ImGui's keys the platform repeated in the events handed on for the next frame (ImGuiKey
    // values).
    int repeatedKeys[maxHeldKeys] = {};
    int repeatedCount = 0;
    bool settling = false;
    int settledFrames = 0;
    // This frame's turn, taken out of the queue by beforeFrame.
    Event turn;
    bool hasTurn = false;
    bool turnThisFrame = false;
    bool held = false;
};

} // namespace Halix
