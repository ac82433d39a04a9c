#pragma once

namespace Halix {

// Two values of one type, e.g. a camera's near and far distance. Nothing orders them:
// first may be greater than second.
template <typename T>
class Range {
public:
    T first;
    T second;

    Range() : first(0), second(0) {}
    Range(T first, T second) : first(first), second(second) {}
};

using Rangei = Range<int>;
using Rangeu = Range<unsigned int>;
using Rangef = Range<float>;
using Ranged = Range<double>;

} // namespace Halix
