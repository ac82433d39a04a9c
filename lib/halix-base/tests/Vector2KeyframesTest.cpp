/*
 * Checks Vector2fKeyframes: one interpolation factor drives both components, and toString prints a
 * track made from a single vector as just that vector, and a keyed track as an indented block with
 * each key's seconds, value and both control points, followed by the key count.
 */
#include "Halix/Math/Vector2Keyframes.h"

#include <gtest/gtest.h>

using namespace Halix;

namespace {

Vector2fKeyframes twoKeyTrack() {
    Vector2fKeyframes track;
    track.interpolationType = InterpolationType::Linear;
    track.add({0.0f, Vector2f(0.0f, 10.0f), Vector2f(1.0f, 2.0f), Vector2f(3.0f, 4.0f)});
    track.add({4.0f, Vector2f(8.0f, -10.0f), Vector2f(), Vector2f(0.5f, 0.0f)});
    return track;
}

} // namespace

TEST(Vector2KeyframesTest, BlendsBothComponentsWithOneFactor) {
    // One second into a linear 0 to 4 s span gives a factor of 0.25: x = 0 + 0.25 × 8 = 2 and y =
    // 10 + 0.25 × (−20) = 5.
    const Vector2f value = twoKeyTrack().getValueInterpolated(1.0);

    EXPECT_FLOAT_EQ(2.0f, value.x);
    EXPECT_FLOAT_EQ(5.0f, value.y);
}

TEST(Vector2KeyframesTest, ToStringWritesVectorValues) {
    // The argument "P" does not appear in the output of a track made from one vector.
    EXPECT_EQ(UString("(1.5, -2)"), Vector2fKeyframes(Vector2f(1.5f, -2.0f)).toString(UString("P")));
    EXPECT_EQ(UString("{\n"
                      "  easingType=\"Linear\", interpolationType=\"Linear\", looping=false,\n"
                      "  data=[\n"
                      "    { seconds=0, value=(0, 10), control1=(1, 2), control2=(3, 4) },\n"
                      "    { seconds=4, value=(8, -10), control1=(0, 0), control2=(0.5, 0) },\n"
                      "  ].length=2\n"
                      "}"),
              twoKeyTrack().toString(UString("")));
}
