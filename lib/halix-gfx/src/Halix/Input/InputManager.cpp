/*
 * Owns the input controllers for the whole process. create starts video and tries game controllers
 * once, createInputController hands out controllers that the manager keeps, and processEvent
 * passes each event to every controller in creation order. destroy drops all controllers, which
 * leaves earlier returned pointers dangling, and clears created so create runs again.
 */
#include <Halix/Input/InputManager.h>

#include <Halix/System/Logger.h>
#include <Halix/Window/InitWrapperSdl3.h>

#include "platform/sdl3/sdl3_platform.h"

#include <string>

namespace Halix {

InputManager& InputManager::instance()
{
    static InputManager manager;
    return manager;
}

void InputManager::create()
{
    if (created) {
        return;
    }
    InitWrapperSdl3::instance().requireVideo();
    enableJoysticksAndGamepads();
    created = true;
}

void InputManager::destroy()
{
    controllers.clear();
    created = false;
}

// Returns the position within displays of the display the mouse is on, not the platform index. A
// negative platform index or no match gives 0. Example: displays with indices {2, 5} and the mouse
// on 5 gives 1.
int InputManager::getMouseActiveDisplayIndex(const std::vector<Display>& displays) const
{
    InitWrapperSdl3::instance().requireVideo();
    const int index = Sdl3::getMouseDisplayIndex();
    for (size_t i = 0; i < displays.size(); ++i) {
        if (index >= 0 && displays[i].index == static_cast<uint32_t>(index)) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

void InputManager::enableJoysticksAndGamepads()
{
    try {
        InitWrapperSdl3::instance().requireGamepad();
    } catch (const ExceptionInterface& exception) {
        // Input works without game controllers.
        LOG_ERROR("halix-3d", "Game controllers unavailable: " << exception.getResources());
    }
}

// Example with two devices: "Joysticks: 2", then the lines "  0: Pad (gamepad)" and "  1: Stick".
UString InputManager::getJoystickInfo() const
{
    const std::vector<Sdl3::JoystickInfo> joysticks = Sdl3::getJoysticks();
    std::string text = "Joysticks: " + std::to_string(joysticks.size());
    for (size_t i = 0; i < joysticks.size(); ++i) {
        text += "\n  " + std::to_string(i) + ": " + joysticks[i].name + (joysticks[i].gamepad ? " (gamepad)" : "");
    }
    return UString(text.c_str());
}

InputController* InputManager::createInputController(const UString& name)
{
    controllers.push_back(std::make_unique<InputController>(name));
    return controllers.back().get();
}

void InputManager::processEvent(const Event& event)
{
    for (const std::unique_ptr<InputController>& controller : controllers) {
        controller->processEvent(event);
    }
}

} // namespace Halix
