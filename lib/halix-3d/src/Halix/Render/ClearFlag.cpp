/*
 * Maps a ClearFlag to its name by underlying value; anything outside 0..4 gives "Unknown value".
 */
#include <Halix/Render/ClearFlag.h>

namespace Halix {

UString toString(ClearFlag flag)
{
    static const char* const names[] = {"None", "ColorDepth", "Color", "Depth", "ColorDepthStencil"};
    const auto index = static_cast<int32_t>(flag);
    return index >= 0 && index < 5 ? UString(names[index]) : UString("Unknown value");
}

} // namespace Halix
