#pragma once

#include "Halix/System/UString.h"

#include <cstdint>

namespace Halix {

// How a keyframe track reshapes time before it blends: from the normalised position g (0 at the
// start, 1 at the last key) to the eased position e. The Quadratic* types are the same curves as
// the Ease* types, and EaseInOut is g·g·(2 − g), not the smoothstep 3g² − 2g³.
enum class EasingType : std::int32_t {
    Undefined = 0,      // e = g
    Linear = 1,         // e = g
    EaseIn = 2,         // e = g·g
    EaseOut = 3,        // e = g·(2 − g)
    EaseInOut = 4,      // e = g·g·(2 − g)
    QuadraticIn = 5,    // as EaseIn
    QuadraticOut = 6,   // as EaseOut
    QuadraticInOut = 7, // as EaseInOut
};

// The enumerator's name, "Unknown value" for a value outside 0 to 7.
inline UString easingTypeToString(const EasingType& type) {
    switch (type) {
    case EasingType::Undefined: return UString("Undefined");
    case EasingType::Linear: return UString("Linear");
    case EasingType::EaseIn: return UString("EaseIn");
    case EasingType::EaseOut: return UString("EaseOut");
    case EasingType::EaseInOut: return UString("EaseInOut");
    case EasingType::QuadraticIn: return UString("QuadraticIn");
    case EasingType::QuadraticOut: return UString("QuadraticOut");
    case EasingType::QuadraticInOut: return UString("QuadraticInOut");
    }
    return UString("Unknown value");
}

} // namespace Halix
