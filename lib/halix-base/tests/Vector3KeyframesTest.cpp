/*
 * Checks that Vector3fKeyframes blends x, y and z with one factor under both linear and quadratic
 * Bezier interpolation, and that a track with no keys yields the zero vector.
 */
#include "Halix/Math/Vector3Keyframes.h"

#include <gtest/gtest.h>

using namespace Halix;

TEST(Vector3KeyframesTest, BlendsEveryComponentWithOneFactor) {
    struct Case {
        const char* name;
        InterpolationType interpolation;
        Vector3f expected;
    };
    // From (0, 0, 0) to (10, 20, 30) over 10 s; the first key's control1 is (10, 20, 30) too.
    const Case cases[] = {
        {"Linear", InterpolationType::Linear, Vector3f(5.0f, 10.0f, 15.0f)},
        {"QuadraticBezier", InterpolationType::QuadraticBezier, Vector3f(7.5f, 15.0f, 22.5f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vector3fKeyframes track;
        track.interpolationType = c.interpolation;
        track.add({0.0f, Vector3f(), Vector3f(10.0f, 20.0f, 30.0f), Vector3f()});
        track.add({10.0f, Vector3f(10.0f, 20.0f, 30.0f), Vector3f(), Vector3f()});

        // At 5 s of 10 the factor is 0.5. Linear gives half of (10, 20, 30). The quadratic Bezier
        // with the first key's control1 as middle point gives 2·0.5·0.5·P1 + 0.25·P2 = 0.75 × (10,
        // 20, 30) = (7.5, 15, 22.5).
        const Vector3f value = track.getValueInterpolated(5.0);

        EXPECT_FLOAT_EQ(c.expected.x, value.x);
        EXPECT_FLOAT_EQ(c.expected.y, value.y);
        EXPECT_FLOAT_EQ(c.expected.z, value.z);
    }
}

TEST(Vector3KeyframesTest, NoKeysGiveTheZeroVector) {
    Vector3fKeyframes track;

    // The interpolation type is left at its default; with no keys the result is the zero vector.
    const Vector3f value = track.getValueInterpolated(1.0);

    EXPECT_EQ(0.0f, value.x);
    EXPECT_EQ(0.0f, value.y);
    EXPECT_EQ(0.0f, value.z);
}
