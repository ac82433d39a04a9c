#pragma once

#include "Halix/Math/EasingType.h"
#include "Halix/Math/InterpolationType.h"
#include "Halix/Math/KeyframeSampling.h"
#include "Halix/Math/Vector3.h"
#include "Halix/System/Exceptions.h"

#include <vector>

namespace Halix {

template <typename T>
struct Vector3KeyframeElement {
    float seconds;
    Vector3<T> value;
    Vector3<T> control1;
    Vector3<T> control2;
};

// An animated 3D vector; all components blend with the same factor. Used with T = float.
template <typename T>
class Vector3Keyframes {
public:
    EasingType easingType = EasingType::Linear;
    InterpolationType interpolationType = InterpolationType::Constant;
    bool looping = false;
    std::vector<Vector3KeyframeElement<T>> data;

    // No keys; easing Linear, interpolation Constant, not looping.
    Vector3Keyframes() = default;

    // One key at 0 s holding `value` with zero controls; easing Linear, interpolation
    // Constant, not looping.
    explicit Vector3Keyframes(const Vector3<T>& value)
        : data{Vector3KeyframeElement<T>{0.0f, value, Vector3<T>(), Vector3<T>()}} {}

    // Appends a key, which must be later than the last one. Otherwise throws
    // IllegalParametersException ("FloatKeyframe seconds at index ..."); the track is unchanged.
    void add(const Vector3KeyframeElement<T>& element) {
        if (!KeyframeSampling::mayAppend(data, element.seconds)) {
            throw IllegalParametersException("halix-base",
                                             KeyframeSampling::keyOrderMessage("FloatKeyframe", data.size()).c_str(),
                                             __PRETTY_FUNCTION__, __FILE__, __LINE__, "");
        }
        data.push_back(element);
    }

    // As FloatKeyframes::getValueInterpolated, per component; (0, 0, 0) without keys.
    Vector3f getValueInterpolated(double seconds) const {
        Vector3f result;
        if (!KeyframeSampling::sample(
                *this, seconds, result,
                [this](const Vector3KeyframeElement<T>& from, const Vector3KeyframeElement<T>& to, float u) {
                    return Vector3f(
                        KeyframeSampling::blend(interpolationType, from.value.x, from.control1.x, to.value.x, u),
                        KeyframeSampling::blend(interpolationType, from.value.y, from.control1.y, to.value.y, u),
                        KeyframeSampling::blend(interpolationType, from.value.z, from.control1.z, to.value.z, u));
                })) {
            HALIX_ASSERT_FAIL("halix-base");
        }
        return result;
    }
};

using Vector3fKeyframes = Vector3Keyframes<float>;

} // namespace Halix
