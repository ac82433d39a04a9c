#pragma once

#include "Halix/System/UString.h"

#include <cstdint>

namespace Halix {

// How a keyframe track blends between the two keys around a time. Only Constant, Linear and
// QuadraticBezier can be sampled; sampling a track of any other type fails. Constant blends
// exactly like Linear: it does not hold a key's value.
enum class InterpolationType : std::int32_t {
    Undefined = 0,
    Constant = 1,
    Linear = 2,
    QuadraticBezier = 3, // through the earlier key's control1
    CubicBezier = 4,
    QuinticBezier = 5,
    CubicHermiteSpline = 6,
};

// The enumerator's name, "Unknown value" for a value outside 0 to 6.
inline UString interpolationTypeToString(const InterpolationType& type) {
    switch (type) {
    case InterpolationType::Undefined: return UString("Undefined");
    case InterpolationType::Constant: return UString("Constant");
    case InterpolationType::Linear: return UString("Linear");
    case InterpolationType::QuadraticBezier: return UString("QuadraticBezier");
    case InterpolationType::CubicBezier: return UString("CubicBezier");
    case InterpolationType::QuinticBezier: return UString("QuinticBezier");
    case InterpolationType::CubicHermiteSpline: return UString("CubicHermiteSpline");
    }
    return UString("Unknown value");
}

} // namespace Halix
