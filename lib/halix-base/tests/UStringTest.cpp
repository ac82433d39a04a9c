/*
 * Pins down how UString behaves as callers see it. It counts and indexes by code point, clamps
 * substrings, orders bytewise and tests prefixes. It covers concatenation and append (including
 * appending its own bytes), conversion to and from UTF-16 wide strings, number formatting through
 * append2 and parsing through toValue. Most tests are tables of cases run in a loop under
 * SCOPED_TRACE, so a failure names its case. Texts with arbitrary bytes come from bytesOf.
 * Failures are checked either through outcomeOf, which reduces a thrown exception to a short name,
 * or by catching the exception and comparing its fields.
 */
#include <Halix/System/UString.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <sstream>
#include <string>

using Halix::UString;

namespace {

// A text holding exactly these bytes (zero bytes included).
UString bytesOf(const std::string& bytes)
{
    UString text;
    // The std::string overload of append keeps every byte of the argument, zero bytes included, as
    // the Append test shows with "\0y"; a const char* constructor would stop at the first zero.
    text.append(bytes);
    return text;
}

// U+00F1 (two bytes), and "añb".
const std::string NTilde = "\xC3\xB1";
// Three code points in four bytes, so from code point 2 on, byte offsets and code-point indexes
// differ by one.
const std::string AnB = "a" + NTilde + "b";

// What an operation ended with: "returns" or the kind of exception it threw.
std::string outcomeOf(const std::function<void()>& operation)
{
    // Handlers are tried in the order written; an exception of any other type leaves this function
    // and fails the test as an uncaught exception.
    try {
        operation();
    } catch (const utf8::not_enough_room&) {
        return "not_enough_room";
    } catch (const utf8::invalid_utf8&) {
        return "invalid_utf8";
    } catch (const utf8::invalid_code_point&) {
        return "invalid_code_point";
    } catch (const Halix::AssertException&) {
        return "assertion";
    }
    return "returns";
}

} // namespace

TEST(UStringTest, EmptyText)
{
    const UString empty;
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(empty.getLength(), 0u);
    // Both forms clamp on an empty text instead of asserting, even with a count past the end.
    EXPECT_TRUE(empty.substring(0).isEmpty());
    EXPECT_TRUE(empty.substring(0, 5).isEmpty());
    // An empty prefix matches, including on an empty text.
    EXPECT_TRUE(empty.beginsWith(UString("")));
    // c_str of an empty text is an empty C string, not a null pointer.
    EXPECT_STREQ(empty.c_str(), "");
}

TEST(UStringTest, CountsAndIndexesCodePoints)
{
    const UString text(AnB.c_str());
    EXPECT_FALSE(text.isEmpty());
    // Counts code points: 'a' is one byte, the ñ two, 'b' one, so four bytes give 3.
    EXPECT_EQ(text.getLength(), 3u);
    EXPECT_EQ(text.charAt(0), 0x61u);
    // charAt returns the decoded code point, 0xF1 from the bytes C3 B1, not a single byte.
    EXPECT_EQ(text.charAt(1), 0xF1u);
    EXPECT_EQ(text.charAt(2), 0x62u);

    const UString wide("\xF0\x9F\x98\x80x"); // U+1F600 then x
    // A four-byte sequence still counts as one code point.
    EXPECT_EQ(wide.getLength(), 2u);
    EXPECT_EQ(wide.charAt(0), 0x1F600u);
    EXPECT_EQ(wide.charAt(1), 0x78u);
}

TEST(UStringTest, Substring)
{
    const UString text(AnB.c_str());
    // Negative counts are a case of their own (-1), so a distinct sentinel is needed to pick the
    // one-argument overload.
    const int toEnd = -100; // marks the one-argument form
    struct Case {
        const char* name;
        int start;
        int count;
        std::string expected;
    };
    // Start and count are in code points: a start at or past the length gives an empty text rather
    // than an assertion, a count is cut at the end (start 2, count 100 in "añb" gives "b"), and
    // zero or negative counts give an empty text.
    const Case cases[] = {
        {"whole text", 0, toEnd, AnB},
        {"from a two-byte code point", 1, toEnd, NTilde + "b"},
        {"one two-byte code point", 1, 1, NTilde},
        {"count beyond the end", 2, 100, "b"},
        {"start at the end", 3, toEnd, ""},
        {"start beyond the end", 7, toEnd, ""},
        {"start beyond the end with count", 7, 2, ""},
        {"zero count", 1, 0, ""},
        {"negative count", 1, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const UString part = c.count == toEnd ? text.substring(c.start) : text.substring(c.start, c.count);
        // Comparing against exact bytes means a cut through the middle of the two-byte ñ would
        // show as a mismatch.
        EXPECT_EQ(part, bytesOf(c.expected));
    }
}

// Every assertion of UString, with the exact texts that callers and logs see.
TEST(UStringTest, AssertionTexts)
{
    const UString anb(AnB.c_str());
    // Ends with a lead byte 0xC3 that has no continuation byte.
    const UString cutOff("ab\xC3");
    const UString empty;
    // The exact signature text the assertion records, so any change of charAt's signature changes
    // what callers see.
    const std::string charAtFunction = "unsigned int Halix::UString::charAt(int) const";
    const std::string startExpression = "startIndex >= 0 && \"startIndex must be zero or more.\"";
    // Shared by every out-of-range charAt case, spelled exactly as the exception carries it.
    const std::string largedMessage = "index must not be larged than UString size.";
    struct Case {
        const char* name;
        std::function<void()> operation;
        std::string expression;
        std::string function;
        std::string message;
    };
    // Past-the-end charAt reports the expression "false", not a comparison with the length, so the
    // check fires when decoding runs off the end; index 2 of cutOff counts as past the end
    // although a byte remains there. A negative substring start carries its message inside the
    // expression and an empty message, unlike charAt.
    const Case cases[] = {
        {"charAt negative", [&] { anb.charAt(-1); }, "index >= 0", charAtFunction,
         "index must be zero or more."},
        {"charAt at the length", [&] { anb.charAt(3); }, "false", charAtFunction, largedMessage},
        {"charAt far beyond the length", [&] { anb.charAt(1000); }, "false", charAtFunction, largedMessage},
        {"charAt on the empty text", [&] { empty.charAt(0); }, "false", charAtFunction, largedMessage},
        {"charAt into a cut-off sequence", [&] { cutOff.charAt(2); }, "false", charAtFunction, largedMessage},
        {"substring negative start", [&] { anb.substring(-1); }, startExpression,
         "Halix::UString Halix::UString::substring(int) const", ""},
        {"substring negative start with count", [&] { anb.substring(-1, 2); }, startExpression,
         "Halix::UString Halix::UString::substring(int, int) const", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.operation();
            // ADD_FAILURE records the failure but lets the loop go on to the next case.
            ADD_FAILURE() << "no assertion";
        } catch (const Halix::AssertException& e) {
            EXPECT_EQ(e.getComponent(), "halix-base");
            EXPECT_EQ(e.getExpression(), c.expression);
            EXPECT_EQ(e.getFunction(), c.function);
            // The assertions live in the header, so the header's path is reported; only a positive
            // line is required, so moving code within the header keeps the test passing.
            EXPECT_EQ(e.getFileName(), "lib/halix-base/include/Halix/System/UString.h");
            EXPECT_GT(e.getLine(), 0);
            EXPECT_EQ(e.getMessage(), c.message);
            EXPECT_EQ(e.getResources(), "");
        }
    }
}

// utf8-cpp's own exceptions reach the caller; only running off the end is turned into an
// assertion (charAt) or ends the copy (substring).
TEST(UStringTest, InvalidUtf8)
{
    const UString cutOff("ab\xC3");
    const UString badByte = bytesOf({'a', '\xFF', 'b'});
    // A lead byte 0xED with continuations that encode a surrogate, which is not a valid code
    // point.
    const UString surrogate("x\xED\xA0\x80");
    // 0xC3 starts a two-byte sequence, but 'a' is not a continuation byte.
    const UString badLead = bytesOf({'\xC3', 'a'});
    struct Case {
        const char* name;
        std::function<void()> operation;
        std::string expected;
    };
    // getLength decodes the whole text, so any bad byte throws. charAt decodes up to its index, so
    // index 0 returns while 1 and 2 throw. substring decodes the skipped part too, so even
    // substring(2, 0) throws, while substring(0, 1) stops before 0xFF. beginsWith decodes only as
    // far as the prefix. A cut-off end throws not_enough_room here, though charAt turned it into
    // an assertion.
    const Case cases[] = {
        {"length of a cut-off sequence", [&] { cutOff.getLength(); }, "not_enough_room"},
        {"wide form of a cut-off sequence", [&] { cutOff.toUtf8Wstring(); }, "not_enough_room"},
        {"length over 0xFF", [&] { badByte.getLength(); }, "invalid_utf8"},
        {"charAt before 0xFF", [&] { badByte.charAt(0); }, "returns"},
        {"charAt at 0xFF", [&] { badByte.charAt(1); }, "invalid_utf8"},
        {"charAt past 0xFF", [&] { badByte.charAt(2); }, "invalid_utf8"},
        {"substring copying 0xFF", [&] { badByte.substring(0); }, "invalid_utf8"},
        {"substring skipping 0xFF", [&] { badByte.substring(2); }, "invalid_utf8"},
        {"substring skipping 0xFF with zero count", [&] { badByte.substring(2, 0); }, "invalid_utf8"},
        {"substring stopping before 0xFF", [&] { badByte.substring(0, 1); }, "returns"},
        {"beginsWith stopping before 0xFF", [&] { badByte.beginsWith("a"); }, "returns"},
        {"beginsWith reaching 0xFF", [&] { badByte.beginsWith("ab"); }, "invalid_utf8"},
        {"beginsWith with an invalid prefix", [&] { UString("a").beginsWith(badByte); }, "invalid_utf8"},
        {"wide form of 0xFF", [&] { badByte.toUtf8Wstring(); }, "invalid_utf8"},
        {"lead byte without continuation", [&] { badLead.getLength(); }, "invalid_utf8"},
        {"length over an encoded surrogate", [&] { surrogate.getLength(); }, "invalid_code_point"},
        {"charAt of an encoded surrogate", [&] { surrogate.charAt(1); }, "invalid_code_point"},
        {"wide form of an encoded surrogate", [&] { surrogate.toUtf8Wstring(); }, "invalid_code_point"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(outcomeOf(c.operation), c.expected);
    }

    // substring(0) drops the unfinished trailing sequence instead of throwing: "ab\xC3" gives
    // "ab".
    EXPECT_EQ(cutOff.substring(0), UString("ab"));
    EXPECT_EQ(badByte.substring(0, 1), UString("a"));
    try {
        badByte.getLength();
    } catch (const utf8::invalid_utf8& e) {
        // The exception reports the offending byte itself.
        EXPECT_EQ(e.utf8_octet(), 0xFF);
    }
    // Bytes are kept as they are: comparing and concatenating do not decode.
    EXPECT_EQ(badByte + cutOff, bytesOf({'a', '\xFF', 'b', 'a', 'b', '\xC3'}));
    // "a" is a byte prefix of badByte, so it orders first without 0xFF being decoded.
    EXPECT_TRUE(UString("a") < badByte);
}

TEST(UStringTest, ZeroByteInside)
{
    // Bytes 'a', 0, C3, B1: a zero byte sits between two code points.
    const UString text = bytesOf(std::string{'a', '\0'} + NTilde);
    EXPECT_EQ(text.getLength(), 1u); // counts before the zero byte
    EXPECT_EQ(text.charAt(1), 0u);   // but indexing decodes every byte
    EXPECT_EQ(text.charAt(2), 0xF1u);
    // substring(0) copies all four bytes even though getLength reports 1, so substring walks the
    // stored bytes rather than stopping at the zero.
    EXPECT_EQ(text.substring(0), text);
    // Skips 'a' and the zero byte, leaving just the two bytes of ñ.
    EXPECT_EQ(text.substring(2), UString(NTilde.c_str()));
    // c_str and stream output both end at the zero byte.
    EXPECT_STREQ(text.c_str(), "a");
    std::ostringstream out;
    out << text;
    EXPECT_EQ(out.str(), "a");
    // == compares every stored byte, so the bytes after the zero make the texts differ.
    EXPECT_FALSE(text == UString("a"));
}

TEST(UStringTest, OrderIsBytewise)
{
    struct Case {
        const char* lower;
        const char* higher;
    };
    // Bytes compare as unsigned values: 'B' (0x42) sorts below 'a' (0x61), a prefix below its
    // extensions, and "z" (0x7A) below a text whose first byte is 0xC3.
    const Case cases[] = {
        {"B", "a"}, {"ab", "abc"}, {"abc", "abd"}, {"z", "\xC3\xA9"}, {"", "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lower) + " < " + c.higher);
        EXPECT_TRUE(UString(c.lower) < UString(c.higher));
        EXPECT_FALSE(UString(c.higher) < UString(c.lower));
        EXPECT_FALSE(UString(c.lower) == UString(c.higher));
    }
    // A literal compares equal from either side of ==.
    EXPECT_TRUE(UString("abc") == "abc");
    EXPECT_TRUE("abc" == UString("abc"));

    // std::map orders by UString's operator<, so the keys come out in byte order whatever the
    // insertion order.
    const std::map<UString, int> sorted{{"b", 2}, {"a", 1}, {"\xC3\xA9", 3}};
    std::string keys;
    for (const auto& entry : sorted)
        keys += entry.first.c_str();
    EXPECT_EQ(keys, "ab\xC3\xA9");
}

TEST(UStringTest, BeginsWith)
{
    struct Case {
        std::string text;
        std::string prefix;
        bool expected;
    };
    // Matching goes code point by code point: "ab" fails against "añb" because the second code
    // point is ñ, not 'b'.
    const Case cases[] = {
        {"--help", "--", true}, {"--help", "-", true},     {"--help", "--help", true},
        {"-", "--", false},     {"abc", "", true},         {"", "", true},
        {"", "a", false},       {AnB, "a" + NTilde, true}, {AnB, "ab", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " / " + c.prefix);
        EXPECT_EQ(UString(c.text.c_str()).beginsWith(c.prefix.c_str()), c.expected);
    }
}

TEST(UStringTest, ConcatenationLeavesOperandsAlone)
{
    const UString y("y");
    // Exercises both const char* + UString and UString + const char*; the later checks show y is
    // left unchanged.
    const UString xyz = "x" + y + "z";
    EXPECT_EQ(xyz, UString("xyz"));
    EXPECT_EQ(y, UString("y"));
    EXPECT_EQ(y + y, UString("yy"));
    // + keeps the zero byte of the left operand.
    EXPECT_EQ(bytesOf(std::string("a\0", 2)) + UString("b"), bytesOf(std::string("a\0b", 3)));
}

TEST(UStringTest, SetFromOwnBytes)
{
    UString text("second");
    const UString copy = text;
    // set is given a pointer into the text's own bytes; the result must still be "ond", and the
    // earlier copy must keep "second".
    text.set(text.c_str() + 3);
    EXPECT_EQ(text, UString("ond"));
    EXPECT_EQ(copy, UString("second"));
}

TEST(UStringTest, WideConversionRoundTrip)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::wstring units;
    };
    // Wide strings hold UTF-16 code units: the code point above U+FFFF becomes the surrogate pair
    // D83D DE00, and a zero unit survives in both directions.
    const Case cases[] = {
        {"empty", "", L""},
        {"ASCII", "Ab1", L"Ab1"},
        {"two-byte", NTilde, std::wstring{wchar_t(0xF1)}},
        {"euro sign", "\xE2\x82\xAC", std::wstring{wchar_t(0x20AC)}},
        {"above U+FFFF", "\xF0\x9F\x98\x80", std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)}},
        {"zero inside", std::string("a\0b", 3), std::wstring{L'a', 0, L'b'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bytesOf(c.bytes).toUtf8Wstring(), c.units);
        // Converts back the other way, so each case is checked as a round trip.
        EXPECT_EQ(UString(c.units), bytesOf(c.bytes));
    }
}

// Truncating 0x1F600 to 16 bits leaves 0xF600, a valid code point of its own, so conversion
// succeeds with three UTF-8 bytes instead of throwing.
TEST(UStringTest, WideConversionReadsLow16Bits)
{
    // An element holding a code point rather than a code unit: only 0xF600 is read.
    EXPECT_EQ(UString(std::wstring{wchar_t(0x1F600)}), UString("\xEF\x98\x80"));
}

TEST(UStringTest, InvalidUtf16)
{
    struct Case {
        const char* name;
        std::wstring units;
        uint16_t reported;
    };
    // The reported unit is where decoding found the fault: a lead at the end or a lone trail
    // reports itself, and a lead followed by 'A' reports the 'A' (0x41).
    const Case cases[] = {
        {"lead surrogate at the end", std::wstring{wchar_t(0xD83D)}, 0xD83D},
        {"lone trail surrogate", std::wstring{wchar_t(0xDE00)}, 0xDE00},
        {"lead surrogate before a letter", std::wstring{wchar_t(0xD83D), L'A'}, 0x41},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            UString text(c.units);
            ADD_FAILURE() << "converted to " << text;
        } catch (const utf8::invalid_utf16& e) {
            EXPECT_EQ(e.utf16_word(), c.reported);
            EXPECT_STREQ(e.what(), "Invalid UTF-16");
        }
    }
}

TEST(UStringTest, Append)
{
    UString text("ab");
    // Appending itself doubles the text: "ab" becomes "abab".
    text.append(text);
    EXPECT_EQ(text, UString("abab"));
    // Empty appends through each of the three overloads change nothing.
    text.append(UString());
    text.append("");
    text.append(std::string());
    EXPECT_EQ(text, UString("abab"));

    // A pointer into its own bytes: what is appended is the bytes as they were before the call,
    // even when appending makes the text move to new storage.
    UString grown("0123456789");
    // Each round appends everything from byte 5 of the current text: 10 grows to 15, 25, 45, then
    // 85, adding 5, 10, 20 and 40 bytes.
    for (int i = 0; i < 4; ++i)
        grown.append(grown.c_str() + 5);
    EXPECT_EQ(grown.getLength(), 10u + 5 + 10 + 20 + 40);
    // The first 15 bytes are the original ten followed by the first appended tail "56789".
    EXPECT_TRUE(grown.beginsWith("012345678956789"));

    UString withZero("x");
    // The std::string overload keeps the zero byte.
    withZero.append(std::string("\0y", 2));
    EXPECT_EQ(withZero, bytesOf(std::string("x\0y", 3)));
    // The const char* overload stops at the first zero byte, so "ignored" is dropped.
    withZero.append("z\0ignored");
    EXPECT_EQ(withZero, bytesOf(std::string("x\0yz", 4)));
}

namespace {
template <typename T>
UString appended(const T& value)
{
    // Starting from "[" shows that append2 adds to the text rather than replacing it.
    UString text("[");
    text.append2(value);
    return text;
}
} // namespace

TEST(UStringTest, Append2Numbers)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        UString actual;
        std::string expected;
    };
    // Integers print as plain decimals without grouping, up to the full range of long and unsigned
    // long. Floating values print with six significant digits in the manner of %g: 1234567 rounds
    // to 1.23457e+06, 0.0001 stays fixed while 1e-5 turns scientific, and float 0.1 prints as 0.1.
    // Infinities and NaNs are lowercase with their sign, and a UString argument is appended only
    // up to its first zero byte.
    const Case cases[] = {
        {"int", appended(42), "[42"},
        {"negative int", appended(-7), "[-7"},
        {"zero", appended(0), "[0"},
        {"large int, no grouping", appended(1234567), "[1234567"},
        {"unsigned int", appended(4294967295u), "[4294967295"},
        {"long", appended(-9223372036854775807L - 1), "[-9223372036854775808"},
        {"unsigned long", appended(18446744073709551615UL), "[18446744073709551615"},
        {"double half", appended(0.5), "[0.5"},
        {"double whole", appended(100.0), "[100"},
        {"double third", appended(1.0 / 3.0), "[0.333333"},
        {"double rounded to scientific", appended(1234567.0), "[1.23457e+06"},
        {"double small fixed", appended(0.0001), "[0.0001"},
        {"double small scientific", appended(1e-5), "[1e-05"},
        {"double large scientific", appended(1e20), "[1e+20"},
        {"double infinity", appended(inf), "[inf"},
        {"double negative infinity", appended(-inf), "[-inf"},
        {"double nan", appended(nan), "[nan"},
        {"double negative nan", appended(std::copysign(nan, -1.0)), "[-nan"},
        {"float", appended(0.1f), "[0.1"},
        {"float half", appended(2.5f), "[2.5"},
        {"literal", appended(", "), "[, "},
        {"UString", appended(UString(NTilde.c_str())), "[" + NTilde},
        {"UString with zero byte", appended(bytesOf(std::string("a\0b", 3))), "[a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.actual, UString(c.expected.c_str()));
    }
}

TEST(UStringTest, ToValue)
{
    EXPECT_EQ(UString("0.75").toValue<float>(), 0.75f);
    EXPECT_EQ(UString(" 4").toValue<float>(), 4.0f);
    EXPECT_EQ(UString("12px").toValue<float>(), 12.0f);
    EXPECT_EQ(UString("1e3").toValue<float>(), 1000.0f);
    EXPECT_EQ(UString("-2.5").toValue<float>(), -2.5f);
    // Parsing stops at the '.', so an int reads 3, not 4.
    EXPECT_EQ(UString("3.9").toValue<int>(), 3);
    // Leading white space is skipped and trailing text after the number is ignored.
    EXPECT_EQ(UString("-17 apples").toValue<int>(), -17);
    EXPECT_EQ(UString("\n\t2147483647").toValue<int>(), 2147483647);
    EXPECT_EQ(UString("18446744073709551615").toValue<unsigned long>(), 18446744073709551615UL);
}

TEST(UStringTest, ToValueFailures)
{
    // The function field names the template instance, so each target type has its own expected
    // text.
    const std::string floatOrigin = "T Halix::UString::toValue() const [with T = float]";
    const std::string intOrigin = "T Halix::UString::toValue() const [with T = int]";
    const std::string ulongOrigin = "T Halix::UString::toValue() const [with T = long unsigned int]";
    struct Case {
        const char* name;
        std::function<void()> operation;
        std::string origin;
        std::string resources;
    };
    // Conversion fails when no number follows the optional white space and sign, or when the value
    // is out of range for T; the resources field carries the input text, cut at its first zero
    // byte.
    const Case cases[] = {
        {"empty text", [] { UString("").toValue<float>(); }, floatOrigin, ""},
        {"no number", [] { UString("px").toValue<float>(); }, floatOrigin, "px"},
        {"sign only", [] { UString("-").toValue<float>(); }, floatOrigin, "-"},
        {"white space only", [] { UString("  ").toValue<int>(); }, intOrigin, "  "},
        {"int out of range", [] { UString("2147483648").toValue<int>(); }, intOrigin, "2147483648"},
        {"unsigned long out of range", [] { UString("18446744073709551616").toValue<unsigned long>(); },
         ulongOrigin, "18446744073709551616"},
        {"resources stop at a zero byte",
         [] {
             bytesOf({'x', '\0', '1'}).toValue<int>();
         },
         intOrigin, "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.operation();
            ADD_FAILURE() << "converted";
        } catch (const Halix::IllegalFormatException& e) {
            EXPECT_EQ(e.getComponent(), "halix-base");
            EXPECT_EQ(e.getMessage(), "Cannot convert string to requested type T");
            EXPECT_EQ(e.getFunction(), c.origin);
            EXPECT_EQ(e.getFileName(), "lib/halix-base/include/Halix/System/UString.h");
            EXPECT_GT(e.getLine(), 0);
            EXPECT_EQ(e.getResources(), c.resources);
        }
    }
}
