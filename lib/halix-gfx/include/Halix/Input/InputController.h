#pragma once

#include <Halix/System/UString.h>
#include <Halix/Window/Event.h>
#include <Halix/Window/GfxExport.h>

#include <cstdint>
#include <vector>

namespace Halix {

// Named buttons and axes fed by the events the windows deliver. A button is down while one of its
// keys is held with matching modifiers; its pressed-down and released-up edges stay set until
// resetBoth. Ids are unique per controller, from 1; unknown ids read false / 0.
class HALIX_GFX_API InputController
{
public:
    // Any modifiers may be held.
    static constexpr uint32_t AnyModifiers = 0x10000;

    explicit InputController(const UString& name = UString());

    const UString& getName() const { return name; }

    // Binds `key` to the button `name` (made on first use; a second key for the same name adds a
    // binding and returns the same id). `modifierRule`: AnyModifiers, 0 = no Shift/Ctrl/Alt/GUI
    // held, else keyModifiersMatchRules(modifiers, rule). With `ignoreRepeat` key repeats give no new
    // pressed-down edge.
    uint32_t mapKeyboardToButton(const UString& name, KeyCode key, uint32_t modifierRule, bool ignoreRepeat);
    // Joystick events are not delivered by this layer yet: these give ids whose state stays idle.
    uint32_t mapJoystickAxisToAxis(const UString& name, int axis);
    uint32_t mapJoystickButtonToButton(const UString& name, int button);

    bool getButtonDown(uint32_t id) const;
    bool getButtonPressedDown(uint32_t id) const;
    bool getButtonReleasedUp(uint32_t id) const;
    float getAxis(uint32_t id) const;
    // Clears the pressed-down and released-up edges.
    void resetBoth();

    // Key events update the buttons; focus loss releases every key.
    void processEvent(const Event& event);

private:
    struct KeyBinding
    {
        KeyCode key;
        uint32_t modifierRule;
        bool ignoreRepeat;
    };
    struct Button
    {
        uint32_t id;
        UString name;
        std::vector<KeyBinding> keys;
        bool down = false;
        bool pressedDown = false;
        bool releasedUp = false;
    };
    struct Axis
    {
        uint32_t id;
        UString name;
        float value = 0.0f;
    };

    Button* findButton(uint32_t id);
    const Button* findButton(uint32_t id) const;
    bool isKeyHeld(KeyCode key) const;
    void updateButtons(const Event* keyEvent);

    UString name;
    uint32_t nextId = 1;
    std::vector<Button> buttons;
    std::vector<Axis> axes;
    std::vector<KeyCode> heldKeys;
    uint32_t modifiers = 0;
};

} // namespace Halix
