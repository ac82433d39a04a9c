#pragma once

#include <Halix/Camera/CameraProjection.h>
#include <Halix/Camera/ICamera.h>
#include <Halix/Math/Range.h>

namespace Halix {

// A first-person camera turned by yaw and pitch (degrees). front = (cos yaw cos pitch, sin pitch,
// sin yaw cos pitch), so yaw -90 looks along -z; right = normalize(front x world up). Defaults: at
// the origin, world up +y, yaw -90, pitch 0, perspective 60 degrees (near 0.1, far 1000).
class HALIX_3D_API CameraFps : public ICamera {
public:
    CameraFps();

    void create(IWindowOpengl* window, const UString& id, bool flag) override;
    void destroy() override;
    bool isCreated() const override;
    // Position at `time`; yaw and pitch aim at the target at `time`; projection as CameraTarget.
    void set(const CameraParam& param, float time) override;
    Matrix4x4f getViewMatrix() const override;
    Matrix4x4f getProjectionMatrix() const override;
    Vector3f getPosition() const override;
    UString toString(const UString& indent) const override;

    void reset(const Vector3f& position, const Vector3f& up, float yawDegrees, float pitchDegrees);
    void setPosition(const Vector3f& position);
    // With constrainPitch the pitch stays in [-89, 89].
    void setOrientation(float yawDegrees, float pitchDegrees, bool constrainPitch);
    // (yaw, pitch, 0) in degrees.
    Vector3f getOrientation() const;
    Vector3f getFront() const;
    // position += (right * d.x + worldUp * d.y + front * d.z) * dt: camera-local, +z forward.
    void movePosition(const Vector3f& direction, float dt);
    // yaw += 0.1 dx, pitch += 0.1 dy degrees.
    void processMouseMovement(float dx, float dy, bool constrainPitch);
    // fov -= amount, kept in [1, 120].
    void processMouseScroll(float amount);
    void setProjectionPerspective(float fovDegrees, const Range<float>& nearFar);
    void setProjectionOrthographic(const Range<float>& nearFar);

private:
    IWindowOpengl* window = nullptr;
    UString id;
    bool created = false;
    Vector3f position;
    Vector3f worldUp{0.0f, 1.0f, 0.0f};
    float yaw = -90.0f;
    float pitch = 0.0f;
    CameraProjection projection;
};

} // namespace Halix
