/*
 * Thin forwards to SDL for hints, the high-resolution counter and its ticks per second, and
 * opening a URL; each returns SDL's result unchanged.
 */
#include "platform/sdl3/sdl3_platform.h"

#include <SDL3/SDL.h>

namespace Halix::Sdl3 {

bool setHint(const char* name, const char* value)
{
    return SDL_SetHint(name, value);
}

uint64_t getPerformanceCounter()
{
    return SDL_GetPerformanceCounter();
}

uint64_t getPerformanceFrequency()
{
    return SDL_GetPerformanceFrequency();
}

bool openUrl(const char* url)
{
    return SDL_OpenURL(url);
}

} // namespace Halix::Sdl3
