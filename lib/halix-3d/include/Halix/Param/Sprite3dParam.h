#pragma once

#include <Halix/Gpu/TextureParametersParam.h>
#include <Halix/Math/FloatKeyframes.h>
#include <Halix/Math/IntKeyframes.h>
#include <Halix/Math/RefScale.h>
#include <Halix/Math/Vector2.h>
#include <Halix/Math/Vector2Keyframes.h>
#include <Halix/Math/Vector3Keyframes.h>
#include <Halix/Param/Sprite3dAnimationParam.h>
#include <Halix/Render/BlendMode.h>
#include <Halix/Render/Halix3dExport.h>
#include <Halix/System/JsonPath.h>

#include <vector>

namespace Halix {

// One element of a "sprites3d" array. A plain copyable record.
class HALIX_3D_API Sprite3dParam {
public:
    TextureParametersParam texture;
    BlendMode blend = BlendMode::Transcluent;
    FloatKeyframes alpha{1.0f};
    Vector3fKeyframes position{Vector3f(0.0f, 0.0f, 0.0f)};
    Vector2fKeyframes relSize{Vector2f(1.0f, 1.0f)};
    RefScale refScale = RefScale::ViewportSize_KeepAspectRatio_FitRect;
    FloatKeyframes yaw{0.0f};
    FloatKeyframes pitch{0.0f};
    FloatKeyframes roll{0.0f};
    // In sprite sizes; (0, -0.5) stands the sprite on its position.
    Vector2f relOffset{0.0f, 0.0f};
    IntKeyframes animationIndex{0};
    std::vector<Sprite3dAnimationParam> animations;

    // Every element of the array `name` ("texture" with "source" required in each; the other keys
    // optional). An absent array gives an empty list, or the JSON layer's required error.
    static std::vector<Sprite3dParam> parseAttributeAsArray(const JsonPath& params, const UString& name,
                                                            bool required);
    UString toString(const UString& indent) const;
};

} // namespace Halix
