/*
 * Maps a BlendMode to its name by underlying value; values from 6 upward give "Unknown value".
 */
#include <Halix/Render/BlendMode.h>

namespace Halix {

UString toString(BlendMode mode)
{
    static const char* const names[] = {"Undefined", "None", "Transcluent", "Additive", "Subtractive",
                                        "ReverseSubtractive"};
    const auto index = static_cast<unsigned>(mode);
    return index < 6 ? UString(names[index]) : UString("Unknown value");
}

} // namespace Halix
