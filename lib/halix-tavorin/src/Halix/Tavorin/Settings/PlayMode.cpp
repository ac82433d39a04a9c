/*
 * Names each PlayMode; any value outside the three named cases, such as one cast from an integer,
 * gives "Unknown value".
 */
#include <Halix/Tavorin/Settings/PlayMode.h>

namespace Halix {

UString playModeToString(PlayMode mode)
{
    switch (mode) {
    case PlayMode::Unset:
        return "Unset";
    case PlayMode::Production:
        return "Production";
    case PlayMode::Development:
        return "Development";
    }
    return "Unknown value";
}

} // namespace Halix
