#pragma once

#include <Halix/Render/Halix3dExport.h>

#include <cstdint>
#include <string>

namespace Halix {

// What a shader's text becomes once its macros are expanded, estimated before the driver's
// compiler sees it: the compiler has no bound of its own, and a few hundred bytes of nested
// #defines expand to gigabytes. Each #define's body is costed with the macros defined before it (a
// function-like macro as a fixed part plus a cost per byte of its arguments), and the text outside
// the directives with those costs; #undef forgets a macro, conditionals are not evaluated (both
// branches count). An estimate from above for the expansions GLSL's preprocessor makes.
class HALIX_3D_API ShaderExpansion {
public:
    // 4 MB: four times the bytes a shader file may have; the engine's own shaders expand to a few kB.
    static constexpr int64_t maxBytes = int64_t(4) << 20;

    // The expanded size in bytes, saturated a little above maxBytes.
    static int64_t estimateBytes(const std::string& text);
};

} // namespace Halix
