#pragma once

namespace Halix {

// A rectangle: corner (x, y) and its extent, laid out x, y, width, height.
template <typename T>
class Rect {
public:
    T x;
    T y;
    T width;
    T height;

    Rect() : x(0), y(0), width(0), height(0) {}
    Rect(T x, T y, T width, T height) : x(x), y(y), width(width), height(height) {}
};

using Recti = Rect<int>;

} // namespace Halix
