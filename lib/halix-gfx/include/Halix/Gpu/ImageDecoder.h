#pragma once

#include <Halix/System/UString.h>
#include <Halix/Window/GfxExport.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace Halix {

// Pictures decoded for textures (any format stb_image reads: PNG, JPEG, BMP, TGA, ...), from a
// file or from bytes already in memory (the images a model file embeds or names). The size is read
// from the header and checked before any pixel is decoded. Keeps no state between calls.
class HALIX_GFX_API ImageDecoder {
public:
    struct Decoded {
        int width = 0;
        int height = 0;
        // Channels in the picture: 1 grey, 2 grey + alpha, 3 RGB, 4 RGBA.
        int fileChannels = 0;
        // The channels `pixels` holds (the requested count). Rows run top to bottom.
        int channels = 0;
        std::unique_ptr<uint8_t, void (*)(void*)> pixels{nullptr, nullptr};
    };

    // Decodes the file `path` into `channels` (3 or 4; 0 = 3 for pictures without alpha, else 4).
    // Throws FileNotFoundException "Cannot load texture file" when the file does not exist, and
    // IllegalFormatException naming the file and the reason when it cannot be decoded or a side is
    // outside 1..maxSide (component "halix-3d").
    static Decoded decode(const UString& path, int channels, int maxSide);
    // The same for the encoded picture `encoded`; `name` stands for it in the exceptions (an empty
    // or over-long buffer cannot be decoded).
    static Decoded decode(const std::vector<uint8_t>& encoded, const UString& name, int channels, int maxSide);
};

} // namespace Halix
