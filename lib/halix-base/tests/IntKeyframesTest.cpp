/*
 * Checks how an integer keyframe track blends and how it rejects keys. Values between keys are
 * blended as floats and truncated toward zero. Two keys at one time give 0. When add refuses a
 * key, its exception names the int track type and the add function.
 */
#include "Halix/Math/IntKeyframes.h"

#include "support/CaughtException.h"

#include <gtest/gtest.h>

#include <climits>

using namespace Halix;

namespace {

// Builds a two-key linear track at 0 s and 1 s, so the blend factor equals the seconds passed in;
// the last two fields of each key stay 0.
IntKeyframes linearTrack(int from, int to) {
    IntKeyframes track;
    track.interpolationType = InterpolationType::Linear;
    track.add({0.0f, from, 0, 0});
    track.add({1.0f, to, 0, 0});
    return track;
}

} // namespace

TEST(IntKeyframesTest, BlendsInFloatAndTruncatesTowardZero) {
    struct Case {
        const char* name;
        IntKeyframes track;
        double seconds;
        int expected;
    };
    // With control1 set to 20 on the first key, the quadratic blend at t = 0.5 is 0.25*0 + 0.5*20
    // + 0.25*10 = 12.5, which truncates to 12.
    IntKeyframes bezier = linearTrack(0, 10);
    bezier.interpolationType = InterpolationType::QuadraticBezier;
    bezier.data[0].control1 = 20;
    // At 0.55 the blends are 5.5 and -5.5; truncation toward zero gives 5 and -5, where flooring
    // would give -6.
    const Case cases[] = {
        {"PositiveHalfUp", linearTrack(0, 10), 0.55, 5},
        {"NegativeHalfDown", linearTrack(0, -10), 0.55, -5},
        {"BezierThroughControl", bezier, 0.5, 12}, // 12.5
        {"KeyValueItself", linearTrack(3, 10), 0.0, 3},
        // Keys at the limits round to 2^31 in float; the result stays in the int range.
        {"UpperLimit", linearTrack(INT_MAX, INT_MAX), 0.5, INT_MAX},
        {"LowerLimit", linearTrack(INT_MIN, INT_MIN), 0.5, INT_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, c.track.getValueInterpolated(c.seconds));
    }
}

// Keys written straight into `data` at one time make the blend factor 0 / 0.
TEST(IntKeyframesTest, TwoKeysAtOneTimeGiveZeroNotAnUndefinedConversion) {
    IntKeyframes track;
    track.interpolationType = InterpolationType::Linear;
    track.data = {{0.0f, 5, 0, 0}, {0.0f, 7, 0, 0}, {1.0f, 9, 0, 0}};

    // The expected value is neither key's value but 0.
    EXPECT_EQ(0, track.getValueInterpolated(0.0));
}

TEST(IntKeyframesTest, AddReportsTheIntTrackWord) {
    // A track built with the argument 4 does not accept a key at 0 seconds as its next key; the
    // test expects index 0 in the message.
    IntKeyframes track(4);

    const IllegalParametersException e =
        HalixTest::caughtException<IllegalParametersException>([&] { track.add({0.0f, 1, 0, 0}); });

    EXPECT_EQ("IntKeyframe seconds at index 0 was not bigger than previous value!", e.getMessage());
    // The function text is the fully qualified signature, so renaming add or changing its
    // parameter breaks this check.
    EXPECT_EQ("void Halix::IntKeyframes::add(const Halix::IntKeyframeElement&)", e.getFunction());
}
