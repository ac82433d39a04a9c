/*
 * Free-look camera built from a stored position, a yaw and pitch in degrees, and a world up, with
 * a CameraProjection for the lens. set reads these from a CameraParam at a given time and turns
 * the target into yaw and pitch. The movement and mouse methods then change them directly.
 * getFront turns yaw and pitch into the unit look direction that both getViewMatrix and
 * movePosition use.
 */
#include <Halix/Camera/CameraFps.h>

#include "Halix/Camera/CameraMath.h"

#include <Halix/Math/Degree.h>

#include <algorithm>
#include <cmath>

namespace Halix {

CameraFps::CameraFps() = default;

// The bool argument is not used; the window is kept only for its aspect ratio in
// getProjectionMatrix.
void CameraFps::create(IWindowOpengl* window, const UString& id, bool)
{
    this->window = window;
    this->id = id;
    created = true;
}

// Position, angles and projection are kept, so a camera created again resumes where it was.
void CameraFps::destroy()
{
    window = nullptr;
    created = false;
}

bool CameraFps::isCreated() const { return created; }

void CameraFps::set(const CameraParam& param, float time)
{
    position = param.position.getValueInterpolated(time);
    worldUp = param.desiredUp.getValueInterpolated(time);
    const Vector3f direction = CameraMath::sub(param.target.getValueInterpolated(time), position);
    const float length = CameraMath::length(direction);
    // A target on the camera's position, or a non-finite distance, leaves yaw and pitch as they
    // were. Example: position (0, 0, 10) and target 0 give direction (0, 0, -10), so pitch is 0
    // and yaw is atan2(-10, 0) = -90; getFront turns these back into (0, 0, -1).
    if (length > 1e-12f && std::isfinite(length)) {
        const float radiansToDegrees = 57.29577951f;
        pitch = std::asin(std::clamp(direction.y / length, -1.0f, 1.0f)) * radiansToDegrees;
        yaw = std::atan2(direction.z, direction.x) * radiansToDegrees;
    }
    projection.set(param, time);
}

Matrix4x4f CameraFps::getViewMatrix() const { return CameraMath::lookAlong(position, getFront(), worldUp); }

Matrix4x4f CameraFps::getProjectionMatrix() const { return projection.getMatrix(window); }

Vector3f CameraFps::getPosition() const { return position; }

UString CameraFps::toString(const UString&) const
{
    UString text = "{ id=" + id + ", position=" + CameraMath::toString(position) + ", yaw=";
    text.append2(yaw);
    text.append(", pitch=");
    text.append2(pitch);
    text.append(", projection=" + projection.toString() + " }");
    return text;
}

void CameraFps::reset(const Vector3f& position, const Vector3f& up, float yawDegrees, float pitchDegrees)
{
    this->position = position;
    worldUp = up;
    yaw = yawDegrees;
    pitch = pitchDegrees;
}

void CameraFps::setPosition(const Vector3f& position) { this->position = position; }

void CameraFps::setOrientation(float yawDegrees, float pitchDegrees, bool constrainPitch)
{
    yaw = yawDegrees;
    // Clamping to +-89 keeps front off a vertical worldUp, where the right vector of movePosition
    // would vanish.
    pitch = constrainPitch ? std::clamp(pitchDegrees, -89.0f, 89.0f) : pitchDegrees;
}

Vector3f CameraFps::getOrientation() const { return Vector3f(yaw, pitch, 0.0f); }

Vector3f CameraFps::getFront() const
{
    const float y = Degree(yaw).toRadians();
    const float p = Degree(pitch).toRadians();
    return CameraMath::normalize(
        Vector3f(std::cos(y) * std::cos(p), std::sin(p), std::sin(y) * std::cos(p)));
}

void CameraFps::movePosition(const Vector3f& direction, float dt)
{
    const Vector3f front = getFront();
    // Example: front (0, 0, -1) and up +y give right = (1, 0, 0).
    const Vector3f right = CameraMath::normalize(CameraMath::cross(front, worldUp));
    // Each component of direction moves along one axis (x right, y world up, z front), and the sum
    // is scaled by dt.
    Vector3f step = CameraMath::scale(right, direction.x);
    step = CameraMath::add(step, CameraMath::scale(worldUp, direction.y));
    step = CameraMath::add(step, CameraMath::scale(front, direction.z));
    position = CameraMath::add(position, CameraMath::scale(step, dt));
}

void CameraFps::processMouseMovement(float dx, float dy, bool constrainPitch)
{
    // Each unit of mouse movement is 0.1 degree: dx 10 turns yaw by 1 degree.
    setOrientation(yaw + 0.1f * dx, pitch + 0.1f * dy, constrainPitch);
}

// Scrolling by 5 narrows a 60 degree field to 55; the result stays within 1..120 degrees.
void CameraFps::processMouseScroll(float amount) { projection.fovY = std::clamp(projection.fovY - amount, 1.0f, 120.0f); }

void CameraFps::setProjectionPerspective(float fovDegrees, const Range<float>& nearFar)
{
    projection.type = ProjectionType::Perspective;
    projection.fovY = fovDegrees;
    projection.nearFar = nearFar;
}

void CameraFps::setProjectionOrthographic(const Range<float>& nearFar)
{
    projection.type = ProjectionType::Orthographic;
    projection.nearFar = nearFar;
}

} // namespace Halix
