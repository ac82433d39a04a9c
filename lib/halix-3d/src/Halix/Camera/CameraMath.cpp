/*
 * Small Vector3f helpers shared by the cameras, plus lookAlong, which builds a view matrix from an
 * eye position and an orthonormal basis derived from a forward direction and an up hint.
 */
#include "Halix/Camera/CameraMath.h"

#include <Halix/Window/IWindowOpengl.h>

#include <cmath>

namespace Halix {
namespace CameraMath {

Vector3f add(const Vector3f& a, const Vector3f& b) { return Vector3f(a.x + b.x, a.y + b.y, a.z + b.z); }
Vector3f sub(const Vector3f& a, const Vector3f& b) { return Vector3f(a.x - b.x, a.y - b.y, a.z - b.z); }
Vector3f scale(const Vector3f& v, float s) { return Vector3f(v.x * s, v.y * s, v.z * s); }

Vector3f cross(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

float dot(const Vector3f& a, const Vector3f& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float length(const Vector3f& v) { return std::sqrt(dot(v, v)); }

Vector3f normalize(const Vector3f& v)
{
    const float l = length(v);
    return l > 0.0f && std::isfinite(l) ? scale(v, 1.0f / l) : v;
}

UString toString(const Vector3f& v)
{
    UString text("(");
    text.append2(v.x);
    text.append(", ");
    text.append2(v.y);
    text.append(", ");
    text.append2(v.z);
    text.append(")");
    return text;
}

Matrix4x4f lookAlong(const Vector3f& eye, const Vector3f& forward, const Vector3f& up)
{
    Vector3f right = cross(forward, up);
    // The negated test also catches a NaN length. The fallback axis is the one with the smallest
    // absolute component of forward: forward (0, 1, 0) picks z, so right = (0, 1, 0) x (0, 0, 1) =
    // (1, 0, 0).
    if (!(length(right) > 1e-6f)) {
        const float ax = std::fabs(forward.x);
        const float ay = std::fabs(forward.y);
        const float az = std::fabs(forward.z);
        const Vector3f axis = ay <= ax && ay <= az ? Vector3f(0, 1, 0) : (az <= ax ? Vector3f(0, 0, 1) : Vector3f(1, 0, 0));
        right = cross(forward, axis);
    }
    right = normalize(right);
    const Vector3f trueUp = cross(right, forward);
    Matrix4x4f view = Matrix4x4f::Identity();
    const Vector3f rows[3] = {right, trueUp, forward};
    for (int r = 0; r < 3; ++r) {
        view(r, 0) = rows[r].x;
        view(r, 1) = rows[r].y;
        view(r, 2) = rows[r].z;
        // Each row's fourth column is minus the eye's projection on that axis, so the eye maps to
        // the origin.
        view(r, 3) = -dot(rows[r], eye);
    }
    return view;
}

} // namespace CameraMath
} // namespace Halix
