#pragma once

#include <Halix/Window/GfxExport.h>

namespace Halix {

// The textures and frame buffers a window owns. The window resizes them with itself and releases
// them when it closes, before its context ends.
class HALIX_GFX_API ResourceManager {
public:
    ResourceManager() = default;
    ~ResourceManager();

    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    // Resizes every frame buffer to the window's render resolution.
    void onResize();
    // Releases everything (window close).
    void destroyAll();
};

} // namespace Halix
