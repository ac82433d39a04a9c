#pragma once

#include <Halix/Image/PictureDecoder.h>
#include <Halix/System/UString.h>
#include <Halix/Window/GfxExport.h>

namespace Halix {

class Texture;

// Textures uploaded ahead of their use, a slice of rows at a time, from pictures decoded ahead
// with their mipmap levels (PreparedPictures): live reload uploads a saved picture over several
// frames while the demo draws the old one, and the part made again with the file then takes the
// whole texture at once, so no frame waits for a large upload and none draws a half. A complete
// texture is handed out once, to a texture made from the same file (any spelling, links followed)
// while the file has the size and modification time it had when it was decoded; every other
// texture is made as usual. Everything here runs on the thread whose GL context is current.
class HALIX_GFX_API PreparedTextures
{
public:
    // Rows a slice uploads at most: about this many bytes of one level.
    static constexpr size_t sliceBytes = size_t(1) << 20;

    // Starts the texture of the picture prepared for `path`, taking the picture: storage for
    // every level, nothing uploaded yet. False when no picture is prepared for the file as it is
    // now or the GL cannot hold it (the texture's own creation then says why).
    static bool startUpload(const UString& path);
    // Uploads slices of the texture started for `path` until `seconds` have passed (one slice at
    // least). True when it is complete, or when there is none for the file as it is now.
    static bool continueUpload(const UString& path, double seconds);
    // For Texture: hands out the complete texture for `path` into `texture`, with the decoded
    // pixels, when it has `channels` (0 for any) and sides up to `maxSide`; false otherwise.
    static bool take(const UString& path, int channels, int maxSide, Texture& texture, PictureDecoder::Picture& pixels);
    // Drops (and deletes) what is kept for `path`, complete or not.
    static void forget(const UString& path);
};

} // namespace Halix
