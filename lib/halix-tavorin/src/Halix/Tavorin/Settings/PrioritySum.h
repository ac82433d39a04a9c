#pragma once

// Internal to libhalix-tavorin: the sum of a priority and a group's priority offset.

#include <algorithm>
#include <cstdint>

namespace Halix {

// The readers clamp each priority to 32 bits; nested groups and the entry add up, and the sum is
// clamped the same way instead of overflowing.
inline int32_t addPriority(int32_t priority, int32_t offset)
{
    const int64_t sum = static_cast<int64_t>(priority) + offset;
    return static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(sum, INT32_MIN), INT32_MAX));
}

} // namespace Halix
