#pragma once

// Test support: the subjects of the productions' lit scenes as colours of a frame, so that a test
// can tell a frame that shows them from one that looks past them.

#include "support/FramePixels.h"

#include <Halix/Image/Image.h>

#include <functional>

namespace Halix::ProductionSubjects {

// The share of the frame's pixels that pass `test`.
inline double share(const Image& image, const std::function<bool(const Rgb&)>& test)
{
    const int width = image.getResolutioni().x;
    const int height = image.getResolutioni().y;
    int count = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            count += test(pixelAt(image, x, y)) ? 1 : 0;
        }
    }
    return static_cast<double>(count) / (static_cast<double>(width) * height);
}

// The ferry's hull and its cap's red as the sprites draw them, unlit: the colours of the
// production's "kovra/brigga.png" (0.35, 0.2, 0.1) and "kovra/pipo.png" (0.8, 0.1, 0.1).
inline bool isFerryHull(const Rgb& p) { return near(p, {89, 51, 26}, 12); }
inline bool isCapRed(const Rgb& p) { return near(p, {204, 26, 26}, 12); }

// The pyramid's sandstone under its gold preset: a dark yellow-brown with almost no blue. The
// desert below takes its colours from its maps alone and keeps the sandstone's blue.
inline bool isGoldSandstone(const Rgb& p) { return p.r >= 40 && p.g < p.r && p.b * 3 < p.r; }

// The boat's wood (a warm brown) on the grey clear and the grey grid.
inline bool isBoatWood(const Rgb& p) { return p.r > p.b + 10; }

// The mean channel value of the frame's bottom third, which the sea covers, leaving out `margin`
// pixels at the frame's edges.
inline double seaBrightness(const Image& image, int margin = 0)
{
    const int width = image.getResolutioni().x;
    const int height = image.getResolutioni().y;
    double sum = 0.0;
    int count = 0;
    for (int y = height * 2 / 3; y < height - margin; ++y) {
        for (int x = margin; x < width - margin; ++x) {
            const Rgb p = pixelAt(image, x, y);
            sum += p.r + p.g + p.b;
            ++count;
        }
    }
    return sum / (3.0 * count);
}

// What the sun's ambient share alone (0.3) gives the sea's surface map "zarimo/puu2.png", whose
// mean colour is (0.5, 0.325, 0.15): every lit texel is at least that bright on average.
constexpr double seaFloor = 0.3 * (0.5 + 0.325 + 0.15) / 3.0 * 255.0;

} // namespace Halix::ProductionSubjects
