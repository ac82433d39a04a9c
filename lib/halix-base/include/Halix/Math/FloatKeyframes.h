#pragma once

#include "Halix/Math/EasingType.h"
#include "Halix/Math/InterpolationType.h"
#include "Halix/Math/KeyframeSampling.h"
#include "Halix/System/Exceptions.h"
#include "Halix/System/UString.h"

#include <vector>

namespace Halix {

// One key: its time in seconds from the start of the track, its value and two control values.
// Only control1 takes part in sampling (QuadraticBezier); control2 is kept and printed.
struct FloatKeyframeElement {
    float seconds;
    float value;
    float control1;
    float control2;
};

// An animated float: keys in ascending time, sampled once per frame with getValueInterpolated.
// A plain value type; copying copies the keys.
class FloatKeyframes {
public:
    EasingType easingType = EasingType::Linear;
    InterpolationType interpolationType = InterpolationType::Constant;
    bool looping = false;
    std::vector<FloatKeyframeElement> data;

    // No keys; easing Linear, interpolation Constant, not looping.
    FloatKeyframes() = default;

    // One key at 0 s holding `value` with zero controls; easing Linear, interpolation
    // Constant, not looping.
    explicit FloatKeyframes(float value) : data{FloatKeyframeElement{0.0f, value, 0.0f, 0.0f}} {}

    // Appends a key, which must be later than the last one. Otherwise throws
    // IllegalParametersException naming the index of the last key held; the track is unchanged.
    void add(const FloatKeyframeElement& element) {
        if (!KeyframeSampling::mayAppend(data, element.seconds)) {
            throw IllegalParametersException("halix-base",
                                             KeyframeSampling::keyOrderMessage("FloatKeyframe", data.size()).c_str(),
                                             __PRETTY_FUNCTION__, __FILE__, __LINE__, "");
        }
        data.push_back(element);
    }

    // The value at `seconds` (looping, easing and interpolation applied); 0 without keys.
    // Allocates nothing. An interpolation type other than Constant, Linear or QuadraticBezier
    // fails the assertion "Not implemented / executed invalid code block".
    float getValueInterpolated(double seconds) const {
        float result = 0.0f;
        if (!KeyframeSampling::sample(*this, seconds, result,
                                      [this](const FloatKeyframeElement& from, const FloatKeyframeElement& to, float u) {
                                          return KeyframeSampling::blend(interpolationType, from.value, from.control1,
                                                                         to.value, u);
                                      })) {
            HALIX_ASSERT_FAIL("halix-base");
        }
        return result;
    }

    // Debug text: the value alone for a one-key track, else a block of the settings and keys
    // whose lines after the first start with `newLinePadding`.
    UString toString(const UString& newLinePadding) const {
        return KeyframeSampling::describe(*this, newLinePadding,
                                          [](UString& text, float value) { text.append2(value); });
    }
};

} // namespace Halix
