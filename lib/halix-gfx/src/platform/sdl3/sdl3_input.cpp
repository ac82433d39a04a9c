/*
 * Lists the joysticks SDL sees, each with its name ("" when SDL gives none) and whether SDL also
 * treats it as a gamepad; the list stays empty until the joystick subsystem is running.
 */
#include "platform/sdl3/sdl3_platform.h"

#include <SDL3/SDL.h>

namespace Halix::Sdl3 {

std::vector<JoystickInfo> getJoysticks()
{
    std::vector<JoystickInfo> joysticks;
    if (!SDL_WasInit(SDL_INIT_JOYSTICK)) {
        return joysticks;
    }
    int count = 0;
    SDL_JoystickID* ids = SDL_GetJoysticks(&count);
    if (ids != nullptr) {
        for (int i = 0; i < count; ++i) {
            JoystickInfo info;
            const char* name = SDL_GetJoystickNameForID(ids[i]);
            info.name = name == nullptr ? "" : name;
            info.gamepad = SDL_IsGamepad(ids[i]);
            joysticks.push_back(info);
        }
    }
    // The id array belongs to the caller and is freed once every name has been copied into its own
    // string.
    SDL_free(ids);
    return joysticks;
}

} // namespace Halix::Sdl3
