#pragma once

#include <Halix/System/UString.h>
#include <Halix/Tavorin/TavorinExport.h>

#include <cstdint>

namespace Halix {

// How the editor overlay starts in development: with its panels (Editor), with the time controls
// only (TimeControls), or hidden (Fullscreen). Unset means "not given", as for PlayMode.
enum class DebugMode : std::uint8_t {
    Unset = 0,
    Editor = 1,
    TimeControls = 2,
    Fullscreen = 3,
};

// The enumerator's name, or "Unknown value" for any other number.
HALIX_TAVORIN_API UString debugModeToString(DebugMode mode);

} // namespace Halix
