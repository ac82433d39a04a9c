#pragma once

// Test support: how much two pictures of the same size differ.

#include <Halix/Image/Image.h>

#include <cmath>

namespace Halix {

// Mean absolute difference of the red, green and blue channels over all pixels, 0..1.
inline double meanChannelDifference(const Image& a, const Image& b)
{
    double sum = 0.0;
    const Vector2i size = a.getResolutioni();
    for (int y = 0; y < size.y; ++y) {
        for (int x = 0; x < size.x; ++x) {
            const RgbaColorf p = a.getPixel(x, y);
            const RgbaColorf q = b.getPixel(x, y);
            sum += std::fabs(p.r - q.r) + std::fabs(p.g - q.g) + std::fabs(p.b - q.b);
        }
    }
    return sum / (3.0 * size.x * size.y);
}

} // namespace Halix
