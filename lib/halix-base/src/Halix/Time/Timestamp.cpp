#include <Halix/Time/Timestamp.h>

#include <cmath>
#include <cstdio>
#include <limits>

namespace Halix {

namespace {

// NaN gives 0, values at or beyond the 64-bit range saturate, the rest is truncated toward zero.
int64_t saturated(double micros)
{
    if (std::isnan(micros))
        return 0;
    // 2^63 is exact in double; anything at or beyond it does not fit.
    if (micros >= 9223372036854775808.0)
        return std::numeric_limits<int64_t>::max();
    if (micros <= -9223372036854775808.0)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(micros);
}

} // namespace

Timestamp Timestamp::seconds(double seconds)
{
    return Timestamp(saturated(seconds * 1e6));
}

Timestamp Timestamp::secondsRounded(double seconds)
{
    return Timestamp(saturated(std::round(seconds * 1e6)));
}

const Timestamp& Timestamp::Zero()
{
    static const Timestamp zero;
    return zero;
}

UString Timestamp::asDigitalClockString(bool showMilliseconds, bool forceHours) const
{
    // Whole seconds, floored (so -0.5 s is -1 s), saturated to the int32 range.
    int64_t whole = timeMicroseconds / 1000000;
    if (timeMicroseconds % 1000000 < 0)
        --whole;
    const int32_t total = whole > std::numeric_limits<int32_t>::max()   ? std::numeric_limits<int32_t>::max()
                          : whole < std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::min()
                                                                        : static_cast<int32_t>(whole);
    // Truncating division toward zero: a negative total gives negative fields.
    const int hours = total / 3600;
    const int rest = total % 3600;
    const int minutes = rest / 60;
    const int secs = rest % 60;

    // The milliseconds past the floored second, in integers (a double difference would show
    // 1.001 s as "00:01.000"). A saturated total leaves the remainder outside 0..999: clamp it
    // so the text stays at the end of the range it shows.
    int64_t millis64 = (timeMicroseconds - static_cast<int64_t>(total) * 1000000) / 1000;
    const int millis = millis64 < 0 ? 0 : millis64 > 999 ? 999 : static_cast<int>(millis64);

    const bool showHours = forceHours || timeMicroseconds >= 3600000000LL;
    char buffer[32];
    if (showHours && showMilliseconds)
        std::snprintf(buffer, sizeof(buffer), "%02d:%02d:%02d.%03d", hours, minutes, secs, millis);
    else if (showHours)
        std::snprintf(buffer, sizeof(buffer), "%02d:%02d:%02d", hours, minutes, secs);
    else if (showMilliseconds)
        std::snprintf(buffer, sizeof(buffer), "%02d:%02d.%03d", minutes, secs, millis);
    else
        std::snprintf(buffer, sizeof(buffer), "%02d:%02d", minutes, secs);
    return UString(buffer);
}

UString Timestamp::toString() const
{
    UString text;
    text.append2(asSeconds());
    return text;
}

UString Timestamp::toStringDebug() const
{
    UString text("Timestamp(");
    text.append(toString());
    text.append("timeMicroseconds=");
    text.append2(timeMicroseconds);
    text.append(")");
    return text;
}

} // namespace Halix
