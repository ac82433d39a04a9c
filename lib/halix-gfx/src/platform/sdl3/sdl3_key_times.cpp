#include "platform/sdl3/sdl3_platform.h"

#include <SDL3/SDL.h>

#if __has_include(<X11/Xlib.h>)
#include <X11/Xlib.h>
#define HALIX_X11_KEY_TIMES 1
#endif

namespace Halix::Sdl3 {

#ifdef HALIX_X11_KEY_TIMES
namespace {

// SDL's X11 driver stamps a key event with the time it reads it: a program that reads its input
// once a second sees a key's repeats a few microseconds apart, and a key typed twice with no gap
// as soon after itself as one held. The X server's time of the key event being read (ms) goes to
// the key event SDL makes of it, which SDL queues while it reads.
unsigned long serverKeyTime = 0;
bool hasServerKeyTime = false;

bool SDLCALL noteServerKeyTime(void*, XEvent* xevent)
{
    hasServerKeyTime = xevent->type == KeyPress || xevent->type == KeyRelease;
    if (hasServerKeyTime) {
        serverKeyTime = xevent->xkey.time;
    }
    return true;
}

bool SDLCALL stampServerKeyTime(void*, SDL_Event* event)
{
    if (hasServerKeyTime && (event->type == SDL_EVENT_KEY_DOWN || event->type == SDL_EVENT_KEY_UP)) {
        event->key.timestamp = static_cast<Uint64>(serverKeyTime) * SDL_NS_PER_MS;
        hasServerKeyTime = false;
    }
    return true;
}

} // namespace
#endif

void useServerKeyTimes()
{
#ifdef HALIX_X11_KEY_TIMES
    SDL_SetX11EventHook(noteServerKeyTime, nullptr);
    SDL_SetEventFilter(stampServerKeyTime, nullptr);
#endif
}

} // namespace Halix::Sdl3
