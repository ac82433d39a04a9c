#pragma once

#include <Halix/Image/PictureDecoder.h>
#include <Halix/System/UString.h>
#include <Halix/Window/GfxExport.h>

#include <cstdint>
#include <vector>

namespace Halix {

// Pictures decoded ahead of their use on another thread, so that the thread that makes their
// textures only uploads them: live reload decodes a saved picture on a worker while the demo
// plays on, then rebuilds what uses it. A prepared picture is handed out once, to a decode of the
// same file (any spelling, links followed) that still has the size and modification time it had
// when it was decoded, asking for its channel count or any and allowing its sides; every other
// decode reads the file as usual. Thread-safe.
class HALIX_GFX_API PreparedPictures {
public:
    // The mipmap levels below a picture, largest first, down to 1 x 1 (none for a 1 x 1 picture).
    using Levels = std::vector<std::vector<uint8_t>>;

    // Decodes the file `path` (on the calling thread, channels as the file has them, sides up to
    // `maxSide`), builds its mipmap levels unless `withLevels` is false, and keeps both, replacing
    // what was kept for the file. False, keeping nothing, when it cannot be decoded: the decode at
    // use then says why.
    static bool prepare(const UString& path, int maxSide, bool withLevels = true);
    // Hands out the picture kept for `path` into `picture` when it still fits the file and the
    // request (`channels` 0 for any); false otherwise.
    static bool take(const UString& path, int channels, int maxSide, PictureDecoder::Picture& picture);
    // The same with its levels, for a texture built ahead (PreparedTextures).
    static bool take(const UString& path, int maxSide, PictureDecoder::Picture& picture, Levels& levels);
    // Drops the picture kept for `path`, if any.
    static void forget(const UString& path);
};

} // namespace Halix
