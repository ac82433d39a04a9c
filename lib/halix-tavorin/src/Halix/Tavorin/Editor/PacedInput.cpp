#include <Halix/Tavorin/Editor/PacedInput.h>

#include <Halix/Gui/ImGuiHelper.h>

#include <imgui_internal.h>

#include <algorithm>

namespace Halix {

namespace {

// Frames in a row that may hand on nothing while the overlay's state keeps changing.
constexpr int maxSettlingFrames = 4;

// The window event kinds from the pointer entering the window to the window losing the focus
// (entered, left, focus gained, focus lost).
constexpr uint8_t pointerEntered = 11;
constexpr uint8_t focusLost = 14;

// SDL3's Ctrl, Shift, Alt and GUI keys, left and right.
constexpr KeyCode firstModifierKey = 0x400000E0;
constexpr KeyCode lastModifierKey = 0x400000E7;

bool isKeystroke(const Event& event)
{
    if (event.type == Event::Keyboard) {
        const Event::KeyboardEvent& key = event.keyboard;
        return key.kind == 1 && key.pressed && !key.repeat &&
               !(key.key >= firstModifierKey && key.key <= lastModifierKey);
    }
    return event.type == Event::Mouse && event.mouse.kind == 2;
}

} // namespace

bool PacedInput::State::operator==(const State& other) const
{
    return popups == other.popups && activeId == other.activeId && focusedWindow == other.focusedWindow &&
           textInput == other.textInput;
}

PacedInput::PacedInput()
{
    events.reserve(capacity);
}

bool PacedInput::keep(const Event& event, ImGuiHelper& helper, const IWindowOpengl& window)
{
    // The pointer's entering and leaving and the window's focus stay in order with the input.
    const bool pointerOrFocus = event.type == Event::Window && event.window.kind >= pointerEntered &&
                                event.window.kind <= focusLost;
    if (event.type != Event::Keyboard && event.type != Event::Mouse && !pointerOrFocus) {
        return false;
    }
    // ImGui takes the pointer where the last move left it: moves in a row are one.
    if (event.type == Event::Mouse && event.mouse.kind == 1 && head < events.size() &&
        events.back().type == Event::Mouse && events.back().mouse.kind == 1 &&
        events.back().mouse.windowId == event.mouse.windowId) {
        events.back() = event;
        return true;
    }
    if (events.size() == capacity) {
        events.erase(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(head));
        head = 0;
        if (events.size() == capacity) {
            flush(helper, window);
        }
    }
    events.push_back(event);
    return true;
}

void PacedInput::beforeFrame(ImGuiHelper& helper, const IWindowOpengl& window)
{
    if (settling) {
        return;
    }
    bool stroke = false;
    while (head < events.size()) {
        const Event& event = events[head];
        if (isKeystroke(event)) {
            if (stroke) {
                break;
            }
            stroke = true;
        }
        helper.handleEvent(window, FrameTimestamp(), event);
        ++head;
    }
    if (head == events.size()) {
        events.clear();
        head = 0;
    }
}

void PacedInput::afterFrame(ImGuiContext* context)
{
    if (context == nullptr) {
        return;
    }
    const ImGuiContext& g = *context;
    State now;
    now.popups = g.OpenPopupStack.Size;
    now.activeId = g.ActiveId;
    now.focusedWindow = g.NavWindow;
    now.textInput = g.WantTextInputNextFrame;
    const bool changed = !(now == last);
    last = now;
    settledFrames = changed && settledFrames < maxSettlingFrames ? settledFrames + 1 : 0;
    settling = settledFrames > 0;
}

void PacedInput::flush(ImGuiHelper& helper, const IWindowOpengl& window)
{
    for (; head < events.size(); ++head) {
        helper.handleEvent(window, FrameTimestamp(), events[head]);
    }
    events.clear();
    head = 0;
    settling = false;
    settledFrames = 0;
}

bool PacedInput::hasPending() const
{
    return head < events.size() || settling;
}

} // namespace Halix
