#pragma once

// Test support: pixels of a recorded frame in 0..255 and how many of them lie near a colour.

#include <Halix/Image/Image.h>

#include <cmath>
#include <cstdlib>

namespace Halix {

struct Rgb {
    int r, g, b;
};

inline Rgb pixelAt(const Image& image, int x, int y)
{
    const RgbaColorf c = image.getPixel(x, y);
    return {int(std::lround(c.r * 255)), int(std::lround(c.g * 255)), int(std::lround(c.b * 255))};
}

inline bool near(const Rgb& a, const Rgb& b, int tolerance)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// Pixels of the frame within `tolerance` of `colour`.
inline int countNear(const Image& image, const Rgb& colour, int tolerance)
{
    int count = 0;
    for (int y = 0; y < image.getResolutioni().y; ++y) {
        for (int x = 0; x < image.getResolutioni().x; ++x) {
            count += near(pixelAt(image, x, y), colour, tolerance) ? 1 : 0;
        }
    }
    return count;
}

} // namespace Halix
