#pragma once

#include "Halix/Math/EasingType.h"
#include "Halix/Math/InterpolationType.h"
#include "Halix/Math/KeyframeSampling.h"
#include "Halix/System/Exceptions.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

namespace Halix {

// One key of an IntKeyframes track; the time stays a float.
struct IntKeyframeElement {
    float seconds;
    std::int32_t value;
    std::int32_t control1;
    std::int32_t control2;
};

// An animated int. Blends run in float and are truncated toward zero (5.5 -> 5, -5.5 -> -5).
class IntKeyframes {
public:
    EasingType easingType = EasingType::Linear;
    InterpolationType interpolationType = InterpolationType::Constant;
    bool looping = false;
    std::vector<IntKeyframeElement> data;

    // No keys; easing Linear, interpolation Constant, not looping.
    IntKeyframes() = default;

    // One key at 0 s holding `value` with zero controls; easing Linear, interpolation
    // Constant, not looping.
    explicit IntKeyframes(int value) : data{IntKeyframeElement{0.0f, value, 0, 0}} {}

    // Appends a key, which must be later than the last one. Otherwise throws
    // IllegalParametersException ("IntKeyframe seconds at index ..."); the track is unchanged.
    void add(const IntKeyframeElement& element) {
        if (!KeyframeSampling::mayAppend(data, element.seconds)) {
            throw IllegalParametersException("halix-base",
                                             KeyframeSampling::keyOrderMessage("IntKeyframe", data.size()).c_str(),
                                             __PRETTY_FUNCTION__, __FILE__, __LINE__, "");
        }
        data.push_back(element);
    }

    // As FloatKeyframes::getValueInterpolated, with the blend truncated to int.
    int getValueInterpolated(double seconds) const {
        int result = 0;
        if (!KeyframeSampling::sample(*this, seconds, result,
                                      [this](const IntKeyframeElement& from, const IntKeyframeElement& to, float u) {
                                          return truncateToInt(KeyframeSampling::blend(
                                              interpolationType, static_cast<float>(from.value),
                                              static_cast<float>(from.control1), static_cast<float>(to.value), u));
                                      })) {
            HALIX_ASSERT_FAIL("halix-base");
        }
        return result;
    }

private:
    // Truncation toward zero. A blend of int keys can still leave the int range (keys near the
    // limits round up in float) or be NaN (two keys at one time): those clamp, NaN gives 0.
    static int truncateToInt(float value) {
        if (std::isnan(value)) {
            return 0;
        }
        if (value >= 2147483648.0f) {
            return INT_MAX;
        }
        if (value < -2147483648.0f) {
            return INT_MIN;
        }
        return static_cast<int>(value);
    }
};

} // namespace Halix
