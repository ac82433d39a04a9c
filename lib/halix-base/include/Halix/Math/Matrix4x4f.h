#pragma once

#include "Halix/Image/AspectRatio.h"
#include "Halix/Math/Degree.h"
#include "Halix/Math/Vector3.h"
#include "Halix/System/Exceptions.h"

#include <cmath>
#include <limits>

namespace Halix {

// A 4x4 float matrix stored row by row: the entry in row r and column c is m[4r + c]. Points are
// column vectors (p' = M p), so the translation of an affine matrix sits in m[3], m[7] and m[11],
// and A * B applies B first. Shader uploads therefore transpose it. View space looks along +z;
// perspectiveProjection follows that convention.
class Matrix4x4f {
public:
    float m[16];

    // All zero.
    Matrix4x4f() : m{} {}

    // Shared constant matrices, built on first use.
    static const Matrix4x4f& Identity() {
        static const Matrix4x4f identity = [] {
            Matrix4x4f matrix;
            matrix.m[0] = matrix.m[5] = matrix.m[10] = matrix.m[15] = 1.0f;
            return matrix;
        }();
        return identity;
    }

    static const Matrix4x4f& Zero() {
        static const Matrix4x4f zero;
        return zero;
    }

    float& operator()(int row, int column) { return m[row * 4 + column]; }
    float operator()(int row, int column) const { return m[row * 4 + column]; }

    Matrix4x4f operator*(const Matrix4x4f& right) const {
        Matrix4x4f product;
        for (int row = 0; row < 4; ++row) {
            for (int column = 0; column < 4; ++column) {
                float sum = 0.0f;
                for (int k = 0; k < 4; ++k) {
                    sum += m[row * 4 + k] * right.m[k * 4 + column];
                }
                product.m[row * 4 + column] = sum;
            }
        }
        return product;
    }

    Matrix4x4f& operator*=(const Matrix4x4f& right) { return *this = *this * right; }

    // Multiplies on the right by a uniform scale: the first three columns times `factor`.
    Matrix4x4f& scale(float factor) {
        for (int row = 0; row < 4; ++row) {
            for (int column = 0; column < 3; ++column) {
                m[row * 4 + column] *= factor;
            }
        }
        return *this;
    }

    // Multiplies on the right by a translation: the first three columns, weighted by the
    // offset's components, are added to the fourth.
    Matrix4x4f& translate(const Vector3<float>& offset) {
        for (int row = 0; row < 4; ++row) {
            float* r = &m[row * 4];
            r[3] += r[0] * offset.x + r[1] * offset.y + r[2] * offset.z;
        }
        return *this;
    }

    // Multiplies on the right by the right-handed rotation of `radians` about `unitAxis`, which
    // must already have length 1.
    Matrix4x4f& rotate(float radians, const Vector3<float>& unitAxis) {
        const float c = std::cos(radians);
        const float s = std::sin(radians);
        const float k = 1.0f - c;
        const float x = unitAxis.x;
        const float y = unitAxis.y;
        const float z = unitAxis.z;
        Matrix4x4f rotation;
        rotation.m[0] = c + x * x * k;
        rotation.m[1] = x * y * k - z * s;
        rotation.m[2] = x * z * k + y * s;
        rotation.m[4] = x * y * k + z * s;
        rotation.m[5] = c + y * y * k;
        rotation.m[6] = y * z * k - x * s;
        rotation.m[8] = x * z * k - y * s;
        rotation.m[9] = y * z * k + x * s;
        rotation.m[10] = c + z * z * k;
        rotation.m[15] = 1.0f;
        return *this *= rotation;
    }

    // Perspective projection for a view space looking along +z: with f = 1 / tan(fov / 2),
    // (0,0) = f / aspect, (1,1) = f, (2,2) = (far + near) / (far - near),
    // (2,3) = -2 far near / (far - near), (3,2) = 1, the rest 0; so z = near maps to -1 and
    // z = far to +1. An aspect value of (about) zero fails the assertion.
    static Matrix4x4f perspectiveProjection(const AspectRatio& aspectRatio, Degree fieldOfView, float near,
                                            float far) {
        HALIX_ASSERT("halix-base", std::fabs(aspectRatio.value) > std::numeric_limits<float>::epsilon());
        const float f = 1.0f / std::tan(fieldOfView.toRadians() / 2.0f);
        Matrix4x4f projection;
        projection.m[0] = f / aspectRatio.value;
        projection.m[5] = f;
        projection.m[10] = (far + near) / (far - near);
        projection.m[11] = -2.0f * far * near / (far - near);
        projection.m[14] = 1.0f;
        return projection;
    }
};

} // namespace Halix
