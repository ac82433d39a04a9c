#pragma once

#include <cstdint>

namespace Halix {

// Which point of a drawn item sits on its anchor. 0 (Undefined) is never produced by the JSON
// reader: no name maps to it.
enum class AlignHorizontal : std::int32_t {
    Undefined = 0,
    Left = 1,
    Center = 2,
    Right = 3
};

enum class AlignVertical : std::int32_t {
    Undefined = 0,
    Top = 1,
    Center = 2,
    Bottom = 3
};

struct Align {
    AlignHorizontal horizontal = AlignHorizontal::Undefined;
    AlignVertical vertical = AlignVertical::Undefined;
};

inline bool operator==(const Align& a, const Align& b)
{
    return a.horizontal == b.horizontal && a.vertical == b.vertical;
}

inline bool operator!=(const Align& a, const Align& b)
{
    return !(a == b);
}

} // namespace Halix
