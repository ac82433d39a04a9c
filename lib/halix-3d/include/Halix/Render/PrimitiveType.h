#pragma once

#include <cstdint>

namespace Halix {

// OpenGL's primitive modes 0..6, in their order.
enum class PrimitiveType : uint32_t { Points, Lines, LineLoop, LineStrip, Triangles, TriangleStrip, TriangleFan };

} // namespace Halix
