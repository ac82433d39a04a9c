#pragma once

#include "Halix/Math/EasingType.h"
#include "Halix/Math/InterpolationType.h"
#include "Halix/Math/KeyframeSampling.h"
#include "Halix/Math/Vector2.h"
#include "Halix/System/Exceptions.h"
#include "Halix/System/UString.h"

#include <vector>

namespace Halix {

template <typename T>
struct Vector2KeyframeElement {
    float seconds;
    Vector2<T> value;
    Vector2<T> control1;
    Vector2<T> control2;
};

// An animated 2D vector; both components blend with the same factor. Used with T = float.
template <typename T>
class Vector2Keyframes {
public:
    EasingType easingType = EasingType::Linear;
    InterpolationType interpolationType = InterpolationType::Constant;
    bool looping = false;
    std::vector<Vector2KeyframeElement<T>> data;

    // No keys; easing Linear, interpolation Constant, not looping.
    Vector2Keyframes() = default;

    // One key at 0 s holding `value` with zero controls; easing Linear, interpolation
    // Constant, not looping.
    explicit Vector2Keyframes(const Vector2<T>& value)
        : data{Vector2KeyframeElement<T>{0.0f, value, Vector2<T>(), Vector2<T>()}} {}

    // Appends a key, which must be later than the last one. Otherwise throws
    // IllegalParametersException ("FloatKeyframe seconds at index ..."); the track is unchanged.
    void add(const Vector2KeyframeElement<T>& element) {
        if (!KeyframeSampling::mayAppend(data, element.seconds)) {
            throw IllegalParametersException("halix-base",
                                             KeyframeSampling::keyOrderMessage("FloatKeyframe", data.size()).c_str(),
                                             __PRETTY_FUNCTION__, __FILE__, __LINE__, "");
        }
        data.push_back(element);
    }

    // As FloatKeyframes::getValueInterpolated, per component; (0, 0) without keys.
    Vector2f getValueInterpolated(double seconds) const {
        Vector2f result;
        if (!KeyframeSampling::sample(
                *this, seconds, result,
                [this](const Vector2KeyframeElement<T>& from, const Vector2KeyframeElement<T>& to, float u) {
                    return Vector2f(
                        KeyframeSampling::blend(interpolationType, from.value.x, from.control1.x, to.value.x, u),
                        KeyframeSampling::blend(interpolationType, from.value.y, from.control1.y, to.value.y, u));
                })) {
            HALIX_ASSERT_FAIL("halix-base");
        }
        return result;
    }

    // Debug text as FloatKeyframes::toString, values written "(x, y)".
    UString toString(const UString& newLinePadding) const {
        return KeyframeSampling::describe(*this, newLinePadding,
                                          [](UString& text, const Vector2<T>& value) { text.append(value.toString()); });
    }
};

using Vector2fKeyframes = Vector2Keyframes<float>;

} // namespace Halix
