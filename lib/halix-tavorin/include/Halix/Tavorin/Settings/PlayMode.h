#pragma once

#include <Halix/System/UString.h>
#include <Halix/Tavorin/TavorinExport.h>

#include <cstdint>

namespace Halix {

// How a demo runs: a finished production, or the development tool with the editor overlay.
// Enumerators are spelled as their demo-file texts. Unset means "not given": the command-line
// override uses it to keep the demo file's value; a demo file cannot name it.
enum class PlayMode : std::uint8_t {
    Unset = 0,
    Production = 1,
    Development = 2,
};

// The enumerator's name, or "Unknown value" for any other number.
HALIX_TAVORIN_API UString playModeToString(PlayMode mode);

} // namespace Halix
