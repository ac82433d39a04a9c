/*
 * Checks how a FloatKeyframes track samples its value, builds, validates added keys and prints
 * itself. A table of sampling cases drives one parameterized test: each case sets easing,
 * interpolation, looping and keys on a fresh track, then compares the sampled value at one time.
 * Separate tests cover the one-value constructor, the time-order rule of add with the exception it
 * raises, and the text layout of toString for one, several and no keys.
 */
#include "Halix/Math/FloatKeyframes.h"

#include "support/CaughtException.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace Halix;

namespace {

// One sampling scenario; name doubles as the generated test name and as the printed label, so each
// must be unique and made of letters and digits only.
struct SamplingCase {
    const char* name;
    EasingType easing;
    InterpolationType interpolation;
    bool looping;
    std::vector<FloatKeyframeElement> keys;
    double seconds;
    float expected;
};

// Keys (0 s, 0) and (10 s, 100); the first key's control1 is 100 for the Bezier cases.
const std::vector<FloatKeyframeElement> ramp = {{0.0f, 0.0f, 100.0f, 0.0f}, {10.0f, 100.0f, 0.0f, 0.0f}};

// Worked values: on the ramp at 5 s the linear fraction is 0.5, EaseIn squares it to 0.25 (value
// 25), and the quadratic Bezier with control 100 gives 0.25*0 + 0.5*100 + 0.25*100 = 75; at 2.5 s
// it gives 0.5625*0 + 0.375*100 + 0.0625*100 = 43.75. Looping at 15 s wraps to 5 s (50), while
// exactly 10 s stays at the last key (100) and 20 s wraps to 0.
const SamplingCase samplingCases[] = {
    {"LinearMidway", EasingType::Linear, InterpolationType::Linear, false, ramp, 5.0, 50.0f},
    {"PastTheEndClampsToLastKey", EasingType::Linear, InterpolationType::Linear, false, ramp, 12.0, 100.0f},
    {"NegativeTimeGivesFirstKey", EasingType::Linear, InterpolationType::Linear, false, ramp, -1.0, 0.0f},
    {"NanTimeGivesFirstKey", EasingType::Linear, InterpolationType::Linear, false, ramp,
     std::numeric_limits<double>::quiet_NaN(), 0.0f},
    {"LoopingWrapsPastTheEnd", EasingType::Linear, InterpolationType::Linear, true, ramp, 15.0, 50.0f},
    {"LoopingKeepsExactEnd", EasingType::Linear, InterpolationType::Linear, true, ramp, 10.0, 100.0f},
    {"LoopingTwiceTheLengthIsStart", EasingType::Linear, InterpolationType::Linear, true, ramp, 20.0, 0.0f},
    {"LoopingSecondRound", EasingType::Linear, InterpolationType::Linear, true, ramp, 25.0, 50.0f},
    {"EaseIn", EasingType::EaseIn, InterpolationType::Linear, false, ramp, 5.0, 25.0f},
    {"EaseOut", EasingType::EaseOut, InterpolationType::Linear, false, ramp, 5.0, 75.0f},
    {"EaseInOutIsNotSmoothstep", EasingType::EaseInOut, InterpolationType::Linear, false, ramp, 5.0, 37.5f},
    {"QuadraticIn", EasingType::QuadraticIn, InterpolationType::Linear, false, ramp, 5.0, 25.0f},
    {"QuadraticOut", EasingType::QuadraticOut, InterpolationType::Linear, false, ramp, 5.0, 75.0f},
    {"QuadraticInOut", EasingType::QuadraticInOut, InterpolationType::Linear, false, ramp, 5.0, 37.5f},
    {"UndefinedEasingIsLinear", EasingType::Undefined, InterpolationType::Linear, false, ramp, 5.0, 50.0f},
    {"UnknownEasingIsLinear", static_cast<EasingType>(99), InterpolationType::Linear, false, ramp, 5.0, 50.0f},
    // A negative time squared lands past the end: no pair holds it.
    {"EaseInOfNegativeTimeGivesFirstKey", EasingType::EaseIn, InterpolationType::Linear, false, ramp, -20.0, 0.0f},
    {"ConstantBlendsLikeLinear", EasingType::Linear, InterpolationType::Constant, false, ramp, 5.0, 50.0f},
    {"BezierMidway", EasingType::Linear, InterpolationType::QuadraticBezier, false, ramp, 5.0, 75.0f},
    {"BezierQuarter", EasingType::Linear, InterpolationType::QuadraticBezier, false, ramp, 2.5, 43.75f},
    {"TimeBeforeALateFirstKeyGivesFirstKey", EasingType::Linear, InterpolationType::Linear, false,
     {{2.0f, 0.0f, 0.0f, 0.0f}, {10.0f, 100.0f, 0.0f, 0.0f}}, 1.0, 0.0f},
    {"OneKeyAtAnyTime", EasingType::Linear, InterpolationType::Linear, false, {{3.0f, 7.0f, 0.0f, 0.0f}}, -4.0, 7.0f},
    {"NoKeysGivesZero", EasingType::Linear, InterpolationType::Linear, false, {}, 5.0, 0.0f},
    // Several pairs: the pair around the time is found, and a time on a key between two pairs
    // takes that key's value.
    {"ThirdOfFourPairs", EasingType::Linear, InterpolationType::Linear, false,
     {{0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 10.0f, 0.0f, 0.0f}, {3.0f, 30.0f, 0.0f, 0.0f}, {4.0f, 100.0f, 0.0f, 0.0f},
      {8.0f, 0.0f, 0.0f, 0.0f}},
     3.5, 65.0f},
    {"OnAnInnerKey", EasingType::Linear, InterpolationType::Linear, false,
     {{0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 10.0f, 0.0f, 0.0f}, {3.0f, 30.0f, 0.0f, 0.0f}, {4.0f, 100.0f, 0.0f, 0.0f}},
     1.0, 10.0f},
    {"BezierUsesOnlyTheEarlierKeysControl", EasingType::Linear, InterpolationType::QuadraticBezier, false,
     {{0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 10.0f, 50.0f, 50.0f}, {2.0f, 20.0f, 0.0f, 0.0f}}, 0.5, 2.5f},
};

// Lets gtest print a failing case by its name rather than as raw bytes.
void PrintTo(const SamplingCase& c, std::ostream* os) {
    *os << c.name;
}

class FloatKeyframesSamplingTest : public testing::TestWithParam<SamplingCase> {};

} // namespace

// Key data is assigned straight to the track's data rather than through add, so each case's keys
// reach sampling exactly as listed.
TEST_P(FloatKeyframesSamplingTest, SamplesTheExpectedValue) {
    const SamplingCase& c = GetParam();
    FloatKeyframes track;
    track.easingType = c.easing;
    track.interpolationType = c.interpolation;
    track.looping = c.looping;
    track.data = c.keys;

    EXPECT_FLOAT_EQ(c.expected, track.getValueInterpolated(c.seconds));
}

// The name generator turns each case's name into the test's suffix, so failures point at a row of
// the table.
INSTANTIATE_TEST_SUITE_P(FloatKeyframesTest, FloatKeyframesSamplingTest, testing::ValuesIn(samplingCases),
                         [](const testing::TestParamInfo<SamplingCase>& info) { return std::string(info.param.name); });

// A single value becomes a non-looping track with one key at 0 s and zero controls, and Constant
// rather than Linear interpolation.
TEST(FloatKeyframesTest, OneValueConstructorMakesAConstantOneKeyTrack) {
    const FloatKeyframes track(0.5f);

    EXPECT_EQ(EasingType::Linear, track.easingType);
    EXPECT_EQ(InterpolationType::Constant, track.interpolationType);
    EXPECT_FALSE(track.looping);
    ASSERT_EQ(1u, track.data.size());
    EXPECT_EQ(0.0f, track.data[0].seconds);
    EXPECT_EQ(0.5f, track.data[0].value);
    EXPECT_EQ(0.0f, track.data[0].control1);
    EXPECT_EQ(0.0f, track.data[0].control2);
}

// Only ordering is checked against earlier keys, so a first key at a negative time is accepted.
TEST(FloatKeyframesTest, AddAppendsLaterKeysAndAcceptsAnyFirstTime) {
    FloatKeyframes track;
    track.add({-2.0f, 1.0f, 0.0f, 0.0f});
    track.add({0.5f, 2.0f, 0.0f, 0.0f});

    ASSERT_EQ(2u, track.data.size());
    EXPECT_EQ(-2.0f, track.data[0].seconds);
    EXPECT_EQ(2.0f, track.data[1].value);
}

// Each case starts from keys at 0, 1 and 2 s, so the last accepted key has index 2.
TEST(FloatKeyframesTest, AddRejectsAKeyNotLaterThanTheLastAndKeepsTheTrack) {
    struct Case {
        const char* name;
        float seconds;
    };
    // A NaN time is expected to be rejected like a repeated or earlier time.
    const Case cases[] = {{"SameTime", 2.0f}, {"EarlierTime", 1.0f}, {"NanTime", std::nanf("")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FloatKeyframes track;
        track.add({0.0f, 0.0f, 0.0f, 0.0f});
        track.add({1.0f, 0.0f, 0.0f, 0.0f});
        track.add({2.0f, 0.0f, 0.0f, 0.0f});

        // A rejected add must leave the track unchanged, which the size and last-key checks below
        // confirm.
        const IllegalParametersException e =
            HalixTest::caughtException<IllegalParametersException>([&] { track.add({c.seconds, 9.0f, 0.0f, 0.0f}); });

        EXPECT_EQ("halix-base", e.getComponent());
        EXPECT_EQ("FloatKeyframe seconds at index 2 was not bigger than previous value!", e.getMessage());
        EXPECT_EQ("", e.getResources());
        ASSERT_EQ(3u, track.data.size());
        EXPECT_EQ(2.0f, track.data.back().seconds);
    }
}

// With one key the text is just the value, and the padding argument is not used.
TEST(FloatKeyframesTest, ToStringOfOneKeyIsTheValue) {
    EXPECT_EQ(UString("0.5"), FloatKeyframes(0.5f).toString(UString("  ")));
}

// Controls and a large value show the number format: 100000 prints whole, while 1234567 prints in
// exponent form with six significant digits.
TEST(FloatKeyframesTest, ToStringOfSeveralKeysIsAPaddedBlock) {
    FloatKeyframes track;
    track.easingType = EasingType::EaseOut;
    track.interpolationType = InterpolationType::QuadraticBezier;
    track.looping = true;
    track.add({0.0f, 0.25f, 1.0f, 2.0f});
    track.add({1.5f, 100000.0f, -3.0f, 1234567.0f});

    // Every line after the opening brace starts with the padding, and keys are indented two more
    // spaces inside data; the closing bracket is followed by the key count.
    EXPECT_EQ(UString("{\n"
                      "P  easingType=\"EaseOut\", interpolationType=\"QuadraticBezier\", looping=true,\n"
                      "P  data=[\n"
                      "P    { seconds=0, value=0.25, control1=1, control2=2 },\n"
                      "P    { seconds=1.5, value=100000, control1=-3, control2=1.23457e+06 },\n"
                      "P  ].length=2\n"
                      "P}"),
              track.toString(UString("P")));
}

// A default track prints Linear easing, Constant interpolation and no looping, with an empty data
// block and length 0.
TEST(FloatKeyframesTest, ToStringOfNoKeysIsAnEmptyBlock) {
    FloatKeyframes track;

    EXPECT_EQ(UString("{\n"
                      "  easingType=\"Linear\", interpolationType=\"Constant\", looping=false,\n"
                      "  data=[\n"
                      "  ].length=0\n"
                      "}"),
              track.toString(UString("")));
}
