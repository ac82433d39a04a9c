#pragma once

// Internal to libhalix-gfx: picture files decoded for textures (stb_image), size checked from the
// header before any pixel is decoded.

#include <Halix/System/UString.h>

#include <cstdint>
#include <memory>

namespace Halix {
namespace ImageDecoder {

struct Decoded {
    int width = 0;
    int height = 0;
    // Channels in the file: 1 grey, 2 grey + alpha, 3 RGB, 4 RGBA.
    int fileChannels = 0;
    // The channels `pixels` holds (the requested count).
    int channels = 0;
    std::unique_ptr<uint8_t, void (*)(void*)> pixels{nullptr, nullptr};
};

// Decodes `path` into `channels` (3 or 4; 0 = 3 for files without alpha, else 4). Throws
// FileNotFoundException "Cannot load texture file" when the file does not exist, and
// IllegalFormatException naming the file and the reason when it cannot be decoded or a side is
// larger than `maxSide` (component "halix-3d").
Decoded decode(const UString& path, int channels, int maxSide);

} // namespace ImageDecoder
} // namespace Halix
