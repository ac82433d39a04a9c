// What every keyframe track type shares: how unsupported interpolation types fail, the texts of
// key-order failures, the one-value constructors and the names of the easing and interpolation
// types.

#include "Halix/Math/Keyframes.h"

#include "support/CaughtException.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace Halix;

namespace {

// Sets up a track of the given interpolation type with `keyCount` keys and samples it at 0.5 s.
using SampleTrack = std::function<void(InterpolationType, int keyCount)>;

// Builds one sampler per track type from a template key. The lambda keeps its own copy of `key`,
// so every call starts from the same element and only the seconds change.
template <typename Track, typename Element>
SampleTrack sampler(Element key) {
    // Key i gets seconds = i. With 2 keys the times are 0 and 1, strictly rising, so add does not
    // fail before sampling, and 0.5 s falls between them. With 1 key the sample lies past the only
    // key, and with 0 keys the track is empty.
    return [key](InterpolationType type, int keyCount) {
        Track track;
        // The type is set on the public field, so one setup serves every interpolation type under
        // test, valid or not.
        track.interpolationType = type;
        for (int i = 0; i < keyCount; ++i) {
            Element next = key;
            next.seconds = static_cast<float>(i);
            track.add(next);
        }
        // The sampled value is dropped: callers only check whether this call throws and what it
        // prints.
        track.getValueInterpolated(0.5);
    };
}

// One track type under test. `function` and `header` are the exact texts the AssertException must
// give from getFunction and getFileName. They are in pretty-function form, which for the class
// templates ends with the `[with T = float; ...]` bindings.
struct TrackCase {
    const char* name;
    SampleTrack sample;
    const char* function;
    const char* header;
};

// The scalar elements spell out four fields with seconds first. The vector and colour elements are
// value-initialised, since sampler overwrites the seconds anyway.
const TrackCase trackCases[] = {
    {"Float", sampler<FloatKeyframes>(FloatKeyframeElement{0.0f, 1.0f, 0.0f, 0.0f}),
     "float Halix::FloatKeyframes::getValueInterpolated(double) const",
     "lib/halix-base/include/Halix/Math/FloatKeyframes.h"},
    {"Int", sampler<IntKeyframes>(IntKeyframeElement{0.0f, 1, 0, 0}),
     "int Halix::IntKeyframes::getValueInterpolated(double) const", "lib/halix-base/include/Halix/Math/IntKeyframes.h"},
    {"Vector2", sampler<Vector2fKeyframes>(Vector2KeyframeElement<float>{}),
     "Halix::Vector2f Halix::Vector2Keyframes<T>::getValueInterpolated(double) const [with T = float; "
     "Halix::Vector2f = Halix::Vector2<float>]",
     "lib/halix-base/include/Halix/Math/Vector2Keyframes.h"},
    {"Vector3", sampler<Vector3fKeyframes>(Vector3KeyframeElement<float>{}),
     "Halix::Vector3f Halix::Vector3Keyframes<T>::getValueInterpolated(double) const [with T = float; "
     "Halix::Vector3f = Halix::Vector3<float>]",
     "lib/halix-base/include/Halix/Math/Vector3Keyframes.h"},
    {"RgbaColorf", sampler<RgbaColorfKeyframes>(RgbaColorfKeyframeElement{}),
     "Halix::RgbaColorf Halix::RgbaColorfKeyframes::getValueInterpolated(double) const",
     "lib/halix-base/include/Halix/Math/RgbaColorfKeyframes.h"},
};

// `printedName` is the name expected in the line printed before the failure. It need not match
// `name`, which only labels the trace.
struct UnsupportedCase {
    const char* name;
    InterpolationType type;
    const char* printedName;
};

// Interpolation types that getValueInterpolated is expected to reject. The list also holds 7, a
// value with no name, which prints as "Unknown value", as TypeNames also expects of
// interpolationTypeToString.
const UnsupportedCase unsupportedCases[] = {
    {"Undefined", InterpolationType::Undefined, "Undefined"},
    {"CubicBezier", InterpolationType::CubicBezier, "CubicBezier"},
    {"QuinticBezier", InterpolationType::QuinticBezier, "QuinticBezier"},
    {"CubicHermiteSpline", InterpolationType::CubicHermiteSpline, "CubicHermiteSpline"},
    {"OutOfRange", static_cast<InterpolationType>(7), "Unknown value"},
};

} // namespace

TEST(KeyframeTracksTest, UnsupportedInterpolationPrintsALineThenFailsForAnyKeyCount) {
    for (const TrackCase& track : trackCases) {
        for (const UnsupportedCase& type : unsupportedCases) {
            // Zero keys is included, so the type must be rejected even when there is no key to
            // sample.
            for (int keyCount : {0, 1, 2}) {
                // Names the failing combination, such as "Int/CubicBezier/2 keys", among the 5 × 5
                // × 3 = 75 runs.
                SCOPED_TRACE(std::string(track.name) + "/" + type.name + "/" + std::to_string(keyCount) + " keys");

                // Capture starts right before the sample and ends right after it, so `printed`
                // holds only what this one call wrote. That must be exactly the single line
                // checked below.
                testing::internal::CaptureStdout();
                // The exception comes back as a value, so its fields stay readable after the
                // lambda has returned.
                const AssertException e =
                    HalixTest::caughtException<AssertException>([&] { track.sample(type.type, keyCount); });
                const std::string printed = testing::internal::GetCapturedStdout();

                EXPECT_EQ(std::string("Unsupported InterpolationType=") + type.printedName + "\n", printed);
                EXPECT_EQ("halix-base", e.getComponent());
                EXPECT_EQ("", e.getExpression());
                EXPECT_EQ("Not implemented / executed invalid code block", e.getMessage());
                EXPECT_EQ("", e.getResources());
                // Function and header are those of the track type's own getValueInterpolated, so
                // each of the five track types reports a different pair.
                EXPECT_EQ(track.function, e.getFunction());
                EXPECT_EQ(track.header, e.getFileName());
            }
        }
    }
}

TEST(KeyframeTracksTest, AddFailuresNameTheTrackFunctionAndHeader) {
    // `addOutOfOrder` builds a track and adds a key whose seconds are not above those of the last
    // key held. The other fields are the expected exception texts.
    struct Case {
        const char* name;
        std::function<void()> addOutOfOrder;
        const char* message;
        const char* function;
        const char* header;
    };
    const Case cases[] = {
        {"Float",
         [] {
             // The one-value constructor already holds a key at 0 s, so another key at 0 s is
             // rejected: equal seconds count as "not bigger".
             FloatKeyframes track(1.0f);
             track.add({0.0f, 0.0f, 0.0f, 0.0f});
         },
         "FloatKeyframe seconds at index 0 was not bigger than previous value!",
         "void Halix::FloatKeyframes::add(const Halix::FloatKeyframeElement&)",
         "lib/halix-base/include/Halix/Math/FloatKeyframes.h"},
        {"Int",
         [] {
             IntKeyframes track(1);
             // -1 s lies below the constructor's key at 0 s, so strictly smaller times fail as
             // well as equal ones.
             track.add({-1.0f, 0, 0, 0});
         },
         "IntKeyframe seconds at index 0 was not bigger than previous value!",
         "void Halix::IntKeyframes::add(const Halix::IntKeyframeElement&)",
         "lib/halix-base/include/Halix/Math/IntKeyframes.h"},
        {"Vector2",
         [] {
             Vector2fKeyframes track(Vector2f(1.0f, 2.0f));
             track.add({0.0f, Vector2f(), Vector2f(), Vector2f()});
         },
         "FloatKeyframe seconds at index 0 was not bigger than previous value!",
         "void Halix::Vector2Keyframes<T>::add(const Halix::Vector2KeyframeElement<T>&) [with T = float]",
         "lib/halix-base/include/Halix/Math/Vector2Keyframes.h"},
        {"Vector3",
         [] {
             Vector3fKeyframes track(Vector3f(1.0f, 2.0f, 3.0f));
             track.add({0.0f, Vector3f(), Vector3f(), Vector3f()});
         },
         "FloatKeyframe seconds at index 0 was not bigger than previous value!",
         "void Halix::Vector3Keyframes<T>::add(const Halix::Vector3KeyframeElement<T>&) [with T = float]",
         "lib/halix-base/include/Halix/Math/Vector3Keyframes.h"},
        {"RgbaColorf",
         [] {
             RgbaColorfKeyframes track(RgbaColorf(1.0f, 1.0f, 1.0f, 1.0f));
             track.add({0.0f, RgbaColorf(), RgbaColorf(), RgbaColorf()});
         },
         "FloatKeyframe seconds at index 0 was not bigger than previous value!",
         "void Halix::RgbaColorfKeyframes::add(const Halix::RgbaColorfKeyframeElement&)",
         "lib/halix-base/include/Halix/Math/RgbaColorfKeyframes.h"},
        {"Camera",
         [] {
             // The adds at 1 s and 2 s succeed. The third add repeats 2 s, and the message names
             // index 1, the index of the last key already held, not of the key being added.
             CameraKeyframes track;
             track.add({1.0f, Vector3f(), Vector3f(), Vector3f()});
             track.add({2.0f, Vector3f(), Vector3f(), Vector3f()});
             track.add({2.0f, Vector3f(), Vector3f(), Vector3f()});
         },
         "FloatKeyframe seconds at index 1 was not bigger than previous value!",
         "void Halix::CameraKeyframes::add(const Halix::CameraKeyframeElement&)",
         "lib/halix-base/include/Halix/Math/CameraKeyframes.h"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Out-of-order keys throw IllegalParametersException, unlike the AssertException raised
        // when sampling an unsupported type.
        const IllegalParametersException e = HalixTest::caughtException<IllegalParametersException>(c.addOutOfOrder);

        EXPECT_EQ("halix-base", e.getComponent());
        EXPECT_EQ(c.message, e.getMessage());
        EXPECT_EQ(c.function, e.getFunction());
        EXPECT_EQ(c.header, e.getFileName());
        EXPECT_EQ("", e.getResources());
    }
}

TEST(KeyframeTracksTest, OneValueConstructorsHoldOneKeyWithZeroControls) {
    // Each constructor gets distinct components, so that value.z = 3 and value.a = 0.4 show the
    // argument is stored in the single key.
    const Vector3fKeyframes vector(Vector3f(1.0f, 2.0f, 3.0f));
    const RgbaColorfKeyframes colour(RgbaColorf(0.1f, 0.2f, 0.3f, 0.4f));

    EXPECT_EQ(EasingType::Linear, vector.easingType);
    EXPECT_EQ(InterpolationType::Constant, vector.interpolationType);
    EXPECT_FALSE(vector.looping);
    ASSERT_EQ(1u, vector.data.size());
    EXPECT_EQ(0.0f, vector.data[0].seconds);
    EXPECT_EQ(3.0f, vector.data[0].value.z);
    EXPECT_EQ(0.0f, vector.data[0].control1.x);
    EXPECT_EQ(0.0f, vector.data[0].control2.z);

    EXPECT_EQ(EasingType::Linear, colour.easingType);
    EXPECT_EQ(InterpolationType::Constant, colour.interpolationType);
    ASSERT_EQ(1u, colour.data.size());
    EXPECT_EQ(0.4f, colour.data[0].value.a);
    // The zero colour, alpha included.
    EXPECT_EQ(0.0f, colour.data[0].control1.a);
    EXPECT_EQ(0.0f, colour.data[0].control2.a);
}

TEST(KeyframeTracksTest, DefaultCameraTrackIsUndefinedAndEmpty) {
    // The default constructor is used here rather than a one-value one, which is why no key
    // exists.
    const CameraKeyframes track;

    EXPECT_EQ(EasingType::Linear, track.easingType);
    // Unlike the one-value constructors, a default camera track starts Undefined, one of the types
    // the first test expects sampling to reject.
    EXPECT_EQ(InterpolationType::Undefined, track.interpolationType);
    EXPECT_FALSE(track.looping);
    EXPECT_TRUE(track.data.empty());
}

TEST(KeyframeTracksTest, TypeNames) {
    struct Case {
        UString actual;
        const char* expected;
    };
    // Casts to 7 and -1 lie above and below the named interpolation types, and 8 lies past the
    // named easing types. All of them must map to "Unknown value".
    const Case cases[] = {
        {interpolationTypeToString(InterpolationType::Undefined), "Undefined"},
        {interpolationTypeToString(InterpolationType::Constant), "Constant"},
        {interpolationTypeToString(InterpolationType::Linear), "Linear"},
        {interpolationTypeToString(InterpolationType::QuadraticBezier), "QuadraticBezier"},
        {interpolationTypeToString(InterpolationType::CubicBezier), "CubicBezier"},
        {interpolationTypeToString(InterpolationType::QuinticBezier), "QuinticBezier"},
        {interpolationTypeToString(InterpolationType::CubicHermiteSpline), "CubicHermiteSpline"},
        {interpolationTypeToString(static_cast<InterpolationType>(7)), "Unknown value"},
        {interpolationTypeToString(static_cast<InterpolationType>(-1)), "Unknown value"},
        {easingTypeToString(EasingType::Undefined), "Undefined"},
        {easingTypeToString(EasingType::Linear), "Linear"},
        {easingTypeToString(EasingType::EaseIn), "EaseIn"},
        {easingTypeToString(EasingType::EaseOut), "EaseOut"},
        {easingTypeToString(EasingType::EaseInOut), "EaseInOut"},
        {easingTypeToString(EasingType::QuadraticIn), "QuadraticIn"},
        {easingTypeToString(EasingType::QuadraticOut), "QuadraticOut"},
        {easingTypeToString(EasingType::QuadraticInOut), "QuadraticInOut"},
        {easingTypeToString(static_cast<EasingType>(8)), "Unknown value"},
    };
    for (const Case& c : cases) {
        // Wrapping the expected text in UString gives both sides of the comparison the same type.
        EXPECT_EQ(UString(c.expected), c.actual);
    }
}
