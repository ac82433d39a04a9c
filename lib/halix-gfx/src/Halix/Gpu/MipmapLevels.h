#pragma once

// Internal to libhalix-gfx: the mipmap levels of a picture, built on the CPU from its pixels.

#include <cstdint>

namespace Halix {
namespace MipmapLevels {

// The side of level `level` of a side of `side` texels: halved per level (floor), at least 1.
inline int side(int side, int level)
{
    const int halved = side >> level;
    return halved > 0 ? halved : 1;
}

// Writes the next level of a tightly packed picture of `width` x `height` texels and `channels`
// bytes each into `out` (side(width, 1) x side(height, 1) texels): each texel is the rounded mean
// of the 2 x 2 texels it covers (the nearest ones at a side of 1). An odd side's last row or
// column is dropped, as GL's floor rule for level sizes has it.
void halve(const uint8_t* pixels, int width, int height, int channels, uint8_t* out);

} // namespace MipmapLevels
} // namespace Halix
