#pragma once

// Picture bytes in which every byte differs from its neighbours, so that misplaced rows, columns or
// channels show.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace HalixTest {

inline std::vector<uint8_t> patternBytes(int width, int height, int bytesPerPixel, int seed)
{
    std::vector<uint8_t> bytes(static_cast<std::size_t>(width) * height * bytesPerPixel);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<uint8_t>((i * 37 + seed) & 0xFF);
    }
    return bytes;
}

// Also a plain function of three arguments, for tables of byte generators.
inline std::vector<uint8_t> patternBytes(int width, int height, int bytesPerPixel)
{
    return patternBytes(width, height, bytesPerPixel, 11);
}

} // namespace HalixTest
