#pragma once

// Internal to libhalix-base: the number conversions of the JsonPath readers. JSON numbers are
// doubles; where the documented result is a wrap it is kept, everywhere else a value out of range
// saturates instead of being cast out of range, and NaN reads 0.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace Halix {
namespace JsonPathConversions {

// Truncated toward zero, clamped to the int range.
inline int toIntTruncated(double number)
{
    if (std::isnan(number)) {
        return 0;
    }
    if (number >= 2147483647.0) {
        return std::numeric_limits<int>::max();
    }
    if (number <= -2147483648.0) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(number);
}

// Rounded down, clamped to the int range.
inline int toIntFloored(double number)
{
    return toIntTruncated(std::floor(number));
}

// Truncated toward zero to a signed 64-bit integer (clamped), whose low 32 bits are the result:
// -1 gives 4294967295 and 4294967296 gives 0, as writeNumberu relies on.
inline unsigned int toUnsignedLowBits(double number)
{
    if (std::isnan(number)) {
        return 0;
    }
    std::int64_t wide;
    if (number >= 9223372036854775808.0) {
        wide = std::numeric_limits<std::int64_t>::max();
    } else if (number <= -9223372036854775808.0) {
        wide = std::numeric_limits<std::int64_t>::min();
    } else {
        wide = static_cast<std::int64_t>(number);
    }
    return static_cast<unsigned int>(static_cast<std::uint64_t>(wide) & 0xFFFFFFFFu);
}

// Truncated toward zero; negative numbers wrap modulo 2^64. Saturates at 2^64 - 1 above and at the
// bits of -2^63 below.
inline std::size_t toSizeWrapped(double number)
{
    if (std::isnan(number)) {
        return 0;
    }
    if (number >= 18446744073709551616.0) {
        return std::numeric_limits<std::uint64_t>::max();
    }
    if (number >= 0.0) {
        return static_cast<std::size_t>(number);
    }
    if (number >= -9223372036854775808.0) {
        return static_cast<std::size_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(number)));
    }
    return static_cast<std::size_t>(1) << 63;
}

// To the nearest float first, then rounded down and clamped to the int range (-1.5 gives -2).
inline int toIntThroughFloat(double number)
{
    return toIntFloored(static_cast<double>(static_cast<float>(number)));
}

} // namespace JsonPathConversions
} // namespace Halix
