#pragma once

// Test support: the reference for the pictures a recording stores in yuv420p.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace HalixTest {

// An RGB or RGBA picture (top row first, even sides) in H.264's yuv420p, BT.709 limited range, as
// the recordings store it: the Y plane, then U and V, packed; each colour sample from the mean of
// its 2 x 2 pixels.
inline std::vector<uint8_t> toYuv420(const uint8_t* pixels, int bytesPerPixel, int width, int height)
{
    const auto at = [&](int x, int y, int channel) {
        return pixels[(static_cast<size_t>(y) * width + x) * bytesPerPixel + channel] / 255.0;
    };
    const auto luma = [](double r, double g, double b) { return 0.2126 * r + 0.7152 * g + 0.0722 * b; };
    const auto byte = [](double value) { return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0, 255.0))); };
    std::vector<uint8_t> planes;
    planes.reserve(static_cast<size_t>(width) * height * 3 / 2);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            planes.push_back(byte(16.0 + 219.0 * luma(at(x, y, 0), at(x, y, 1), at(x, y, 2))));
        }
    }
    for (int plane = 0; plane < 2; ++plane) {
        for (int y = 0; y < height; y += 2) {
            for (int x = 0; x < width; x += 2) {
                double rgb[3];
                for (int c = 0; c < 3; ++c) {
                    rgb[c] = (at(x, y, c) + at(x + 1, y, c) + at(x, y + 1, c) + at(x + 1, y + 1, c)) / 4.0;
                }
                const double l = luma(rgb[0], rgb[1], rgb[2]);
                const double chroma = plane == 0 ? (rgb[2] - l) / 1.8556 : (rgb[0] - l) / 1.5748;
                planes.push_back(byte(128.0 + 224.0 * chroma));
            }
        }
    }
    return planes;
}

} // namespace HalixTest
