/*
 * Exercises the JSON reader and writer. Text enters either as bytes or as wide text and becomes a
 * JSONValue tree, which the helpers hold in a unique_ptr so each test frees it; a null result
 * means the text was refused. Parameterised tables of accepted and refused texts run through both
 * entries. Further tests pin down number reading, the 512-level nesting limit, the compact and
 * pretty layouts, number and escape forms, and that written text reads back to the same tree and
 * the same text.
 */
#include <Halix/System/JSON.h>
#include <Halix/System/UString.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

using Value = std::unique_ptr<JSONValue>;

Value parse(const char* text)
{
    return Value(JSON::Parse(text));
}

Value parse(const wchar_t* text)
{
    return Value(JSON::Parse(text));
}

// JSON::Stringify of a value matches its Stringify(false), so this gives the compact form with ":
// " after keys and ",\n" between object members.
std::wstring compact(const Value& value)
{
    return JSON::Stringify(value.get());
}

// Gives each case's name as a std::string for gtest's test-name generator, so names must be unique
// and hold only letters, digits and underscores.
std::string nameOf(const char* name)
{
    return name;
}

// Guards widen, which maps each byte to one wide unit and therefore matches the byte reading only
// for ASCII text.
bool isAscii(const std::string& bytes)
{
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

std::wstring widen(const std::string& ascii)
{
    return std::wstring(ascii.begin(), ascii.end());
}

// ---------------------------------------------------------------------------------------------
// Reading: accepted texts, checked through the compact writer.

struct AcceptedCase {
    // Used as the test-name suffix through nameOf.
    const char* name;
    // Input for the byte entry, which reads it as UTF-8.
    const char* text;
    // Expected compact output, which escapes every character outside printable ASCII.
    const wchar_t* written;
};

// gtest calls this when printing a parameter, so failures show the case name instead of raw bytes.
void PrintTo(const AcceptedCase& c, std::ostream* os)
{
    *os << c.name;
}

class JSONAcceptedTest : public ::testing::TestWithParam<AcceptedCase> {};

TEST_P(JSONAcceptedTest, ParsesAndWritesBack)
{
    Value value = parse(GetParam().text);
    // ASSERT ends the test on null so compact never receives an empty pointer.
    ASSERT_NE(value, nullptr) << GetParam().text;
    EXPECT_EQ(compact(value), GetParam().written);
}

// The wide entry reads the same characters as UTF-16 code units to the same tree.
TEST_P(JSONAcceptedTest, WideTextReadsTheSame)
{
    // Each character of the byte text becomes wide units before parsing, so both entries must
    // yield the same written form.
    const std::wstring wide = Halix::UString(GetParam().text).toUtf8Wstring();
    Value value = parse(wide.c_str());
    ASSERT_NE(value, nullptr) << GetParam().text;
    EXPECT_EQ(compact(value), GetParam().written);
}

// The table pins reader choices that are easy to break. Literals match in any case, and
// overflowing exponents become infinity, written as the largest double. Duplicate keys keep the
// last value, and keys are written in code-unit order, so "B" precedes "a". Escaped solidus comes
// back unescaped. Unpaired surrogate escapes survive. Raw UTF-8 above U+FFFF is written as a
// surrogate pair.
INSTANTIATE_TEST_SUITE_P(
    JSONTest, JSONAcceptedTest,
    ::testing::Values(
        AcceptedCase{"BlankAroundEmptyObject", " \t\r\n{}\n ", L"{}"},
        AcceptedCase{"BlankInsideEmptyContainers", "[ [ ] , { } ]", L"[[],{}]"},
        AcceptedCase{"TopLevelNumber", "42", L"42"},
        AcceptedCase{"TopLevelString", "\"x\"", L"\"x\""},
        AcceptedCase{"UpperCaseTrue", "TRUE", L"true"},
        AcceptedCase{"MixedCaseFalse", "fAlSe", L"false"},
        AcceptedCase{"UpperCaseNull", "NULL", L"null"},
        AcceptedCase{"LiteralsBeforeSeparators", "[true,False ,nULL]", L"[true,false,null]"},
        AcceptedCase{"UpperCaseExponent", "1E2", L"100"},
        AcceptedCase{"NegativeZero", "-0", L"-0"},
        AcceptedCase{"NegativeFractionExponent", "-1.5e+3", L"-1500"},
        AcceptedCase{"ZeroFraction", "0.25", L"0.25"},
        AcceptedCase{"HugeExponentIsInfinity", "1e999999999", L"1.7976931348623157e+308"},
        AcceptedCase{"HugeNegativeExponentIsZero", "1e-999999999", L"0"},
        AcceptedCase{"ZeroWithHugeExponent", "0e99999999999999999999999999", L"0"},
        AcceptedCase{"ExponentCountBeyondDouble", "[2e400000000000000000000000000000000000000000]", L"[1.7976931348623157e+308]"},
        AcceptedCase{"ManyIntegerDigits", "123456789012345678901234567890", L"1.2345678901234568e+29"},
        AcceptedCase{"NestedArraysKeepTheirShape", "[[1],[2]]", L"[[1],[2]]"},
        AcceptedCase{"LastDuplicateKeyWins", "{\"a\":1,\"a\":2}", L"{\"a\": 2}"},
        AcceptedCase{"KeysInCodeUnitOrder", "{\"b\":1,\"ab\":2,\"a\":3,\"B\":4}",
                     L"{\"B\": 4,\n\"a\": 3,\n\"ab\": 2,\n\"b\": 1}"},
        AcceptedCase{"KeysTakeEscapes", "{\"\\u0041\\n\":0}", L"{\"A\\n\": 0}"},
        AcceptedCase{"SimpleEscapes", "\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"", L"\"\\\"\\\\/\\b\\f\\n\\r\\t\""},
        AcceptedCase{"RawTabInString", "\"a\tb\"", L"\"a\\tb\""},
        AcceptedCase{"EscapedNul", "\"a\\u0000b\"", L"\"a\\u0000b\""},
        AcceptedCase{"UnpairedSurrogateEscapes", "[\"\\udc00\\uD800\"]", L"[\"\\uDC00\\uD800\"]"},
        AcceptedCase{"RawUtf8", "\"\xc3\xb1\xe2\x82\xac\xf0\x9f\x98\x80\"", L"\"\\u00F1\\u20AC\\uD83D\\uDE00\""},
        AcceptedCase{"Delete", "\"\x7f\"", L"\"\\u007F\""}),
    [](const ::testing::TestParamInfo<AcceptedCase>& info) { return nameOf(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Reading: malformed texts. Each must give null and leave nothing behind (the sanitizer build
// reports leaks, overreads and undefined behaviour).

struct MalformedCase {
    const char* name;
    const char* text;
};

void PrintTo(const MalformedCase& c, std::ostream* os)
{
    *os << c.name;
}

class JSONMalformedTest : public ::testing::TestWithParam<MalformedCase> {};

// The byte entry must refuse every text; the wide entry is tried only where widening keeps the
// same characters.
TEST_P(JSONMalformedTest, GivesNull)
{
    EXPECT_EQ(parse(GetParam().text), nullptr) << GetParam().text;
    const std::string bytes = GetParam().text;
    if (isAscii(bytes)) {
        EXPECT_EQ(parse(widen(bytes).c_str()), nullptr) << "wide: " << bytes;
    }
}

// Refused forms include form feed and vertical tab between tokens, leading zeros, plus signs, bare
// points and exponents, and literals other than true, false and null. Also refused are raw control
// characters in strings, a UTF-8 byte order mark, malformed or overlong UTF-8, encoded surrogates
// and lone non-UTF-8 bytes. HugeExponentWithGarbage shows that an overflowing exponent still gets
// its trailing-text check.
INSTANTIATE_TEST_SUITE_P(
    JSONTest, JSONMalformedTest,
    ::testing::Values(
        MalformedCase{"Empty", ""},
        MalformedCase{"OnlyWhitespace", " \t\r\n "},
        MalformedCase{"FormFeedBetweenTokens", "[1,\f2]"},
        MalformedCase{"VerticalTabAsWhitespace", "\v{}"},
        MalformedCase{"TrailingComma", "[1,]"},
        MalformedCase{"LeadingComma", "[,1]"},
        MalformedCase{"DoubleComma", "[1,,2]"},
        MalformedCase{"MissingComma", "[1 2]"},
        MalformedCase{"TrailingCommaInObject", "{\"a\":1,}"},
        MalformedCase{"UnquotedKey", "{a:1}"},
        MalformedCase{"MissingColon", "{\"a\" 1}"},
        MalformedCase{"MissingMemberValue", "{\"a\":}"},
        MalformedCase{"MissingMemberComma", "{\"a\":1 \"b\":2}"},
        MalformedCase{"MismatchedBracket", "[1}"},
        MalformedCase{"LoneClosingBracket", "]"},
        MalformedCase{"OpenArray", "["},
        MalformedCase{"OpenObject", "{"},
        MalformedCase{"ArrayCutAfterComma", "[1,"},
        MalformedCase{"ObjectCutAfterKey", "{\"a\""},
        MalformedCase{"ObjectCutAfterColon", "{\"a\":"},
        MalformedCase{"NestedCut", "{\"a\":[{\"b\":[1,2"},
        MalformedCase{"LeadingZero", "01"},
        MalformedCase{"NegativeLeadingZero", "-01"},
        MalformedCase{"LoneMinus", "-"},
        MalformedCase{"MinusBeforeLetter", "-x"},
        MalformedCase{"PlusSign", "+1"},
        MalformedCase{"LeadingPoint", ".5"},
        MalformedCase{"TrailingPoint", "1."},
        MalformedCase{"BareExponent", "1e"},
        MalformedCase{"SignedBareExponent", "1e+"},
        MalformedCase{"HugeExponentWithGarbage", "1e999999999x"},
        MalformedCase{"Infinity", "Infinity"},
        MalformedCase{"NaN", "NaN"},
        MalformedCase{"ShortLiteral", "nul"},
        MalformedCase{"LiteralWithTail", "truex"},
        MalformedCase{"TrailingGarbage", "{} x"},
        MalformedCase{"TwoValues", "1 2"},
        MalformedCase{"UnterminatedString", "\"abc"},
        MalformedCase{"UnterminatedKey", "{\"abc"},
        MalformedCase{"BackslashAtEnd", "\"\\"},
        MalformedCase{"UnknownEscape", "\"\\x41\""},
        MalformedCase{"ShortUnicodeEscape", "\"\\u12\""},
        MalformedCase{"UnicodeEscapeAtEnd", "\"\\u12"},
        MalformedCase{"NonHexUnicodeEscape", "\"\\u12G4\""},
        MalformedCase{"RawLineFeedInString", "\"a\nb\""},
        MalformedCase{"RawControlCharacter", "\"\x01\""},
        MalformedCase{"RawEscapeCharacter", "[\"\x1b\"]"},
        MalformedCase{"Utf8ByteOrderMark", "\xef\xbb\xbf{}"},
        MalformedCase{"Utf8TruncatedSequence", "\"\xc3\""},
        MalformedCase{"Utf8TruncatedAtEnd", "\"a\xe2\x82"},
        MalformedCase{"Utf8StrayContinuation", "\"\x80\""},
        MalformedCase{"Utf8InvalidByte", "\"\xff\""},
        MalformedCase{"Utf8Overlong", "\"\xc0\xaf\""},
        MalformedCase{"Utf8OverlongThreeBytes", "\"\xe0\x80\xaf\""},
        MalformedCase{"Utf8EncodedLoneSurrogate", "\"\xed\xa0\x80\""},
        MalformedCase{"Utf8AboveUnicode", "\"\xf4\x90\x80\x80\""},
        MalformedCase{"Latin1Byte", "{\"a\":\"\xf1\"}"}),
    [](const ::testing::TestParamInfo<MalformedCase>& info) { return nameOf(info.param.name); });

TEST(JSONTest, WideByteOrderMarkFails)
{
    // A byte order mark is refused on the wide entry too, not skipped as whitespace.
    EXPECT_EQ(parse(L"\xFEFF{}"), nullptr);
}

TEST(JSONTest, ByteTextEndsAtTheFirstNul)
{
    // The array keeps the bytes after the embedded NUL, but the byte entry stops there and sees
    // only "{}".
    const char text[] = "{}\0garbage";
    Value value = parse(text);
    ASSERT_NE(value, nullptr);
    EXPECT_TRUE(value->IsObject());
    EXPECT_EQ(value->CountChildren(), 0u);
}

TEST(JSONTest, StringContents)
{
    Value escaped = parse("\"\\/\\u00e9\"");
    ASSERT_NE(escaped, nullptr);
    EXPECT_EQ(escaped->AsString(), std::wstring(L"/\u00e9"));

    // The escaped NUL is kept inside the string, so its length is 3 rather than ending at the NUL.
    Value nul = parse("\"a\\u0000b\"");
    ASSERT_NE(nul, nullptr);
    EXPECT_EQ(nul->AsString(), std::wstring(L"a\0b", 3));

    Value tab = parse("\"\t\"");
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->AsString(), L"\t");

    // Raw UTF-8 above U+FFFF becomes a surrogate pair; escapes stay single units.
    Value pair = parse("[\"\xf0\x9f\x98\x80\", \"\\ud83d\\ude00\"]");
    ASSERT_NE(pair, nullptr);
    // Both the raw four-byte sequence and the two escapes must give this same pair of units.
    const std::wstring expected{static_cast<wchar_t>(0xD83D), static_cast<wchar_t>(0xDE00)};
    EXPECT_EQ(pair->Child(std::size_t{0})->AsString(), expected);
    EXPECT_EQ(pair->Child(std::size_t{1})->AsString(), expected);
}

// Numbers read as the nearest double, however many digits, through both entries.
TEST(JSONTest, NumbersReadAsTheNearestDouble)
{
    // Boundary texts: tenths with no exact binary form, a value one above 2^53, the smallest
    // normal and subnormal doubles, and the largest double.
    const char* const texts[] = {"0.3",
                                 "1e-2",
                                 "12.5e1",
                                 "0.125",
                                 "1e0",
                                 "0.35",
                                 "3.141592653589793",
                                 "0.3333333333333333",
                                 "123456789012345678",
                                 "9007199254740993",
                                 "1e-7",
                                 "2.2250738585072011e-308",
                                 "4.9e-324",
                                 "1.7976931348623157e308"};
    // Each integer is paired with each fraction, giving 20 negative texts with up to 40 fraction
    // digits, well beyond what a double holds exactly.
    const char* const integers[] = {"999999999999999", "1234567890123456", "98765432109876543",
                                    "12345678901234567890123"};
    const char* const fractions[] = {"123456789012345", "12345678901234567890123", "123456789012345678901234",
                                     "1234567890123456789012345", "3333333333333333333333333333333333333333"};
    std::vector<std::string> cases(std::begin(texts), std::end(texts));
    for (const char* integer : integers) {
        for (const char* fraction : fractions) {
            cases.push_back(std::string("-") + integer + "." + fraction);
        }
    }
    for (const std::string& text : cases) {
        // strtod serves as the reference for the nearest double; exact equality is required, so
        // any rounding slip in either entry shows.
        const double expected = std::strtod(text.c_str(), nullptr);
        const std::string array = "[" + text + "]";
        Value bytes = parse(array.c_str());
        // All these texts are ASCII, so widening keeps them intact for the wide entry.
        Value wide = parse(widen(array).c_str());
        ASSERT_NE(bytes, nullptr) << text;
        ASSERT_NE(wide, nullptr) << text;
        EXPECT_EQ(bytes->Child(std::size_t{0})->AsNumber(), expected) << text;
        EXPECT_EQ(wide->Child(std::size_t{0})->AsNumber(), expected) << text;
    }

    // Negative zero must keep its sign bit even though it compares equal to 0.0.
    Value negativeZero = parse("-0");
    EXPECT_EQ(negativeZero->AsNumber(), 0.0);
    EXPECT_TRUE(std::signbit(negativeZero->AsNumber()));
    EXPECT_TRUE(std::isinf(parse("1e999999999")->AsNumber()));
    EXPECT_TRUE(std::isinf(parse("-1e999999999")->AsNumber()));
    // 0.0001e400 is 1e396, beyond the double range, so it reads as infinity even though its
    // exponent alone is in range.
    EXPECT_TRUE(std::isinf(parse("0.0001e400")->AsNumber()));
    EXPECT_EQ(parse("1e-999999999")->AsNumber(), 0.0);
    // -1e-400 underflows to zero but keeps the minus sign.
    EXPECT_TRUE(std::signbit(parse("-1e-400")->AsNumber()));
}

TEST(JSONTest, ScannersStopAtTheFirstForeignCharacter)
{
    const wchar_t* text = L"123x";
    const wchar_t* cursor = text;
    // ParseInt reads 123 and leaves the cursor on 'x'; a second call finds no digit, returns 0 and
    // does not move.
    EXPECT_EQ(JSON::ParseInt(&cursor), 123.0);
    EXPECT_EQ(cursor, text + 3);
    EXPECT_EQ(JSON::ParseInt(&cursor), 0.0);
    EXPECT_EQ(cursor, text + 3);

    const wchar_t* fraction = L"5]";
    cursor = fraction;
    // ParseDecimal reads the digits after a point, here "5" as 5 * 0.1, and must give exactly that
    // product.
    EXPECT_EQ(JSON::ParseDecimal(&cursor), 5 * 0.1);
    EXPECT_EQ(cursor, fraction + 1);

    const wchar_t* blank = L" \t\r\n";
    cursor = blank;
    // SkipWhitespace returns false once it reaches the terminator, leaving the cursor on it.
    EXPECT_FALSE(JSON::SkipWhitespace(&cursor));
    EXPECT_EQ(*cursor, L'\0');

    const wchar_t* body = L"ab\\n\"rest";
    cursor = body;
    std::wstring out = L"old";
    // ExtractString starts just after an opening quote, replaces the old contents of out, decodes
    // escapes and leaves the cursor after the closing quote.
    EXPECT_TRUE(JSON::ExtractString(&cursor, out));
    EXPECT_EQ(out, L"ab\n");
    EXPECT_EQ(std::wstring(cursor), L"rest");
}

TEST(JSONTest, ValueParserLeavesTheCursorAfterTheValue)
{
    const wchar_t* text = L"[1, {\"a\": null}] tail";
    const wchar_t* cursor = text;
    // JSONValue::Parse reads one value and leaves any trailing text for the caller.
    Value value(JSONValue::Parse(&cursor));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(std::wstring(cursor), L" tail");

    const wchar_t* blank = L" 1";
    cursor = blank;
    // JSONValue::Parse does not skip leading whitespace, so the whole-text entry must skip it
    // before calling.
    EXPECT_EQ(Value(JSONValue::Parse(&cursor)), nullptr);  // no whitespace skipped before a value
}

// ---------------------------------------------------------------------------------------------
// Nesting: the depth limit keeps a hostile text from exhausting the stack.

std::string nested(const std::string& open, const std::string& close, std::size_t depth)
{
    // nested("[", "]", 2) gives "[[1]]"; the depth counts open strings around a single number.
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) {
        text += open;
    }
    text += "1";
    for (std::size_t i = 0; i < depth; ++i) {
        text += close;
    }
    return text;
}

// 512 levels pass whether they are arrays, objects or a mix: 256 pairs of "[{" also make 512
// levels.
TEST(JSONTest, NestingUpTo512LevelsIsAccepted)
{
    Value arrays = parse(nested("[", "]", 512).c_str());
    ASSERT_NE(arrays, nullptr);
    const JSONValue* inner = arrays.get();
    // Walks every level to prove the tree has the full depth and not a flattened shape.
    for (int level = 0; level < 512; ++level) {
        ASSERT_TRUE(inner->IsArray());
        inner = inner->AsArray()[0];
    }
    EXPECT_TRUE(inner->IsNumber());
    EXPECT_NE(parse(nested("{\"k\":", "}", 512).c_str()), nullptr);
    EXPECT_NE(parse(nested("[{\"k\":", "}]", 256).c_str()), nullptr);
}

TEST(JSONTest, NestingBeyond512LevelsFails)
{
    EXPECT_EQ(parse(nested("[", "]", 513).c_str()), nullptr);
    EXPECT_EQ(parse(nested("{\"k\":", "}", 513).c_str()), nullptr);
    // 256 pairs of object and array make 512 levels; the outer "[" makes 513, one past the limit.
    EXPECT_EQ(parse(("[" + nested("{\"k\":[", "]}", 256) + "]").c_str()), nullptr);
    // 100000 unclosed brackets must fail at the depth limit rather than by recursing until the
    // stack runs out.
    EXPECT_EQ(parse(std::string(100000, '[').c_str()), nullptr);
    EXPECT_EQ(parse(nested("[", "]", 100000).c_str()), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Writing.

Value workedExample()
{
    // The root gets "b" before "a"; the expected texts list "a" first, so output follows key order
    // and not insertion order.
    JSONObject inner;
    inner[L"c"] = new JSONValue(true);
    JSONArray numbers{new JSONValue(1), new JSONValue(2)};
    JSONObject root;
    root[L"b"] = new JSONValue(inner);
    root[L"a"] = new JSONValue(numbers);
    return std::make_unique<JSONValue>(root);
}

TEST(JSONTest, PrettyLayoutOfTheWorkedExample)
{
    // Pretty layout indents two spaces per level and puts each object member on its own line;
    // array elements stay joined by "," on one line.
    EXPECT_EQ(workedExample()->Stringify(true), L"{\n"
                                                L"  \"a\": [\n"
                                                L"    1,2\n"
                                                L"  ],\n"
                                                L"  \"b\": {\n"
                                                L"    \"c\": true\n"
                                                L"  }\n"
                                                L"}");
}

TEST(JSONTest, CompactLayoutBreaksOnlyBetweenObjectMembers)
{
    const Value value = workedExample();
    EXPECT_EQ(value->Stringify(false), L"{\"a\": [1,2],\n\"b\": {\"c\": true}}");
    EXPECT_EQ(JSON::Stringify(value.get()), value->Stringify(false));
    // StringifyImpl(0) is the compact form and StringifyImpl(1) the pretty one.
    EXPECT_EQ(value->StringifyImpl(0), value->Stringify(false));
    EXPECT_EQ(value->StringifyImpl(1), value->Stringify(true));
    // A null value writes as an empty string.
    EXPECT_EQ(JSON::Stringify(nullptr), L"");
}

TEST(JSONTest, PrettyLayoutOfEmptyAndSuccessiveContainers)
{
    // Empty containers still get the line break, an indent line and the closing line.
    EXPECT_EQ(JSONValue(JSONArray()).Stringify(true), L"[\n  \n]");
    EXPECT_EQ(JSONValue(JSONObject()).Stringify(true), L"{\n  \n}");

    JSONArray twoObjects{new JSONValue(JSONObject{{L"x", new JSONValue(1)}}),
                         new JSONValue(JSONObject{{L"y", new JSONValue(JSONArray())}})};
    EXPECT_EQ(JSONValue(twoObjects).Stringify(true), L"[\n"
                                                     L"  {\n"
                                                     L"    \"x\": 1\n"
                                                     L"  },{\n"
                                                     L"    \"y\": [\n"
                                                     L"      \n"
                                                     L"    ]\n"
                                                     L"  }\n"
                                                     L"]");
    // Indent(n) gives 2*(n-1) spaces for n of at least 1, and nothing for 0: Indent(3) is four
    // spaces.
    EXPECT_EQ(JSONValue::Indent(0), L"");
    EXPECT_EQ(JSONValue::Indent(1), L"");
    EXPECT_EQ(JSONValue::Indent(3), L"    ");
}

TEST(JSONTest, NumberForms)
{
    struct Case {
        double value;
        const wchar_t* written;
    };
    // Each number takes whichever of plain or exponent form is no longer: 100 stays "100", 1e15
    // becomes "1e+15" and 0.0001 "1e-04", with the exponent padded to two digits. NaN writes as
    // null, and infinities write as the largest double of their sign.
    const Case cases[] = {
        {1.0, L"1"},
        {0.5, L"0.5"},
        {100.0, L"100"},
        {-2.25, L"-2.25"},
        {1e15, L"1e+15"},
        {123456789012345.0, L"123456789012345"},
        {1234567890123456.0, L"1234567890123456"},
        {0.0001, L"1e-04"},
        {0.00001, L"1e-05"},
        {1.0 / 3.0, L"0.3333333333333333"},
        {0.1 + 0.2, L"0.30000000000000004"},
        {0.2f, L"0.20000000298023224"},
        {-0.0, L"-0"},
        {1e100, L"1e+100"},
        {std::numeric_limits<double>::max(), L"1.7976931348623157e+308"},
        {std::numeric_limits<double>::denorm_min(), L"5e-324"},
        {std::numeric_limits<double>::quiet_NaN(), L"null"},
        {std::numeric_limits<double>::infinity(), L"1.7976931348623157e+308"},
        {-std::numeric_limits<double>::infinity(), L"-1.7976931348623157e+308"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JSONValue(c.value).Stringify(false), c.written) << c.value;
    }
}

// A written number reads back as the same double and is never longer than its 17 significant
// digits, next to powers of ten, at ties and for any bit pattern.
TEST(JSONTest, WrittenNumbersReadBackAsTheSameDouble)
{
    // Collects doubles near each power of ten from 1e-6 to 1e16, with 20 neighbours on each side,
    // where the shortest form is hardest to choose.
    std::vector<double> values;
    for (int k = -6; k <= 16; ++k) {
        const double power = std::pow(10.0, k);
        double below = power;
        double above = power;
        for (int step = 0; step < 20; ++step) {
            values.push_back(below);
            values.push_back(above);
            below = std::nextafter(below, 0.0);
            above = std::nextafter(above, 1e300);
        }
    }
    // A fixed seed makes every run test the same values.
    std::mt19937_64 random(2026);
    for (int i = 0; i < 20000; ++i) {
        // Raw bit patterns cover subnormals, both zeros, NaN and infinities; the non-finite ones
        // are skipped below.
        std::uint64_t bits = random();
        double anyDouble;
        std::memcpy(&anyDouble, &bits, sizeof(anyDouble));
        values.push_back(anyDouble);
        // random() % 24 gives 0 to 23, so the scale runs from 1e-7 to 1e16.
        const int decade = static_cast<int>(random() % 24) - 7;
        // The top 53 bits scaled by 2^-53 give a value in [0, 1) with a full mantissa.
        values.push_back(std::ldexp(static_cast<double>(random() >> 11), -53) * std::pow(10.0, decade));
        // Odd multiples of small powers of two: many are ties at the fifteenth digit.
        values.push_back(-std::ldexp(static_cast<double>((random() >> 12) | 1), -static_cast<int>(random() % 60)));
    }
    values.insert(values.end(), {1234567890123.125, 1234567890123.375, 999999999999999.5, 0.000099999999999999995});
    for (const double value : values) {
        if (!std::isfinite(value)) {
            continue;
        }
        const std::wstring written = JSONValue(value).Stringify(false);
        const Value reread = parse(written.c_str());
        ASSERT_NE(reread, nullptr) << value;
        ASSERT_EQ(reread->AsNumber(), value) << Halix::UString(written).c_str();
        // Catches a -0 that reads back as +0, since the two compare equal.
        ASSERT_EQ(std::signbit(reread->AsNumber()), std::signbit(value)) << value;
        char longest[40];
        std::snprintf(longest, sizeof(longest), "%.17g", value);
        // %.17g always round-trips, so the written text must never be longer than it.
        ASSERT_LE(written.size(), std::strlen(longest)) << longest;
    }
}

// The text written for an infinite number reads back as the largest double of its sign (a file
// loader refuses a number beyond the range), which a float holds as that infinity: saved files load.
TEST(JSONTest, InfiniteNumbersReadBackWithTheirSign)
{
    for (double infinity : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
        // The writer turns infinity into the largest double, which the reader accepts; the float
        // cast is expected to give back the infinity.
        const std::wstring written = JSONValue(infinity).Stringify(false);
        const Value reread = parse(written.c_str());
        ASSERT_NE(reread, nullptr) << infinity;
        ASSERT_TRUE(reread->IsNumber()) << infinity;
        EXPECT_EQ(reread->AsNumber(), std::copysign(std::numeric_limits<double>::max(), infinity));
        EXPECT_EQ(static_cast<float>(reread->AsNumber()), static_cast<float>(infinity));
    }
}

TEST(JSONTest, StringEscapes)
{
    struct Case {
        std::wstring text;
        const wchar_t* written;
    };
    const Case cases[] = {
        {L"plain / solidus", L"\"plain / solidus\""},
        {L"\"\\", L"\"\\\"\\\\\""},
        {L"\b\f\n\r\t", L"\"\\b\\f\\n\\r\\t\""},
        {std::wstring(L"\0\x01\x1f", 3), L"\"\\u0000\\u0001\\u001F\""},
        {L"\u00e9", L"\"\\u00E9\""},
        {L"\x7f", L"\"\\u007F\""},
        {L"\xabcd", L"\"\\uABCD\""},
        {std::wstring{static_cast<wchar_t>(0xD83D), static_cast<wchar_t>(0xDE00)}, L"\"\\uD83D\\uDE00\""},
        {std::wstring(1, static_cast<wchar_t>(0x1F600)), L"\"\\uF600\""},  // lowest 16 bits only
        {L"", L"\"\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JSONValue::StringifyString(c.text), c.written);
        // Scalars ignore the pretty flag, so both writers must agree.
        EXPECT_EQ(JSONValue(c.text).Stringify(true), c.written);
    }
}

// Long texts and strings, with and without escapes, come out whole.
TEST(JSONTest, LongTextsAreWrittenWhole)
{
    // 30000 accented units each become a six-unit escape, so long escaped output must come out
    // whole.
    const std::wstring plain(100000, L'x');
    const std::wstring accented(30000, L'\u00e9');
    JSONArray items;
    for (int i = 0; i < 3000; ++i) {
        items.push_back(new JSONValue(i * 0.5));
    }
    JSONObject members;
    members[L"a"] = new JSONValue(plain);
    members[L"b"] = new JSONValue(accented);
    members[L"c"] = new JSONValue(items);
    const JSONValue tree(members);

    std::wstring expected = L"{\"a\": \"" + plain + L"\",\n\"b\": \"";
    for (int i = 0; i < 30000; ++i) {
        expected += L"\\u00E9";
    }
    expected += L"\",\n\"c\": [";
    for (int i = 0; i < 3000; ++i) {
        // The expected numbers come from the writer itself, so this checks joining and layout, not
        // number forms.
        expected += (i == 0 ? L"" : L",") + JSONValue(i * 0.5).Stringify(false);
    }
    expected += L"]}";
    EXPECT_EQ(tree.Stringify(false), expected);

    // Read back through the byte entry: the escapes become the accented text again.
    const std::wstring written = tree.Stringify(true);
    // The pretty text is all ASCII, so copying each unit to a byte gives valid input for the byte
    // entry.
    Value back = parse(std::string(written.begin(), written.end()).c_str());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Child(L"b")->AsString(), accented);
    EXPECT_EQ(back->Stringify(true), written);
}

// Whatever the writer produces, the reader accepts, and reading it back writes the same text.
TEST(JSONTest, WrittenTextReadsBackToTheSameTree)
{
    JSONObject members;
    members[L"numbers"] = new JSONValue(JSONArray{new JSONValue(0.1 + 0.2), new JSONValue(-0.0), new JSONValue(1e-7),
                                                  new JSONValue(std::numeric_limits<double>::quiet_NaN())});
    // 13 units, keeping the embedded NUL and a lone high surrogate that the wide-string literal
    // alone would cut at the NUL.
    members[L"text \u00e9\x01\""] = new JSONValue(std::wstring(L"tab\tnul\0end \xD800", 13));
    // An empty key and an empty array nested inside another array check the edges of key writing
    // and layout.
    members[L""] = new JSONValue(JSONObject{{L"deep", new JSONValue(JSONArray{new JSONValue(JSONArray())})}});
    members[L"flags"] = new JSONValue(JSONArray{new JSONValue(true), new JSONValue(false), new JSONValue()});
    const JSONValue tree(members);

    for (bool pretty : {false, true}) {
        const std::wstring text = tree.Stringify(pretty);
        for (wchar_t c : text) {
            // Every unit written is a line break or printable ASCII, whatever the tree holds.
            EXPECT_TRUE(c == L'\n' || (c >= 0x20 && c <= 0x7E)) << static_cast<int>(c);
        }
        Value back = parse(text.c_str());
        ASSERT_NE(back, nullptr) << pretty;
        // Writing the reread tree must give back the same text in the same layout.
        EXPECT_EQ(back->Stringify(pretty), text);
        // NaN is written as null, so it comes back as a null value, not a number.
        EXPECT_TRUE(back->Child(L"numbers")->Child(std::size_t{3})->IsNull());
        EXPECT_EQ(back->Child(L"text \u00e9\x01\"")->AsString(), std::wstring(L"tab\tnul\0end \xD800", 13));
    }
}

}  // namespace
