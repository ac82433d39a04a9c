#pragma once

#include <Halix/Render/Halix3dExport.h>
#include <Halix/System/UString.h>

#include <cstdint>

namespace Halix {

class IWindowOpengl;
class Texture;

namespace sdf {
struct Atlas;
}

// Distance-field atlases built ahead on another thread, so that a font's user only uploads its
// atlas: live reload builds the atlases of a saved font file on a worker while the demo plays on,
// then makes again what uses the font. Every atlas a font file gave is remembered with the
// settings it was built with, and prepare builds those again from the file as it is now; their
// textures may then be made on a GlWorker (uploadTextures), so that the font's user only takes
// them. A prepared atlas is handed out once, to an atlas of the same file (any spelling, links
// followed) with the same settings while the file has the size and time it had when it was read;
// every other atlas is built as usual. Thread-safe.
class HALIX_3D_API PreparedFonts {
public:
    struct Settings {
        float pixelHeight = 0.0f;
        uint32_t firstCodepoint = 0;
        uint32_t count = 0;
        int padding = 0;
        uint8_t onedgeValue = 0;
        float pixelDistScale = 0.0f;
        int atlasWidth = 0;

        bool operator==(const Settings& other) const;
    };

    // Builds again, on the calling thread (with helpers where every core is busy: about one core's
    // worth in all), every atlas made from `path` so far, and keeps them
    // (replacing those kept for the file). False, keeping nothing, when none was made from it, it
    // is gone, or it was written while it was read. A file that cannot be read or does not give
    // the atlases now throws ErrorException with the line the font's users would report.
    static bool prepare(const UString& path);
    // Drops the atlases kept for `path`, if any, with their textures: on the window's thread,
    // where those are deleted, once textures were made.
    static void forget(const UString& path);
    // On a GlWorker of `window`: the textures of the atlases prepared for `path`, made and filled
    // as SdfFont makes its own, then a fence set. False when none is prepared for the file as it
    // is now or their textures were made already; one that throws leaves the atlases to be
    // handed out without textures.
    static bool uploadTextures(const UString& path, IWindowOpengl& window);
    // On the window's thread: the textures made for `path` may be used (the fence signalled), or
    // there are none to wait for.
    static bool isUploadComplete(const UString& path);

    // For SdfFont: `path` gave an atlas with `settings`.
    static void remember(const UString& path, const Settings& settings);
    // For SdfFont: hands out the atlas kept for `path` and `settings` into `atlas`, and its
    // texture into `texture` (not created) when one was made for this thread's context and its
    // fence has signalled; false when there is none, its texture is being made, or the file
    // changed since it was read.
    static bool take(const UString& path, const Settings& settings, sdf::Atlas& atlas, Texture& texture);

    // How many atlases the calling thread built itself (prepared ones or not), for checks that a
    // thread (a frame's) builds none.
    static uint64_t getAtlasBuildsOnThisThread();
    // How many atlas textures the calling thread made itself (SdfFont's own or uploadTextures'),
    // for checks that a thread (a frame's) makes none.
    static uint64_t getAtlasTexturesMadeOnThisThread();
};

} // namespace Halix
