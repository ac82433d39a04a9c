/*
 * Turns keyboard events into named virtual buttons with held, pressed and released states, and
 * hands out ids for named axes and joystick buttons. Each mapping call finds or creates an entry
 * by name and takes its id from one counter shared by buttons and axes, so no button and axis
 * share an id. processEvent keeps the list of held keys and the modifier state, then updateButtons
 * recomputes every button from them. The pressed and released flags are only set there and stay
 * set until resetBoth clears them.
 */
#include <Halix/Input/InputController.h>

#include <algorithm>

namespace Halix {

namespace {

// Shift, Ctrl, Alt and GUI keys (either side); lock keys do not count as held modifiers.
constexpr uint32_t heldModifierMask = 0x0003 | 0x00C0 | 0x0300 | 0x0C00;

constexpr uint8_t windowFocusLost = 14;

// Rule AnyModifiers accepts any state. Rule 0 demands that no Shift, Ctrl, Alt or GUI key is held,
// so a plain W binding stops matching while Shift is down. Other rules go to
// keyModifiersMatchRules.
bool ruleMatches(uint32_t rule, uint32_t modifiers)
{
    if (rule == InputController::AnyModifiers) {
        return true;
    }
    if (rule == 0) {
        return (modifiers & heldModifierMask) == 0;
    }
    return keyModifiersMatchRules(modifiers, rule);
}

} // namespace

InputController::InputController(const UString& name)
    : name(name)
{}

// Binding another key to an existing name adds it to that button and returns the same id, so
// several keys can drive one button.
uint32_t InputController::mapKeyboardToButton(const UString& buttonName, KeyCode key, uint32_t modifierRule,
                                              bool ignoreRepeat)
{
    auto it = std::find_if(buttons.begin(), buttons.end(), [&](const Button& b) { return b.name == buttonName; });
    if (it == buttons.end()) {
        Button button;
        button.id = nextId++;
        button.name = buttonName;
        buttons.push_back(button);
        // push_back may reallocate and invalidate iterators, so the iterator is taken again from
        // the new end.
        it = buttons.end() - 1;
    }
    it->keys.push_back(KeyBinding{key, modifierRule, ignoreRepeat});
    return it->id;
}

// Only the name is recorded and the axis number is not used; an existing name returns its id
// unchanged.
uint32_t InputController::mapJoystickAxisToAxis(const UString& axisName, int /*axis*/)
{
    auto it = std::find_if(axes.begin(), axes.end(), [&](const Axis& a) { return a.name == axisName; });
    if (it != axes.end()) {
        return it->id;
    }
    Axis axis;
    axis.id = nextId++;
    axis.name = axisName;
    axes.push_back(axis);
    return axis.id;
}

uint32_t InputController::mapJoystickButtonToButton(const UString& buttonName, int /*button*/)
{
    auto it = std::find_if(buttons.begin(), buttons.end(), [&](const Button& b) { return b.name == buttonName; });
    if (it != buttons.end()) {
        return it->id;
    }
    Button button;
    button.id = nextId++;
    button.name = buttonName;
    buttons.push_back(button);
    return button.id;
}

// The pointer points into the vector and becomes invalid after any later mapping call that adds a
// button.
InputController::Button* InputController::findButton(uint32_t id)
{
    auto it = std::find_if(buttons.begin(), buttons.end(), [&](const Button& b) { return b.id == id; });
    return it == buttons.end() ? nullptr : &*it;
}

const InputController::Button* InputController::findButton(uint32_t id) const
{
    auto it = std::find_if(buttons.begin(), buttons.end(), [&](const Button& b) { return b.id == id; });
    return it == buttons.end() ? nullptr : &*it;
}

bool InputController::getButtonDown(uint32_t id) const
{
    const Button* button = findButton(id);
    return button != nullptr && button->down;
}

bool InputController::getButtonPressedDown(uint32_t id) const
{
    const Button* button = findButton(id);
    return button != nullptr && button->pressedDown;
}

bool InputController::getButtonReleasedUp(uint32_t id) const
{
    const Button* button = findButton(id);
    return button != nullptr && button->releasedUp;
}

// Unknown ids read as 0; nothing in this file writes an axis value.
float InputController::getAxis(uint32_t id) const
{
    auto it = std::find_if(axes.begin(), axes.end(), [&](const Axis& a) { return a.id == id; });
    return it == axes.end() ? 0.0f : it->value;
}

// Clears only the edge flags and leaves down as it is, so calling this once per frame makes
// pressedDown and releasedUp last exactly one frame.
void InputController::resetBoth()
{
    for (Button& button : buttons) {
        button.pressedDown = false;
        button.releasedUp = false;
    }
}

bool InputController::isKeyHeld(KeyCode key) const
{
    return std::find(heldKeys.begin(), heldKeys.end(), key) != heldKeys.end();
}

// A button is down while any of its keys is held and that binding's modifier rule matches. It
// becomes pressedDown on a rising edge, and again on a key repeat of one of its bindings unless
// that binding ignores repeats. It becomes releasedUp on a falling edge. Example: with W held,
// pressing Shift makes the rule 0 binding fail, so the button releases.
void InputController::updateButtons(const Event* keyEvent)
{
    for (Button& button : buttons) {
        bool down = false;
        bool repeatedPress = false;
        for (const KeyBinding& binding : button.keys) {
            if (isKeyHeld(binding.key) && ruleMatches(binding.modifierRule, modifiers)) {
                down = true;
                if (keyEvent != nullptr && keyEvent->keyboard.key == binding.key && keyEvent->keyboard.pressed &&
                    keyEvent->keyboard.repeat && !binding.ignoreRepeat) {
                    repeatedPress = true;
                }
            }
        }
        if (down && (!button.down || repeatedPress)) {
            button.pressedDown = true;
        }
        if (!down && button.down) {
            button.releasedUp = true;
        }
        button.down = down;
    }
}

// Only keyboard events of kind 1 change the held keys. A press of a key already held is not added
// twice, and a release removes every copy of the key.
void InputController::processEvent(const Event& event)
{
    if (event.type == Event::Keyboard && event.keyboard.kind == 1) {
        const KeyCode key = event.keyboard.key;
        if (event.keyboard.pressed) {
            if (!isKeyHeld(key)) {
                heldKeys.push_back(key);
            }
        } else {
            heldKeys.erase(std::remove(heldKeys.begin(), heldKeys.end(), key), heldKeys.end());
        }
        modifiers = event.keyboard.modifiers;
        updateButtons(&event);
    } else if (event.type == Event::Window && event.window.kind == windowFocusLost) {
        // Losing focus drops all held keys and modifiers, so buttons held at that moment release
        // instead of staying down.
        heldKeys.clear();
        modifiers = 0;
        updateButtons(nullptr);
    }
}

} // namespace Halix
