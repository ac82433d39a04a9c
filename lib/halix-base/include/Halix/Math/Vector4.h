#pragma once

namespace Halix {

// Four components x, y, z, w in this order, as shader vec4/ivec4/uvec4 uniforms take them.
template <typename T>
class Vector4 {
public:
    T x;
    T y;
    T z;
    T w;

    Vector4() : x(0), y(0), z(0), w(0) {}
    Vector4(T x, T y, T z, T w) : x(x), y(y), z(z), w(w) {}
};

} // namespace Halix
