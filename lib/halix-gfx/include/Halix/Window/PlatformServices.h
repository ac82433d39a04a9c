#pragma once

#include <Halix/Window/GfxExport.h>

#include <cstdint>

namespace Halix {

// The few platform services that callers outside the window classes need without seeing the
// platform layer: configuration hints, the high-resolution performance counter and opening a link
// in the user's browser. The counter can be replaced, so that code measuring frame times can be
// tested with a clock that stands still or jumps.
class HALIX_GFX_API PlatformServices
{
public:
    using CounterSource = uint64_t (*)();

    PlatformServices() = delete;

    // Sets a platform hint by name (for example "SDL_MOUSE_AUTO_CAPTURE"); false when refused.
    static bool setHint(const char* name, const char* value);
    // The counter's current value in ticks, from the replacement when one is installed.
    static uint64_t getPerformanceCounter();
    // Ticks per second of the platform counter (the replacement shares it).
    static uint64_t getPerformanceFrequency();
    // Installs `source` as the counter (null restores the platform's); returns the one it replaces.
    static CounterSource setPerformanceCounterSource(CounterSource source);
    // Opens the link with the desktop's handler for it; false when that failed.
    static bool openUrl(const char* url);
};

} // namespace Halix
