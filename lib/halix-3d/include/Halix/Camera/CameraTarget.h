#pragma once

#include <Halix/Camera/CameraProjection.h>
#include <Halix/Camera/ICamera.h>
#include <Halix/Math/Range.h>

namespace Halix {

// A camera at a position looking at a target. View rows (right, up, forward) with forward =
// normalize(target - position): view space looks along +z. A degenerate up (parallel to the view
// direction) uses another axis, and position = target keeps the previous direction, so the
// matrices never hold NaN. Defaults: at (0, 0, 10) looking at the origin, up +y, perspective 60
// degrees with near 0.1 and far 1000; orthographic box (-1, 1, -1, 1), zoom 1, no rotation.
class HALIX_3D_API CameraTarget : public ICamera {
public:
    CameraTarget();

    void create(IWindowOpengl* window, const UString& id, bool flag) override;
    void destroy() override;
    bool isCreated() const override;
    // Position, target and up at `time`; the projection as the description says (type 2
    // perspective with fovY and near/far; 1 orthographic with near/far, zoom, rotation, bounds and
    // stretch; 0 unchanged).
    void set(const CameraParam& param, float time) override;
    Matrix4x4f getViewMatrix() const override;
    // Uses the window's aspect ratio at the time of the call.
    Matrix4x4f getProjectionMatrix() const override;
    Vector3f getPosition() const override;
    UString toString(const UString& indent) const override;

    void reset(const Vector3f& position, const Vector3f& target, const Vector3f& up);
    void setPosition(const Vector3f& position);
    void setTarget(const Vector3f& target);
    void setDesiredUp(const Vector3f& up);
    Vector3f getTarget() const;
    UString getId() const;

    void setFovY(float degrees);
    // 2 shows everything twice as large.
    void setOrthographicZoomLevel(float zoom);
    // Degrees; the picture turns counter-clockwise.
    void setOrthographicRotation(float degrees);
    // The box at zoom 1 in 2D-plane units; x is multiplied by the aspect unless stretched.
    void setOrthographicBounds(float left, float right, float bottom, float top);
    void setProjectionPerspective(float fovDegrees, const Range<float>& nearFar);
    void setProjectionOrthographic(const Range<float>& nearFar);

private:
    void updateForward();

    IWindowOpengl* window = nullptr;
    UString id;
    bool created = false;
    Vector3f position{0.0f, 0.0f, 10.0f};
    Vector3f target;
    Vector3f desiredUp{0.0f, 1.0f, 0.0f};
    // Unit view direction; kept when position and target meet.
    Vector3f forward{0.0f, 0.0f, -1.0f};
    CameraProjection projection;
};

} // namespace Halix
