#pragma once

// Internal to libhalix-3d (its own tests reach the functions marked HALIX_3D_API): the JSON side
// of TextureAtlas.
//
// {"image": "icon-av-white.png", "areas": {"name": {"x", "y", "width", "height"}, ...}}, pixels,
// origin top-left; "image" is relative to the JSON file's folder (default: the JSON name with
// ".png").

#include <Halix/Math/Rect.h>
#include <Halix/Math/Vector2.h>
#include <Halix/Render/Halix3dExport.h>
#include <Halix/System/UString.h>

#include <map>
#include <string>

namespace Halix::atlasfile {

struct AtlasFile {
    // Path of the image: the JSON file's folder + "image".
    UString imagePath;
    std::map<std::string, Rect<int>> areas;
};

// Missing file -> FileNotFoundException; not JSON, a missing or malformed "areas", an "image"
// that leaves the JSON file's folder, or an area whose x, y, width or height is not an integer,
// negative (sizes: not above 0) or beyond 65536 -> IllegalFormatException naming the file.
HALIX_3D_API AtlasFile parse(const UString& path);

// Every area lies inside an image of `size`, else IllegalFormatException naming the file and area.
HALIX_3D_API void checkAreasInside(const AtlasFile& atlas, const Vector2i& size, const UString& path);

} // namespace Halix::atlasfile
