#pragma once

#include <cstdint>

namespace Halix {

// The pixel format of a display mode: the platform's format code (SDL_PixelFormat) and its bits
// per pixel. The default is unknown (0, 0). A plain copyable record.
struct PixelFormat
{
    uint32_t format = 0;
    int bitsPerPixel = 0;

    PixelFormat() = default;
    PixelFormat(uint32_t format, int bitsPerPixel)
        : format(format)
        , bitsPerPixel(bitsPerPixel)
    {}

    friend bool operator==(const PixelFormat& a, const PixelFormat& b)
    {
        return a.format == b.format && a.bitsPerPixel == b.bitsPerPixel;
    }
};

} // namespace Halix
