#pragma once

namespace Halix {

// A colour of four floats, red, green, blue and alpha in this order, nominally 0 to 1 but never
// clamped. Default-constructed it is opaque black (0, 0, 0, 1).
class RgbaColorf {
public:
    float r;
    float g;
    float b;
    float a;

    RgbaColorf() : r(0.0f), g(0.0f), b(0.0f), a(1.0f) {}
    RgbaColorf(float r, float g, float b, float a) : r(r), g(g), b(b), a(a) {}
};

} // namespace Halix
