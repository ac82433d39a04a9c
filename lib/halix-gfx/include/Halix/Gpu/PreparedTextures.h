#pragma once

#include <Halix/Image/PictureDecoder.h>
#include <Halix/System/UString.h>
#include <Halix/Window/GfxExport.h>

namespace Halix {

struct FileIdentity;
class Texture;

// Textures uploaded ahead of their use, a slice of rows at a time, from pictures decoded ahead
// with their mipmap levels (PreparedPictures): live reload uploads a saved picture over several
// frames while the demo draws the old one, and the part made again with the file then takes the
// whole texture at once, so no frame waits for a large upload and none draws a half. A complete
// texture is handed out once, to a texture made from the same file (any spelling, links followed)
// while the file has the size and modification time it had when it was decoded; every other
// texture is made as usual. Everything here runs on the window's thread, with its GL context
// current, but uploadWhole, which runs on a GlWorker of that window.
class HALIX_GFX_API PreparedTextures
{
public:
    // Rows a slice uploads at most: about this many bytes of one level.
    static constexpr size_t sliceBytes = size_t(1) << 20;

    // Starts the texture of the picture prepared for `path`, taking the picture: storage for
    // every level, nothing uploaded yet. False when no picture is prepared for the file as it is
    // now or the GL cannot hold it (the texture's own creation then says why).
    static bool startUpload(const UString& path);
    // On a GlWorker: the texture of the picture prepared for `path`, its storage made and every
    // level uploaded at once, then a fence set; false as startUpload says. The window's thread
    // sees it complete (continueUpload, take) once the fence has signalled.
    static bool uploadWhole(const UString& path);
    // Uploads slices of the texture started for `path` until `seconds` have passed (one slice at
    // least), or for one made by uploadWhole looks whether its fence has signalled. True when it
    // is complete, or when there is none for the file as it is now.
    static bool continueUpload(const UString& path, double seconds);
    // For Texture: hands out the complete texture for `path` into `texture`, with the decoded
    // pixels, when it has `channels` (0 for any) and sides up to `maxSide`; false otherwise.
    static bool take(const UString& path, int channels, int maxSide, Texture& texture, PictureDecoder::Picture& pixels);
    // Drops (and deletes) what is kept for `path`, complete or not.
    static void forget(const UString& path);

private:
    // The texture of the picture prepared for `path` into `upload`, with storage for every level
    // and nothing uploaded yet; false as startUpload says.
    static bool beginUpload(const UString& path, FileIdentity& identity, void* upload);
    // The next slice of rows of an upload (whole: the rest of its level); here, where Texture's
    // row upload may be called.
    static void uploadSlice(void* upload, bool wholeLevel);
};

} // namespace Halix
