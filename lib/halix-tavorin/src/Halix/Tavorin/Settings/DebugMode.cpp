/*
 * Names each debug mode for logs and messages; a value outside the enumeration gives "Unknown
 * value".
 */
#include <Halix/Tavorin/Settings/DebugMode.h>

namespace Halix {

UString debugModeToString(DebugMode mode)
{
    switch (mode) {
    case DebugMode::Unset:
        return "Unset";
    case DebugMode::Editor:
        return "Editor";
    case DebugMode::TimeControls:
        return "TimeControls";
    case DebugMode::Fullscreen:
        return "Fullscreen";
    }
    return "Unknown value";
}

} // namespace Halix
