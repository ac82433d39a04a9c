#pragma once

// Test helper: a row-major Matrix4x4f applied to points, with the perspective divide.

#include <Halix/Math/Matrix4x4f.h>
#include <Halix/Math/Vector3.h>
#include <Halix/Math/Vector4.h>

namespace HalixTest {

inline Halix::Vector4<float> transform(const Halix::Matrix4x4f& m, const Halix::Vector3f& p)
{
    float out[4];
    for (int r = 0; r < 4; ++r) {
        out[r] = m(r, 0) * p.x + m(r, 1) * p.y + m(r, 2) * p.z + m(r, 3);
    }
    return Halix::Vector4<float>(out[0], out[1], out[2], out[3]);
}

// Normalised device coordinates of a point through projection x view.
inline Halix::Vector3f toNdc(const Halix::Matrix4x4f& projectionView, const Halix::Vector3f& p)
{
    const Halix::Vector4<float> c = transform(projectionView, p);
    return Halix::Vector3f(c.x / c.w, c.y / c.w, c.z / c.w);
}

} // namespace HalixTest
