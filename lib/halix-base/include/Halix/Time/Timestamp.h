#pragma once

#include <Halix/System/BaseExport.h>
#include <Halix/System/UString.h>

#include <cstdint>
#include <ostream>

namespace Halix {

// A duration, or a reading of a clock, as a signed 64-bit count of microseconds.
//
// A plain value without invariant: negative counts are ordinary (the difference of two readings).
// Only Timestamp::seconds saturates; sums and differences wrap like unsigned 64-bit arithmetic
// instead of overflowing. Where a text shows a Timestamp as a number, it shows its seconds.
class HALIX_BASE_API Timestamp {
public:
    Timestamp() = default;

    // seconds x 1e6 truncated toward zero; NaN gives 0, and the result saturates at the
    // 64-bit limits (infinities included).
    static Timestamp seconds(double seconds);
    // seconds x 1e6 rounded to the nearest whole microsecond (halves away from zero), with the
    // same NaN and saturation rules. Demo time is kept in this unit: the nearest count recovers
    // the exact microseconds from their double seconds, where truncation may lose one.
    static Timestamp secondsRounded(double seconds);
    static Timestamp milliseconds(int32_t milliseconds)
    {
        return Timestamp(static_cast<int64_t>(milliseconds) * 1000);
    }
    static Timestamp microseconds(int64_t microseconds) { return Timestamp(microseconds); }
    // Zero, from one process-wide constant created on first use.
    static const Timestamp& Zero();

    int64_t asMicroseconds() const { return timeMicroseconds; }
    double asSeconds() const { return static_cast<double>(timeMicroseconds) / 1e6; }

    // A clock text: "mm:ss" below an hour, "hh:mm:ss" from one hour on or with forceHours, each
    // followed by ".mmm" with showMilliseconds. Fields are printed with %02d / %03d, so hours above
    // 99 and the negative fields of a negative duration print in full ("00:-1" for -0.5 s: the whole
    // seconds are floored). Durations beyond the signed 32-bit range of whole seconds are shown
    // at the nearest end of that range.
    UString asDigitalClockString(bool showMilliseconds, bool forceHours) const;

    // The seconds in the default stream form of a double ("1.5", "0.016666", "1e+06").
    UString toString() const;
    // "Timestamp(<toString()>timeMicroseconds=<count>)"; there is no separator before the key.
    UString toStringDebug() const;

    friend Timestamp operator+(const Timestamp& a, const Timestamp& b)
    {
        return Timestamp(static_cast<int64_t>(static_cast<uint64_t>(a.timeMicroseconds) +
                                              static_cast<uint64_t>(b.timeMicroseconds)));
    }
    friend Timestamp operator-(const Timestamp& a, const Timestamp& b)
    {
        return Timestamp(static_cast<int64_t>(static_cast<uint64_t>(a.timeMicroseconds) -
                                              static_cast<uint64_t>(b.timeMicroseconds)));
    }
    friend bool operator==(const Timestamp& a, const Timestamp& b)
    {
        return a.timeMicroseconds == b.timeMicroseconds;
    }
    friend bool operator!=(const Timestamp& a, const Timestamp& b)
    {
        return a.timeMicroseconds != b.timeMicroseconds;
    }
    friend bool operator<(const Timestamp& a, const Timestamp& b)
    {
        return a.timeMicroseconds < b.timeMicroseconds;
    }
    friend bool operator>(const Timestamp& a, const Timestamp& b)
    {
        return a.timeMicroseconds > b.timeMicroseconds;
    }
    friend bool operator<=(const Timestamp& a, const Timestamp& b)
    {
        return a.timeMicroseconds <= b.timeMicroseconds;
    }
    friend bool operator>=(const Timestamp& a, const Timestamp& b)
    {
        return a.timeMicroseconds >= b.timeMicroseconds;
    }

private:
    explicit Timestamp(int64_t microseconds) : timeMicroseconds(microseconds) {}

    int64_t timeMicroseconds = 0;
};

// Writes the seconds as toString() does; UString::append2 of a Timestamp goes through here.
inline std::ostream& operator<<(std::ostream& stream, const Timestamp& timestamp)
{
    UString text;
    text.append2(timestamp.asSeconds());
    return stream << text;
}

} // namespace Halix
