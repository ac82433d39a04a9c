#pragma once

#include <Halix/Math/RefScale.h>
#include <Halix/Math/Vector2.h>
#include <Halix/Math/Vector3.h>
#include <Halix/Param/Sprite3dAnimationParam.h>
#include <Halix/Render/Halix3dExport.h>
#include <Halix/Window/FrameTimestamp.h>

#include <vector>

namespace Halix {

class ICamera;
class IWindowOpengl;
class Matrix4x4f;
class Texture;

// A textured quad in 3D space. Copyable: copies share the (borrowed) texture and the layer's quad;
// nothing is freed per copy, so a copy keeps drawing after another copy is destroyed.
//
// Size in world units from relSize and refScale: the viewport kinds measure against a 1 x 1 unit
// reference, the image kinds use 100 texture pixels per unit. Model = T(position) Ry(yaw)
// Rx(pitch) Rz(roll) S(w, h, 1) T(-relOffset) over a unit quad centred on 0, so relOffset
// (0, -0.5) stands the sprite on its position. Attached sprites draw after their parent, inside
// the parent's model. Blending is the caller's.
class HALIX_3D_API Sprite3d {
public:
    Vector3f position;
    Vector2f relSize{1.0f, 1.0f};
    float yaw = 0.0f;
    float pitch = 0.0f;
    float roll = 0.0f;
    float alpha = 1.0f;
    Vector2f relOffset;
    RefScale refScale = RefScale::ViewportSize_KeepAspectRatio_FitRect;
    std::vector<Sprite3d*> attached;

    void createFromTexture(Texture* texture);
    // Frame k of the current animation is cell firstFrame + k of its grid, k = floor(elapsed x
    // fps), looping or held on the last frame. No list, or an index beyond it, shows the whole
    // texture.
    void setAnimationsFromTexture(const std::vector<Sprite3dAnimationParam>& animations);
    void setCurrentAnimationIndex(int index);
    void setPosition(const Vector3f& value);
    void setRelSize(const Vector2f& value);
    void setYaw(float value);
    void setPitch(float value);
    void setRoll(float value);
    void setAlpha(float value);
    void setRelOffset(const Vector2f& value);
    void setRefScale(RefScale value);
    // Nothing without a texture. Render must be created (the layer's sprite program).
    void render(IWindowOpengl& window, const FrameTimestamp& time, const ICamera& camera);
    // Forgets the texture and the attachments (nothing is freed: the texture is borrowed).
    void destroy();
    UString toString(const UString& indent) const;

    // The sprite's own model matrix (without a parent) and its frame's uv rectangle (u, v, width,
    // height; v from the top) at `elapsedSeconds`.
    Matrix4x4f getModelMatrix() const;
    void getUvRect(double elapsedSeconds, float out[4]) const;

private:
    void renderWithParent(IWindowOpengl& window, const FrameTimestamp& time, const ICamera& camera,
                          const Matrix4x4f& parent, int depth);

    Texture* texture = nullptr;
    std::vector<Sprite3dAnimationParam> animations;
    int animationIndex = 0;
};

} // namespace Halix
