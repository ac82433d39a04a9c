#pragma once

#include <Halix/Render/Halix3dExport.h>
#include <Halix/System/UString.h>

#include <cstdint>

namespace Halix {

// What Render::clearScreen clears. Demo files write the names (or the numbers 0..4).
enum class ClearFlag : int32_t {
    None = 0,
    ColorDepth = 1,
    Color = 2,
    Depth = 3,
    ColorDepthStencil = 4,
};

// The name; "Unknown value" outside 0..4.
HALIX_3D_API UString toString(ClearFlag flag);

} // namespace Halix
