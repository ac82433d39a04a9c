#pragma once

#include <Halix/System/UString.h>
#include <Halix/Tavorin/TavorinExport.h>

#include <cstdint>

namespace Halix {

// The transport state of the timeline player, set from outside (the editor overlay's play and
// pause action). The player itself tells only two states apart: Paused stops demo time and the
// parts, and Playing resumes the music after every seek. Every other state plays like Playing,
// except that a seek leaves the music where the audio manager has it.
enum class PlayState : std::uint8_t {
    Unset = 0,
    Stopped = 1,
    Paused = 2,
    Playing = 3,
    Rewind = 4,
    Forward = 5,
    RewindFine = 6,
    ForwardFine = 7,
    RewindFast = 8,
    ForwardFast = 9,
};

// The enumerator's name (also its text in logs), or "Unknown value" for any other number.
HALIX_TAVORIN_API UString playStateToString(PlayState state);

} // namespace Halix
