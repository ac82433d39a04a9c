#pragma once

#include <Halix/Gpu/TextureParameters.h>
#include <Halix/System/UString.h>
#include <Halix/Window/GfxExport.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace Halix {

class Fbo;
class IWindowOpengl;
class Texture;

// The textures and frame buffers a window owns. The window resizes them with itself and releases
// them when it closes, before its context ends.
//
// Textures loaded by file name are shared: the same file with the same sampling gives the same
// texture, counted once per load and freed when the count drops to 0. A file that fails to load
// gives the fallback texture (setupDefaultTexture) with an ERROR line, told once: a later load of
// it gives the fallback at once, until unshareTextures picks the file.
class HALIX_GFX_API ResourceManager {
public:
    ResourceManager();
    ~ResourceManager();

    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    // Loads the fallback texture (RGBA, linear, repeat), replacing an earlier one. A missing or
    // bad file logs ERROR and leaves no fallback.
    void setupDefaultTexture(const UString& path);
    // The fallback, or null.
    Texture* getDefaultTexture();
    // The shared texture of the file with these parameters (count + 1). A failed load returns the
    // fallback with an ERROR line naming the file and the reason, or throws the load's exception
    // when there is no fallback. Never null.
    Texture* loadTexture(const UString& path, const TextureParameters& parameters);
    // Textures of the files `isChanged` picks (by the path they were loaded with) are no longer
    // shared with later loads, which read the file anew (also a file that failed to load); whoever holds them keeps
    // them until releasing them as before. Live reload calls it before it rebuilds a file's users.
    void unshareTextures(const std::function<bool(const UString& path)>& isChanged);
    // Count - 1, freed at 0. The fallback stays; null is ignored; a pointer this manager did not
    // hand out logs ERROR and is ignored.
    void releaseTexture(Texture* texture);

    // A frame buffer at the window's render resolution, owned here (destroyFbo or destroyAll).
    Fbo* createFbo(IWindowOpengl* window, const UString& id);
    void destroyFbo(Fbo* fbo);

    // Resizes every frame buffer to its window's render resolution.
    void onResize();
    // Releases everything (window close).
    void destroyAll();

    // 0 for the fallback and for textures not handed out by loadTexture.
    int getTextureReferenceCount(const Texture* texture) const;
    // Loaded textures, the fallback not included.
    size_t getTextureCount() const;
    size_t getFboCount() const;

private:
    struct Entry;

    std::vector<std::unique_ptr<Entry>> textures;
    std::vector<std::unique_ptr<Fbo>> fbos;
    std::unique_ptr<Texture> fallback;
    // The files that failed to load while there was a fallback.
    std::vector<UString> failedPaths;
};

} // namespace Halix
