#pragma once

#include <Halix/Math/Rect.h>
#include <Halix/Render/Halix3dExport.h>
#include <Halix/System/UString.h>

#include <map>
#include <memory>
#include <string>

namespace Halix {

class IWindowOpengl;
class Texture;

// A texture and a rectangle of it in pixels (x, y from the top-left, width, height).
struct TextureArea {
    Texture* texture = nullptr;
    Rect<int> area;
};

// Named areas of atlas images, several atlases at once, each addressed by its JSON file name
// without ".json" ({"image": "...", "areas": {"name": {"x", "y", "width", "height"}}}).
class HALIX_3D_API TextureAtlas {
public:
    TextureAtlas();
    ~TextureAtlas();
    TextureAtlas(const TextureAtlas&) = delete;
    TextureAtlas& operator=(const TextureAtlas&) = delete;

    // Missing JSON -> FileNotFoundException; malformed JSON, an area outside the image ->
    // IllegalFormatException. The image loads through the window's resource manager (a missing
    // image gives the fallback texture with an ERROR line, areas then unchecked). Loading an atlas
    // name again replaces it.
    void loadTextureCssJson(IWindowOpengl& window, const UString& path);
    // Unknown atlas or area -> ObjectNotFoundException "Cannot find texture atlas area" with
    // "atlas/area" as resources.
    TextureArea getTextureArea(const UString& atlasName, const UString& areaName) const;
    // Releases every atlas texture.
    void destroy();

private:
    struct Atlas;
    IWindowOpengl* window = nullptr;
    std::map<std::string, std::unique_ptr<Atlas>> atlases;
};

} // namespace Halix
