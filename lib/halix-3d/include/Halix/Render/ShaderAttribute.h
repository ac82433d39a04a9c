#pragma once

#include <cstdint>

namespace Halix {

// Fixed vertex attribute locations. GLSL names aPosition, aNormal, aUv, aColor, aTangent; the
// generators' flag bits are 1 << value (1, 2, 4, 8, 16).
enum class ShaderAttribute : uint8_t { Position = 0, Normal = 1, Uv = 2, Color = 3, Tangent = 4 };

// "aPosition", "aNormal", "aUv", "aColor", "aTangent".
inline const char* getShaderAttributeName(ShaderAttribute attribute)
{
    static const char* const names[] = {"aPosition", "aNormal", "aUv", "aColor", "aTangent"};
    return names[static_cast<int>(attribute) % 5];
}

} // namespace Halix
