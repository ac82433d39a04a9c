/*
 * Thin wrappers over the platform layer, with a replaceable source for the performance counter.
 */
#include <Halix/Window/PlatformServices.h>

#include "platform/sdl3/sdl3_platform.h"

namespace Halix {

namespace {

PlatformServices::CounterSource counterSource = nullptr;

} // namespace

bool PlatformServices::setHint(const char* name, const char* value)
{
    return Sdl3::setHint(name, value);
}

uint64_t PlatformServices::getPerformanceCounter()
{
    return counterSource != nullptr ? counterSource() : Sdl3::getPerformanceCounter();
}

uint64_t PlatformServices::getPerformanceFrequency()
{
    return Sdl3::getPerformanceFrequency();
}

// Returns the previous source so it can be restored; nullptr switches back to the platform
// counter. The frequency always comes from the platform.
PlatformServices::CounterSource PlatformServices::setPerformanceCounterSource(CounterSource source)
{
    const CounterSource previous = counterSource;
    counterSource = source;
    return previous;
}

bool PlatformServices::openUrl(const char* url)
{
    return url != nullptr && Sdl3::openUrl(url);
}

} // namespace Halix
