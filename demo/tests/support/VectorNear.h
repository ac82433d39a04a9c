#pragma once

// Test support: comparing vectors of the effects' cameras, lights and sprites with a tolerance.

#include <Halix/Math/Vector3.h>

#include <gtest/gtest.h>

#include <cmath>

namespace Halix {

inline ::testing::AssertionResult vectorNear(const Vector3f& actual, const Vector3f& expected,
                                             float tolerance = 1e-3f)
{
    if (std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance &&
        std::fabs(actual.z - expected.z) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") vs ("
                                         << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

} // namespace Halix
