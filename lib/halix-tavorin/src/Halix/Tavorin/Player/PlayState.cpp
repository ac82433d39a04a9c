/*
 * Maps each PlayState value to its enumerator's name as a UString, so every case returns text
 * matching the enumerator it tests.
 */
#include <Halix/Tavorin/Player/PlayState.h>

namespace Halix {

UString playStateToString(PlayState state)
{
    switch (state) {
    case PlayState::Unset:
        return "Unset";
    case PlayState::Stopped:
        return "Stopped";
    case PlayState::Paused:
        return "Paused";
    case PlayState::Playing:
        return "Playing";
    case PlayState::Rewind:
        return "Rewind";
    case PlayState::Forward:
        return "Forward";
    case PlayState::RewindFine:
        return "RewindFine";
    case PlayState::ForwardFine:
        return "ForwardFine";
    case PlayState::RewindFast:
        return "RewindFast";
    case PlayState::ForwardFast:
        return "ForwardFast";
    }
    // Reached only by a value that no case names, such as one cast from an integer outside the
    // enumeration.
    return "Unknown value";
}

} // namespace Halix
