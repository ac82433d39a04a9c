#pragma once

namespace Halix {

// An angle in degrees. Kept as its own type so that an angle in degrees cannot be passed where
// radians are expected, or the other way round.
class Degree {
public:
    float value;

    explicit Degree(float degrees) : value(degrees) {}

    // Uses the single-precision factor 0.017453292 (pi / 180) that every angle conversion of
    // the system uses, so results agree bit for bit.
    float toRadians() const { return value * 0.017453292f; }
};

} // namespace Halix
