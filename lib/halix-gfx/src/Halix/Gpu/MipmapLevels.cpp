/*
 * Builds the next mipmap level of an 8-bit-per-channel picture by averaging 2 x 2 blocks of
 * texels.
 */
#include "Halix/Gpu/MipmapLevels.h"

#include <cstddef>

namespace Halix {
namespace MipmapLevels {

void halve(const uint8_t* pixels, int width, int height, int channels, uint8_t* out)
{
    const int outWidth = side(width, 1);
    const int outHeight = side(height, 1);
    const std::size_t row = static_cast<std::size_t>(width) * channels;
    for (int y = 0; y < outHeight; ++y) {
        // Indices are clamped to the last row or column, so a side of 1 reads the same texel
        // twice: a 1 x 3 picture gives a 1 x 1 level from rows 0 and 1, and row 2 is dropped.
        const uint8_t* top = pixels + static_cast<std::size_t>(2 * y < height ? 2 * y : height - 1) * row;
        const uint8_t* bottom = pixels + static_cast<std::size_t>(2 * y + 1 < height ? 2 * y + 1 : height - 1) * row;
        uint8_t* target = out + static_cast<std::size_t>(y) * outWidth * channels;
        for (int x = 0; x < outWidth; ++x) {
            const std::size_t left = static_cast<std::size_t>(2 * x < width ? 2 * x : width - 1) * channels;
            const std::size_t right = static_cast<std::size_t>(2 * x + 1 < width ? 2 * x + 1 : width - 1) * channels;
            for (int c = 0; c < channels; ++c) {
                // Adding 2 before dividing by 4 rounds to the nearest value: texels 1, 2, 2 and 2
                // sum to 7 and give (7 + 2) / 4 = 2.
                const unsigned sum = top[left + c] + top[right + c] + bottom[left + c] + bottom[right + c];
                target[static_cast<std::size_t>(x) * channels + c] = static_cast<uint8_t>((sum + 2) / 4);
            }
        }
    }
}

} // namespace MipmapLevels
} // namespace Halix
