#pragma once

namespace Halix {

// A position, direction or size in three dimensions, laid out x, y, z (the JSON array form).
template <typename T>
class Vector3 {
public:
    T x;
    T y;
    T z;

    Vector3() : x(0), y(0), z(0) {}
    Vector3(T x, T y, T z) : x(x), y(y), z(z) {}
};

using Vector3f = Vector3<float>;

} // namespace Halix
