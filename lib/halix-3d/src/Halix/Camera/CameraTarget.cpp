/*
 * Camera that looks from a position toward a target point. The unit direction between them is
 * cached in forward and refreshed by updateForward whenever position or target changes, so
 * getViewMatrix only builds the matrix. The up hint is passed to lookAlong on each call and needs
 * no refresh. The projection setters write the CameraProjection directly.
 */
#include <Halix/Camera/CameraTarget.h>

#include "Halix/Camera/CameraMath.h"

#include <cmath>

namespace Halix {

CameraTarget::CameraTarget() = default;

// The bool argument is not used; the window supplies the aspect ratio in getProjectionMatrix.
void CameraTarget::create(IWindowOpengl* window, const UString& id, bool)
{
    this->window = window;
    this->id = id;
    created = true;
}

void CameraTarget::destroy()
{
    window = nullptr;
    created = false;
}

bool CameraTarget::isCreated() const { return created; }

void CameraTarget::set(const CameraParam& param, float time)
{
    position = param.position.getValueInterpolated(time);
    target = param.target.getValueInterpolated(time);
    desiredUp = param.desiredUp.getValueInterpolated(time);
    updateForward();
    projection.set(param, time);
}

Matrix4x4f CameraTarget::getViewMatrix() const { return CameraMath::lookAlong(position, forward, desiredUp); }

Matrix4x4f CameraTarget::getProjectionMatrix() const { return projection.getMatrix(window); }

Vector3f CameraTarget::getPosition() const { return position; }

UString CameraTarget::toString(const UString&) const
{
    return "{ id=" + id + ", position=" + CameraMath::toString(position) + ", target=" +
           CameraMath::toString(target) + ", up=" + CameraMath::toString(desiredUp) + ", projection=" +
           projection.toString() + " }";
}

void CameraTarget::reset(const Vector3f& position, const Vector3f& target, const Vector3f& up)
{
    this->position = position;
    this->target = target;
    desiredUp = up;
    updateForward();
}

void CameraTarget::setPosition(const Vector3f& position)
{
    this->position = position;
    updateForward();
}

void CameraTarget::setTarget(const Vector3f& target)
{
    this->target = target;
    updateForward();
}

void CameraTarget::setDesiredUp(const Vector3f& up) { desiredUp = up; }

Vector3f CameraTarget::getTarget() const { return target; }

UString CameraTarget::getId() const { return id; }

// Changes only the value; it shows while the projection is perspective.
void CameraTarget::setFovY(float degrees) { projection.fovY = degrees; }

// Takes effect only while the projection is orthographic; getMatrix draws zoom 0 as 1.
void CameraTarget::setOrthographicZoomLevel(float zoom) { projection.zoom = zoom; }

void CameraTarget::setOrthographicRotation(float degrees) { projection.rotation = degrees; }

void CameraTarget::setOrthographicBounds(float left, float right, float bottom, float top)
{
    projection.left = left;
    projection.right = right;
    projection.bottom = bottom;
    projection.top = top;
}

void CameraTarget::setProjectionPerspective(float fovDegrees, const Range<float>& nearFar)
{
    projection.type = ProjectionType::Perspective;
    projection.fovY = fovDegrees;
    projection.nearFar = nearFar;
}

// Zoom, rotation and bounds keep their earlier values.
void CameraTarget::setProjectionOrthographic(const Range<float>& nearFar)
{
    projection.type = ProjectionType::Orthographic;
    projection.nearFar = nearFar;
}

void CameraTarget::updateForward()
{
    const Vector3f direction = CameraMath::sub(target, position);
    const float length = CameraMath::length(direction);
    // With the target on the position, or a non-finite distance, forward keeps its previous value,
    // so the view stays valid while the two points meet.
    if (length > 1e-12f && std::isfinite(length)) {
        forward = CameraMath::scale(direction, 1.0f / length);
    }
}

} // namespace Halix
