#include <Halix/Tavorin/Editor/PacedInput.h>

#include <Halix/Gui/ImGuiHelper.h>
#include <Halix/Gui/imgui_impl_halix.h>

#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>

namespace Halix {

namespace {

// Frames in a row that may hand on nothing while the overlay's state keeps changing.
constexpr int maxSettlingFrames = 4;

// The window event kinds from the pointer entering the window to the window losing the focus
// (entered, left, focus gained, focus lost).
constexpr uint8_t pointerEntered = 11;
constexpr uint8_t focusLost = 14;
constexpr uint8_t closeRequest = 15;
constexpr KeyCode keyEscape = 27;
constexpr KeyCode keyF11 = 0x40000044;
constexpr KeyCode keyF12 = 0x40000045;

// Sooner than any platform repeats a key held (its repeat delay, a fraction of a second), in ns.
constexpr std::uint64_t soonestRepeat = 100'000'000;

// SDL3's Ctrl, Shift, Alt and GUI keys, left and right.
constexpr KeyCode firstModifierKey = 0x400000E0;
constexpr KeyCode lastModifierKey = 0x400000E7;

// SDL3's Shift, Ctrl, Alt and GUI bits (either side), as ImGui is given them.
constexpr uint32_t shiftBits = 0x0003;
constexpr uint32_t ctrlBits = 0x00C0;
constexpr uint32_t altBits = 0x0300;
constexpr uint32_t guiBits = 0x0C00;

// Which of Shift, Ctrl, Alt and GUI a key event says are held, whichever side.
uint32_t heldModifiers(const Event::KeyboardEvent& key)
{
    return (keyModifiersMatchRules(key.modifiers, shiftBits) ? 1U : 0U) |
           (keyModifiersMatchRules(key.modifiers, ctrlBits) ? 2U : 0U) |
           (keyModifiersMatchRules(key.modifiers, altBits) ? 4U : 0U) |
           (keyModifiersMatchRules(key.modifiers, guiBits) ? 8U : 0U);
}

bool isKeyEvent(const Event& event)
{
    return event.type == Event::Keyboard && event.keyboard.kind == 1;
}

bool isModifierKey(ImGuiKey key)
{
    return key >= ImGuiKey_LeftCtrl && key <= ImGuiKey_RightSuper;
}

} // namespace

bool PacedInput::isKeystroke(const Event& event)
{
    if (event.type == Event::Keyboard) {
        const Event::KeyboardEvent& key = event.keyboard;
        return key.kind == 1 && key.pressed && !key.repeat &&
               !(key.key >= firstModifierKey && key.key <= lastModifierKey);
    }
    return event.type == Event::Mouse && event.mouse.kind == 2;
}

bool PacedInput::State::operator==(const State& other) const
{
    return popups == other.popups && activeId == other.activeId && focusedWindow == other.focusedWindow &&
           textInput == other.textInput;
}

PacedInput::PacedInput()
{
    events.reserve(capacity);
}

bool PacedInput::isOverlayInput(const Event& event)
{
    // The pointer's entering and leaving and the window's focus stay in order with the input.
    const bool pointerOrFocus = event.type == Event::Window && event.window.kind >= pointerEntered &&
                                event.window.kind <= focusLost;
    return event.type == Event::Keyboard || event.type == Event::Mouse || pointerOrFocus;
}

void PacedInput::notePress(Event& event, ImGuiHelper& helper, const IWindowOpengl& window)
{
    note(event, &helper, &window);
}

void PacedInput::noteUnpaced(Event& event)
{
    note(event, nullptr, nullptr);
}

void PacedInput::note(Event& event, ImGuiHelper* helper, const IWindowOpengl* window)
{
    if (!isKeyEvent(event)) {
        return;
    }
    Event::KeyboardEvent& key = event.keyboard;
    const auto forget = [](KeyCode* keys, int& count, KeyCode code) {
        KeyCode* const found = std::find(keys, keys + count, code);
        const bool had = found != keys + count;
        if (had) {
            *found = keys[--count];
        }
        return had;
    };
    const auto noteReleased = [this](KeyCode code) {
        if (std::find(releasedKeys, releasedKeys + releasedCount, code) != releasedKeys + releasedCount) {
            return;
        }
        if (releasedCount == maxHeldKeys) {
            std::copy(releasedKeys + 1, releasedKeys + releasedCount, releasedKeys);
            --releasedCount;
        }
        releasedKeys[releasedCount++] = code;
    };
    if (!key.pressed) {
        forget(heldKeys, heldCount, key.key);
        noteReleased(key.key);
        return;
    }
    const bool modifier = key.key >= firstModifierKey && key.key <= lastModifierKey;
    if (modifier) {
        return;
    }
    // A repeat is a press with no release before it: a press after its own release (or after
    // another key's press took it as released) is a new keystroke, whatever the platform marks it.
    const bool held = std::find(heldKeys, heldKeys + heldCount, key.key) != heldKeys + heldCount;
    const bool released = forget(releasedKeys, releasedCount, key.key);
    if (key.repeat && (released || (held && key.key != lastPressedKey))) {
        key.repeat = false;
    }
    // A platform repeats a key only once it has been held for its repeat delay: a press marked a
    // repeat sooner after the key's last keystroke is the key typed again, its release lost (X11
    // takes a release and a press at the same instant for a repeat). A key that has repeated
    // repeats until its release. The release lost is kept first, so that the key goes down again.
    if (key.repeat && key.key == lastPressedKey && !lastKeyRepeated && key.timestamp != 0 && lastStrokeTime != 0 &&
        key.timestamp - lastStrokeTime < soonestRepeat) {
        key.repeat = false;
        if (held && helper != nullptr) {
            Event release = event;
            release.keyboard.pressed = false;
            add(release, *helper, *window);
        }
    }
    if (key.repeat) {
        lastKeyRepeated = true;
    } else {
        lastStrokeTime = key.timestamp;
        lastKeyRepeated = false;
    }
    // Only the key pressed last repeats: a key still held when another is pressed is taken as
    // released.
    for (int i = heldCount - 1; i >= 0; --i) {
        const KeyCode other = heldKeys[i];
        if (other == key.key) {
            continue;
        }
        if (helper != nullptr) {
            Event release = event;
            release.keyboard.key = other;
            release.keyboard.scancode = 0;
            release.keyboard.pressed = false;
            release.keyboard.repeat = false;
            add(release, *helper, *window);
        }
        forget(heldKeys, heldCount, other);
        noteReleased(other);
    }
    if (!held && heldCount < maxHeldKeys) {
        heldKeys[heldCount++] = key.key;
    }
    lastPressedKey = key.key;
}

bool PacedInput::keep(const Event& given, ImGuiHelper& helper, const IWindowOpengl& window)
{
    if (!isOverlayInput(given)) {
        return false;
    }
    Event event = given;
    notePress(event, helper, window);
    add(event, helper, window);
    return true;
}

void PacedInput::add(const Event& event, ImGuiHelper& helper, const IWindowOpengl& window)
{
    // ImGui takes the pointer where the last move left it: moves in a row are one.
    if (event.type == Event::Mouse && event.mouse.kind == 1 && head < events.size() &&
        events.back().type == Event::Mouse && events.back().mouse.kind == 1 &&
        events.back().mouse.windowId == event.mouse.windowId) {
        events.back() = event;
        return;
    }
    if (events.size() == capacity) {
        events.erase(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(head));
        head = 0;
        if (events.size() == capacity) {
            flush(helper, window);
        }
    }
    events.push_back(event);
}

void PacedInput::keepTurn(const Event& event)
{
    // Kept past the capacity rather than lost (it only grows when a thousand turns wait).
    if (events.size() == capacity) {
        events.erase(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(head));
        head = 0;
    }
    events.push_back(event);
}

bool PacedInput::isTurn(const Event& event)
{
    return event.type == Event::Quit || (event.type == Event::Window && event.window.kind == closeRequest) ||
           (isKeyEvent(event) && event.keyboard.key == keyEscape && event.keyboard.pressed) || isViewKey(event);
}

bool PacedInput::isViewKey(const Event& event)
{
    return isKeyEvent(event) && event.keyboard.pressed && !event.keyboard.repeat &&
           (event.keyboard.key == keyF11 || event.keyboard.key == keyF12);
}

bool PacedInput::isQuiet(const ImGuiContext* context) const
{
    return head == events.size() && !hasTurn && (context == nullptr || context->InputEventsQueue.empty());
}

void PacedInput::beforeFrame(ImGuiHelper& helper, const IWindowOpengl& window)
{
    handOn(helper, window);
    holdBackRepeats(helper.getContext());
}

void PacedInput::handOn(ImGuiHelper& helper, const IWindowOpengl& window)
{
    // ImGui takes one change of a key a frame and keeps what follows it for the next frame: while
    // it still holds events handed on earlier, nothing more goes, so that a keystroke never reaches
    // it in one frame with a later change of the modifiers.
    const ImGuiContext* context = helper.getContext();
    if (settling || held || hasTurn || (context != nullptr && !context->InputEventsQueue.empty())) {
        return;
    }
    bool stroke = false;
    while (head < events.size()) {
        const Event& event = events[head];
        const bool turnEvent = isTurn(event);
        // ImGui reads the modifiers once a frame: after a keystroke, a key event with other
        // modifiers (a modifier's release, even before the key's own) waits for the next frame.
        if (stroke && (turnEvent || isKeystroke(event) ||
                       (isKeyEvent(event) && heldModifiers(event.keyboard) != handedModifiers))) {
            break;
        }
        if (turnEvent) {
            // Decided after this frame's widgets, on what the keystrokes before it left.
            turn = event;
            hasTurn = true;
            stroke = true;
        } else {
            stroke = stroke || isKeystroke(event);
            hand(helper, window, event);
        }
        ++head;
    }
    if (head == events.size()) {
        events.clear();
        head = 0;
    }
}

bool PacedInput::takeTurn(Event& event)
{
    if (!hasTurn) {
        return false;
    }
    event = turn;
    hasTurn = false;
    turnThisFrame = true;
    return true;
}

void PacedInput::holdNextFrame()
{
    held = true;
}

void PacedInput::afterFrame(ImGuiContext* context)
{
    held = false;
    const bool turnTaken = turnThisFrame;
    turnThisFrame = false;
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
    // What a turn does (a popup closed, the question asked) shows in the next frame.
    if (turnTaken) {
        settledFrames = std::max(settledFrames, 1);
    }
    settling = settledFrames > 0;
}

void PacedInput::flush(ImGuiHelper& helper, const IWindowOpengl& window)
{
    // The turns are not ImGui's: they stay, in their order.
    std::size_t kept = 0;
    for (; head < events.size(); ++head) {
        if (isTurn(events[head])) {
            events[kept++] = events[head];
        } else {
            hand(helper, window, events[head]);
        }
    }
    events.resize(kept);
    head = 0;
    settling = false;
    settledFrames = 0;
}

void PacedInput::reset()
{
    events.clear();
    head = 0;
    settling = false;
    settledFrames = 0;
    held = false;
    turnThisFrame = false;
}

void PacedInput::holdBackRepeats(ImGuiContext* context)
{
    if (context == nullptr) {
        return;
    }
    // Any id no widget has: the keys so held answer only to it.
    static const ImGuiID holder = ImHashStr("PacedInput: a key held, not repeated");
    ImGuiContext* const current = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(context);
    for (int index = ImGuiKey_Keyboard_BEGIN; index < ImGuiKey_Keyboard_END; ++index) {
        const auto key = static_cast<ImGuiKey>(index);
        if (isModifierKey(key)) {
            continue;
        }
        ImGuiKeyData* data = ImGui::GetKeyData(context, key);
        const ImGuiKeyOwnerData* owner = ImGui::GetKeyOwnerData(context, key);
        const bool repeated = std::find(repeatedKeys, repeatedKeys + repeatedCount, index) != repeatedKeys + repeatedCount;
        const bool holdBack = data->Down && !repeated;
        if (holdBack && !(owner->OwnerNext == holder && owner->LockUntilRelease)) {
            ImGui::SetKeyOwner(key, holder, ImGuiInputFlags_LockUntilRelease);
        } else if (!holdBack && owner->OwnerNext == holder) {
            ImGui::SetKeyOwner(key, ImGuiKeyOwner_NoOwner);
        }
        // Repeated by the platform: the frame ahead takes the key's time past ImGui's repeat
        // delay, which gives one repeat.
        if (data->Down && repeated) {
            data->DownDuration = context->IO.KeyRepeatDelay * 0.9999f;
        }
    }
    ImGui::SetCurrentContext(current);
}

void PacedInput::afterNewFrame(ImGuiContext* context)
{
    if (context == nullptr) {
        return;
    }
    // A widget that owns a key (a text field its Enter, arrows and Backspace) reads it past the
    // lock: the time a key not repeated has been held starts again every frame, so that it never
    // reaches the delay of a repeat.
    for (int index = ImGuiKey_Keyboard_BEGIN; index < ImGuiKey_Keyboard_END; ++index) {
        const auto key = static_cast<ImGuiKey>(index);
        ImGuiKeyData* data = ImGui::GetKeyData(context, key);
        if (!isModifierKey(key) && data->Down && data->DownDuration > 0.0f &&
            std::find(repeatedKeys, repeatedKeys + repeatedCount, index) == repeatedKeys + repeatedCount) {
            data->DownDuration = FLT_MIN;
        }
    }
    repeatedCount = 0;
}

void PacedInput::noteRepeat(const Event::KeyboardEvent& key)
{
    const int imguiKey = ImGui_ImplHalix_KeyEventToImGuiKey(key.key, key.scancode);
    int* const found = std::find(repeatedKeys, repeatedKeys + repeatedCount, imguiKey);
    const bool had = found != repeatedKeys + repeatedCount;
    if (key.pressed && key.repeat && !had && repeatedCount < maxHeldKeys) {
        repeatedKeys[repeatedCount++] = imguiKey;
    } else if (!(key.pressed && key.repeat) && had) {
        *found = repeatedKeys[--repeatedCount];
    }
}

void PacedInput::hand(ImGuiHelper& helper, const IWindowOpengl& window, const Event& event)
{
    if (isKeyEvent(event)) {
        handedModifiers = heldModifiers(event.keyboard);
        noteRepeat(event.keyboard);
    }
    helper.handleEvent(window, FrameTimestamp(), event);
}

bool PacedInput::hasPending() const
{
    return head < events.size() || settling || held || hasTurn;
}

} // namespace Halix
