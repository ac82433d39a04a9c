#pragma once

#include <Halix/Display/Display.h>
#include <Halix/Input/InputController.h>
#include <Halix/System/UString.h>
#include <Halix/Window/Event.h>
#include <Halix/Window/GfxExport.h>

#include <memory>
#include <vector>

namespace Halix {

// The process-wide input manager: owns named controllers that every delivered event updates, and
// answers pointer and joystick queries. Queries start the platform subsystems they need on demand.
class HALIX_GFX_API InputManager
{
public:
    static InputManager& instance();

    // Starts the input subsystems; a second call does nothing.
    void create();
    bool isCreated() const { return created; }
    // Frees the controllers; harmless twice.
    void destroy();

    // Position in `displays` of the display under the pointer; 0 when unknown.
    int getMouseActiveDisplayIndex(const std::vector<Display>& displays) const;
    void enableJoysticksAndGamepads();
    // "Joysticks: N" then one line per device ("  0: name (gamepad)").
    UString getJoystickInfo() const;
    // Owned by the manager; lives until destroy.
    InputController* createInputController(const UString& name);
    void processEvent(const Event& event);

    InputManager(const InputManager&) = delete;
    InputManager& operator=(const InputManager&) = delete;

private:
    InputManager() = default;
    ~InputManager() = default;

    bool created = false;
    std::vector<std::unique_ptr<InputController>> controllers;
};

} // namespace Halix
