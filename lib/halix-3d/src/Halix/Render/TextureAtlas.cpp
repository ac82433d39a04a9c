/*
 * Loads named texture atlases, each an image texture plus a map of named pixel rectangles, and
 * looks areas up by atlas name and area name. loadTextureCssJson parses the JSON description
 * through atlasfile, loads the image with the window's resource manager and stores the atlas under
 * the file's base name. The window is remembered so that destroy, the destructor and a reload
 * under the same name can release textures through it.
 */
#include <Halix/Render/TextureAtlas.h>

#include <Halix/Gpu/ResourceManager.h>
#include <Halix/Gpu/Texture.h>
#include <Halix/System/Exceptions.h>
#include <Halix/Window/IWindowOpengl.h>

#include "Halix/Render/TextureAtlasFile.h"

namespace Halix {

struct TextureAtlas::Atlas {
    Texture* texture = nullptr;
    std::map<std::string, Rect<int>> areas;
};

TextureAtlas::TextureAtlas() = default;

TextureAtlas::~TextureAtlas()
{
    destroy();
}

void TextureAtlas::loadTextureCssJson(IWindowOpengl& target, const UString& path)
{
    const atlasfile::AtlasFile file = atlasfile::parse(path);
    ResourceManager& manager = target.getResourceManager();
    const TextureParameters parameters("atlas", TexturePixelFormat::Rgba, MinFilter::Linear, MagFilter::Linear,
                                       WrapStyle::ClampToEdge, WrapStyle::ClampToEdge, false);
    Texture* texture = manager.loadTexture(file.imagePath, parameters);
    // The area bounds are checked only against a real image; if the check throws, the texture just
    // loaded is released before the exception is rethrown.
    if (texture != manager.getDefaultTexture()) {
        try {
            atlasfile::checkAreasInside(file, texture->getResolution(), path);
        } catch (...) {
            manager.releaseTexture(texture);
            throw;
        }
    }
    // The atlas name is the path's last component without ".json": "ui/icons.json" becomes
    // "icons".
    std::string name = path.c_str();
    const size_t slash = name.rfind('/');
    if (slash != std::string::npos) {
        name.erase(0, slash + 1);
    }
    if (name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0) {
        name.resize(name.size() - 5);
    }
    auto atlas = std::make_unique<Atlas>();
    atlas->texture = texture;
    atlas->areas = file.areas;
    auto old = atlases.find(name);
    // Reloading an existing name releases the previous texture before the entry is replaced.
    if (old != atlases.end() && window != nullptr) {
        window->getResourceManager().releaseTexture(old->second->texture);
    }
    window = &target;
    atlases[name] = std::move(atlas);
}

TextureArea TextureAtlas::getTextureArea(const UString& atlasName, const UString& areaName) const
{
    const auto atlas = atlases.find(atlasName.c_str());
    if (atlas != atlases.end()) {
        const auto area = atlas->second->areas.find(areaName.c_str());
        if (area != atlas->second->areas.end()) {
            return {atlas->second->texture, area->second};
        }
    }
    // Thrown when either the atlas or the area is unknown; the resource text names both as
    // "atlas/area".
    throw ObjectNotFoundException("halix-3d", "Cannot find texture atlas area", __PRETTY_FUNCTION__, __FILE__,
                                  __LINE__, (atlasName + "/" + areaName).c_str());
}

void TextureAtlas::destroy()
{
    if (window != nullptr) {
        for (auto& entry : atlases) {
            window->getResourceManager().releaseTexture(entry.second->texture);
        }
    }
    atlases.clear();
    window = nullptr;
}

} // namespace Halix
