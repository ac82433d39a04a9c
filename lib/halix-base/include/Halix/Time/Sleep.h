#pragma once

#include <Halix/System/BaseExport.h>

#include <cstdint>

namespace Halix {

// Suspends the calling thread. A signal that interrupts the sleep does not shorten it: the
// remainder is slept. Durations below one microsecond (zero, negative, not-a-number, or too large
// for a signed 64-bit microsecond count) return at once; nothing is reported.
class HALIX_BASE_API Sleep
{
public:
    static void seconds(double seconds);
    static void milliseconds(int64_t milliseconds);
    static void microseconds(int64_t microseconds);
};

} // namespace Halix
