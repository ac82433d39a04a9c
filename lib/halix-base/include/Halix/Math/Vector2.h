#pragma once

#include "Halix/System/UString.h"

namespace Halix {

// A position or size in two dimensions. Members are laid out x, y: the JSON array form [x, y]
// and the GPU attribute layouts rely on that order.
template <typename T>
class Vector2 {
public:
    T x;
    T y;

    Vector2() : x(0), y(0) {}
    Vector2(T x, T y) : x(x), y(y) {}

    // "(x, y)", numbers as UString::append2 writes them: (1.5, -2), (1.23457e+06, 0).
    UString toString() const {
        UString text("(");
        text.append2(x);
        text.append(", ");
        text.append2(y);
        text.append(")");
        return text;
    }
};

using Vector2f = Vector2<float>;
using Vector2i = Vector2<int>;

} // namespace Halix
