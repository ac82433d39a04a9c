#pragma once

#include <Halix/Math/Vector2.h>
#include <Halix/Render/Halix3dExport.h>
#include <Halix/System/JsonPath.h>

namespace Halix {

// One animation of a sprite: frames are cells of a `grid` (columns, rows) laid over the texture,
// row by row from the top-left; frame k of the animation is cell firstFrame + k.
class HALIX_3D_API Sprite3dAnimationParam {
public:
    UString name;
    Vector2i grid{1, 1};
    int firstFrame = 0;
    int frameCount = 1;
    float fps = 10.0f;
    bool loop = true;

    // Reads {"name", "grid": [cols, rows], "firstFrame", "frameCount", "fps", "loop"}; absent
    // members keep the defaults. A grid side outside 1..4096, frames outside the grid or an fps
    // below 0 -> IllegalFormatException naming the member's path.
    static Sprite3dAnimationParam parseObject(const JsonPath& animation);
    UString toString(const UString& indent) const;
};

} // namespace Halix
