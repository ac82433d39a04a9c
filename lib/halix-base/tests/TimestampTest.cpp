/*
 * Tests Timestamp, a signed 64-bit microsecond count. Seconds are converted truncated or rounded,
 * saturating at the int64 ends and mapping NaN to zero. The tests also cover the millisecond and
 * microsecond factories, sums that wrap, clock-style text, and the seconds text shared by
 * toString, stream insertion and UString::append2.
 */
#include <Halix/Time/Timestamp.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <sstream>

using Halix::Timestamp;
using Halix::UString;

namespace {
// The int64 ends, which seconds conversions saturate to and sums wrap between.
const int64_t Max = std::numeric_limits<int64_t>::max();
const int64_t Min = std::numeric_limits<int64_t>::min();
} // namespace

TEST(TimestampTest, FromSeconds)
{
    const double inf = std::numeric_limits<double>::infinity();
    // truncated comes from seconds() and rounded from secondsRounded(). For example, 1/60 s is
    // 16,666.67 us, which truncates to 16,666 and rounds to 16,667, and -1.5 us truncates toward
    // zero to -1 but rounds to -2.
    struct Case {
        const char* name;
        double seconds;
        int64_t truncated;
        int64_t rounded;
    };
    // 1e13 s is 1e19 us, beyond 9.22e18; 9223372036854.775808 s is 2^63 us, one past Max; both
    // saturate.
    const Case cases[] = {
        {"half", 0.5, 500000, 500000},
        {"a frame at 60 fps", 1.0 / 60.0, 16666, 16667},
        // 249 us as a double times 1e6 lies just below 249: only rounding recovers it.
        {"whole microseconds whose product falls short", 0.000249, 248, 249},
        {"a sum of ten steps of 0.1", 0.9999999999999999, 999999, 1000000},
        {"negative", -1.5e-6, -1, -2},
        {"negative whole", -2.25, -2250000, -2250000},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), 0, 0},
        {"too large", 1e13, Max, Max},
        {"too small", -1e13, Min, Min},
        {"infinity", inf, Max, Max},
        {"negative infinity", -inf, Min, Min},
        {"2^63 microseconds", 9223372036854.775808, Max, Max},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Timestamp::seconds(c.seconds).asMicroseconds(), c.truncated);
        EXPECT_EQ(Timestamp::secondsRounded(c.seconds).asMicroseconds(), c.rounded);
    }
}

TEST(TimestampTest, OtherFactories)
{
    EXPECT_EQ(Timestamp::milliseconds(-3).asMicroseconds(), -3000);
    // 2,147,483,647 ms times 1,000 fits in int64, so the int32 ends convert exactly.
    EXPECT_EQ(Timestamp::milliseconds(std::numeric_limits<int32_t>::max()).asMicroseconds(), 2147483647000LL);
    EXPECT_EQ(Timestamp::milliseconds(std::numeric_limits<int32_t>::min()).asMicroseconds(),
              -2147483648000LL);
    EXPECT_EQ(Timestamp::microseconds(Min).asMicroseconds(), Min);
    EXPECT_EQ(Timestamp().asMicroseconds(), 0);
    EXPECT_EQ(Timestamp::Zero().asMicroseconds(), 0);
    // Zero returns a reference to one shared object.
    EXPECT_EQ(&Timestamp::Zero(), &Timestamp::Zero());
    EXPECT_DOUBLE_EQ(Timestamp::microseconds(-1500000).asSeconds(), -1.5);
}

TEST(TimestampTest, ArithmeticAndComparison)
{
    const Timestamp a = Timestamp::microseconds(700);
    const Timestamp b = Timestamp::microseconds(-200);
    EXPECT_EQ((a + b).asMicroseconds(), 500);
    EXPECT_EQ((b - a).asMicroseconds(), -900);
    EXPECT_TRUE(b < a && a > b && b <= a && a >= b && a != b);
    EXPECT_TRUE(a == Timestamp::microseconds(700) && a <= a && a >= a);
    EXPECT_FALSE(a < a || a > a || a != a);
    // Sums wrap instead of overflowing.
    EXPECT_EQ((Timestamp::microseconds(Max) + Timestamp::microseconds(1)).asMicroseconds(), Min);
    EXPECT_EQ((Timestamp::microseconds(Min) - Timestamp::microseconds(1)).asMicroseconds(), Max);
}

TEST(TimestampTest, DigitalClockString)
{
    struct Case {
        const char* name;
        int64_t micros;
        bool showMilliseconds;
        bool forceHours;
        const char* expected;
    };
    // Hours appear from one hour up, or when forced, and can be wider than two digits.
    // Milliseconds are truncated, and negative times floor the seconds: -0.5 s is -1 s plus 500
    // ms. Once whole seconds pass the int32 maximum, 2,147,483,647 s (596,523 h 14 min 7 s), the
    // clock stays at that second with 999 ms.
    const Case cases[] = {
        {"zero", 0, false, false, "00:00"},
        {"just below an hour", 3599999999, false, false, "59:59"},
        {"just below an hour, milliseconds", 3599999999, true, false, "59:59.999"},
        {"just below an hour, forced hours", 3599999999, false, true, "00:59:59"},
        {"just below an hour, both", 3599999999, true, true, "00:59:59.999"},
        {"one hour shows hours", 3600000000, false, false, "01:00:00"},
        {"one hour, milliseconds", 3600000000, true, false, "01:00:00.000"},
        {"minute and a half second", 61500000, true, false, "01:01.500"},
        {"hours wider than two digits", 360000000000, false, false, "100:00:00"},
        {"negative, floored", -500000, false, false, "00:-1"},
        {"negative with milliseconds", -500000, true, false, "00:-1.500"},
        // An integer millisecond remainder: the double difference 1.001 - 1 would show 000.
        {"one second one millisecond", 1001000, true, false, "00:01.001"},
        {"milliseconds truncated", 2999999, true, false, "00:02.999"},
        // Whole seconds beyond the int32 range stay at its ends.
        {"largest", Max, true, true, "596523:14:07.999"},
        {"smallest", Min, true, true, "-596523:-14:-8.000"},
        {"just beyond int32 seconds", (int64_t(std::numeric_limits<int32_t>::max()) + 1) * 1000000 + 250000,
         true, false, "596523:14:07.999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Timestamp::microseconds(c.micros).asDigitalClockString(c.showMilliseconds, c.forceHours),
                  UString(c.expected));
    }
}

// Seconds are written with six significant digits, so 1,234.56789 s shows as 1234.57 and 1e6 s as
// 1e+06; the debug text follows that with timeMicroseconds= and no separator.
TEST(TimestampTest, Texts)
{
    struct Case {
        int64_t micros;
        const char* text;
        const char* debug;
    };
    const Case cases[] = {
        {1500000, "1.5", "Timestamp(1.5timeMicroseconds=1500000)"},
        {0, "0", "Timestamp(0timeMicroseconds=0)"},
        {16666, "0.016666", "Timestamp(0.016666timeMicroseconds=16666)"},
        {16667, "0.016667", "Timestamp(0.016667timeMicroseconds=16667)"},
        {1000000000000, "1e+06", "Timestamp(1e+06timeMicroseconds=1000000000000)"},
        {1234567890, "1234.57", "Timestamp(1234.57timeMicroseconds=1234567890)"},
        {-500000, "-0.5", "Timestamp(-0.5timeMicroseconds=-500000)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Timestamp t = Timestamp::microseconds(c.micros);
        EXPECT_EQ(t.toString(), UString(c.text));
        EXPECT_EQ(t.toStringDebug(), UString(c.debug));

        // Stream insertion and UString::append2 write the same seconds text.
        std::ostringstream stream;
        stream << t;
        EXPECT_EQ(stream.str(), c.text);
        UString appended("t=");
        appended.append2(t);
        EXPECT_EQ(appended, UString("t=") + c.text);
    }
}
