#include "Halix/Math/RgbaColorfKeyframes.h"

#include <gtest/gtest.h>

using namespace Halix;

namespace {

void expectColor(const RgbaColorf& expected, const RgbaColorf& actual) {
    EXPECT_FLOAT_EQ(expected.r, actual.r);
    EXPECT_FLOAT_EQ(expected.g, actual.g);
    EXPECT_FLOAT_EQ(expected.b, actual.b);
    EXPECT_FLOAT_EQ(expected.a, actual.a);
}

} // namespace

// Alpha blends like red, green and blue, so a fade from transparent to opaque passes through
// half alpha instead of jumping to the later key's alpha.
TEST(RgbaColorfKeyframesTest, AlphaBlendsLikeTheOtherChannels) {
    struct Case {
        const char* name;
        InterpolationType interpolation;
        double seconds;
        RgbaColorf expected;
    };
    // From (0, 0, 0, 0) at 0 s to (1, 1, 1, 1) at 10 s; the first key's control1 is
    // (1, 1, 1, 1).
    const Case cases[] = {
        {"LinearMidway", InterpolationType::Linear, 5.0, RgbaColorf(0.5f, 0.5f, 0.5f, 0.5f)},
        {"LinearAtFirstKey", InterpolationType::Linear, 0.0, RgbaColorf(0.0f, 0.0f, 0.0f, 0.0f)},
        {"LinearAtLastKey", InterpolationType::Linear, 10.0, RgbaColorf(1.0f, 1.0f, 1.0f, 1.0f)},
        {"BezierMidway", InterpolationType::QuadraticBezier, 5.0, RgbaColorf(0.75f, 0.75f, 0.75f, 0.75f)},
        {"BeforeTheFirstKey", InterpolationType::Linear, -1.0, RgbaColorf(0.0f, 0.0f, 0.0f, 0.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RgbaColorfKeyframes track;
        track.interpolationType = c.interpolation;
        track.add({0.0f, RgbaColorf(0.0f, 0.0f, 0.0f, 0.0f), RgbaColorf(1.0f, 1.0f, 1.0f, 1.0f), RgbaColorf()});
        track.add({10.0f, RgbaColorf(1.0f, 1.0f, 1.0f, 1.0f), RgbaColorf(), RgbaColorf()});

        expectColor(c.expected, track.getValueInterpolated(c.seconds));
    }
}

TEST(RgbaColorfKeyframesTest, KeyCountsBelowTwo) {
    RgbaColorfKeyframes empty;
    expectColor(RgbaColorf(0.0f, 0.0f, 0.0f, 0.0f), empty.getValueInterpolated(1.0));

    const RgbaColorfKeyframes single(RgbaColorf(0.2f, 0.4f, 0.6f, 0.8f));
    expectColor(RgbaColorf(0.2f, 0.4f, 0.6f, 0.8f), single.getValueInterpolated(-3.0));
}
