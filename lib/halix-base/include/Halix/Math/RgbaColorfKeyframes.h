#pragma once

#include "Halix/Image/RgbaColorf.h"
#include "Halix/Math/EasingType.h"
#include "Halix/Math/InterpolationType.h"
#include "Halix/Math/KeyframeSampling.h"
#include "Halix/System/Exceptions.h"

#include <vector>

namespace Halix {

struct RgbaColorfKeyframeElement {
    float seconds;
    RgbaColorf value;
    RgbaColorf control1;
    RgbaColorf control2;
};

// An animated colour. All four channels, alpha included, blend with the same factor and formula,
// so a fade from transparent to opaque passes through half alpha.
class RgbaColorfKeyframes {
public:
    EasingType easingType = EasingType::Linear;
    InterpolationType interpolationType = InterpolationType::Constant;
    bool looping = false;
    std::vector<RgbaColorfKeyframeElement> data;

    // No keys; easing Linear, interpolation Constant, not looping.
    RgbaColorfKeyframes() = default;

    // One key at 0 s holding `value` with controls (0, 0, 0, 0); easing Linear, interpolation
    // Constant, not looping.
    explicit RgbaColorfKeyframes(const RgbaColorf& value)
        : data{RgbaColorfKeyframeElement{0.0f, value, RgbaColorf(0.0f, 0.0f, 0.0f, 0.0f),
                                         RgbaColorf(0.0f, 0.0f, 0.0f, 0.0f)}} {}

    // Appends a key, which must be later than the last one. Otherwise throws
    // IllegalParametersException ("FloatKeyframe seconds at index ..."); the track is unchanged.
    void add(const RgbaColorfKeyframeElement& element) {
        if (!KeyframeSampling::mayAppend(data, element.seconds)) {
            throw IllegalParametersException("halix-base",
                                             KeyframeSampling::keyOrderMessage("FloatKeyframe", data.size()).c_str(),
                                             __PRETTY_FUNCTION__, __FILE__, __LINE__, "");
        }
        data.push_back(element);
    }

    // As FloatKeyframes::getValueInterpolated, per channel; (0, 0, 0, 0) without keys.
    RgbaColorf getValueInterpolated(double seconds) const {
        RgbaColorf result(0.0f, 0.0f, 0.0f, 0.0f);
        if (!KeyframeSampling::sample(
                *this, seconds, result,
                [this](const RgbaColorfKeyframeElement& from, const RgbaColorfKeyframeElement& to, float u) {
                    const InterpolationType type = interpolationType;
                    return RgbaColorf(KeyframeSampling::blend(type, from.value.r, from.control1.r, to.value.r, u),
                                      KeyframeSampling::blend(type, from.value.g, from.control1.g, to.value.g, u),
                                      KeyframeSampling::blend(type, from.value.b, from.control1.b, to.value.b, u),
                                      KeyframeSampling::blend(type, from.value.a, from.control1.a, to.value.a, u));
                })) {
            HALIX_ASSERT_FAIL("halix-base");
        }
        return result;
    }
};

} // namespace Halix
