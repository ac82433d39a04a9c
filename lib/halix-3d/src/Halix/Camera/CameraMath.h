#pragma once

// Internal to libhalix-3d: the vector maths and the projection state the cameras share.

#include <Halix/Math/Matrix4x4f.h>
#include <Halix/Math/Range.h>
#include <Halix/Math/Vector3.h>
#include <Halix/System/UString.h>

namespace Halix {

namespace CameraMath {

Vector3f add(const Vector3f& a, const Vector3f& b);
Vector3f sub(const Vector3f& a, const Vector3f& b);
Vector3f scale(const Vector3f& v, float s);
Vector3f cross(const Vector3f& a, const Vector3f& b);
float dot(const Vector3f& a, const Vector3f& b);
float length(const Vector3f& v);
// The zero vector (or a non-finite one) stays as it is.
Vector3f normalize(const Vector3f& v);
UString toString(const Vector3f& v);

// The view matrix looking from `eye` along `forward` (unit length) with rows (right, up, forward):
// right = normalize(forward x up), up' = right x forward. An up parallel to forward is replaced by
// the world axis least aligned with forward, so the basis is always valid.
Matrix4x4f lookAlong(const Vector3f& eye, const Vector3f& forward, const Vector3f& up);

} // namespace CameraMath
} // namespace Halix
