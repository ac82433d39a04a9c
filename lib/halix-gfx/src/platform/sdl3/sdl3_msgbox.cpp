#include "platform/sdl3/sdl3_platform.h"

#include <SDL3/SDL.h>

#include <cstdlib>
#include <cstring>

namespace Halix::Sdl3 {

bool isInteractiveVideoDriver()
{
    // The driver that would run (the started one, else the one asked for), and a display to show on.
    const char* driver = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : std::getenv("SDL_VIDEO_DRIVER");
    if (driver == nullptr || driver[0] == '\0') {
        const char* display = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        return (display != nullptr && display[0] != '\0') || (wayland != nullptr && wayland[0] != '\0');
    }
    if (std::strcmp(driver, "x11") == 0) {
        const char* display = std::getenv("DISPLAY");
        return display != nullptr && display[0] != '\0';
    }
    if (std::strcmp(driver, "wayland") == 0) {
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        return wayland != nullptr && wayland[0] != '\0';
    }
    return false;
}

void showErrorMessageBox(const char* title, const char* text)
{
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, text, nullptr);
}

} // namespace Halix::Sdl3
