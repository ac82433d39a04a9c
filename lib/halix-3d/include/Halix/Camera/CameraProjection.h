#pragma once

#include <Halix/Camera/CameraParam.h>
#include <Halix/Math/Matrix4x4f.h>
#include <Halix/Math/Range.h>
#include <Halix/Render/Halix3dExport.h>
#include <Halix/System/UString.h>

namespace Halix {

class IWindowOpengl;

// What a camera projects with. Perspective: fovY degrees, aspect of the window at the time of the
// call (1 without a window). Orthographic: the box (left, right, bottom, top) with x times that
// aspect unless stretched, divided by the zoom, turned counter-clockwise by the rotation; view z
// in [near, far] maps to [-1, 1].
struct HALIX_3D_API CameraProjection {
    ProjectionType type = ProjectionType::Perspective;
    float fovY = 60.0f;
    Range<float> nearFar{0.1f, 1000.0f};
    float zoom = 1.0f;
    float rotation = 0.0f;
    float left = -1.0f;
    float right = 1.0f;
    float bottom = -1.0f;
    float top = 1.0f;
    bool stretch = false;

    Matrix4x4f getMatrix(const IWindowOpengl* window) const;
    // Applies the projection part of a description sampled at `time` (Unset keeps everything).
    void set(const CameraParam& param, float time);
    UString toString() const;
};

} // namespace Halix
