#pragma once

#include <Halix/Render/Halix3dExport.h>
#include <Halix/System/UString.h>

#include <cstdint>

namespace Halix {

// How drawn fragments combine with the frame buffer (Opengl::blend issues the GL calls).
// "Transcluent" is the spelling demo files use.
enum class BlendMode : uint8_t {
    Undefined = 0,
    None = 1,
    Transcluent = 2,
    Additive = 3,
    Subtractive = 4,
    ReverseSubtractive = 5,
};

// The name; "Unknown value" above 5.
HALIX_3D_API UString toString(BlendMode mode);

} // namespace Halix
