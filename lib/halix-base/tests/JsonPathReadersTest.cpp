// Every JsonPath reader against one fixture file: each row names the reader, the member (a
// "/"-separated walk, see TestSupport::walk), the required flag and the outcome, either the value
// as text or the exception with its exact message and resources.

#include <Halix/System/JsonPath.h>

#include "support/JsonPathReaders.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Halix;
using namespace Halix::TestSupport;

namespace {

// Name of the fixture file, used in three places. SetUpTestSuite loads the document from it. The
// root JsonPath in the test receives it as its third argument. fails() puts it between brackets at
// the end of most expected failure texts. The loaded document and the expected messages therefore
// always agree on the name, and renaming the fixture needs only this line. It is a pointer
// constant, so it already holds its value when the table's initializers call fails() during static
// initialization.
const char* const fixtureName = "JsonPathReaders.json";

// Builds the exact text a row expects when the reader throws: the exception's type name, a colon
// and space, the message, a space, then the fixture name in brackets. For example, fails("Cannot
// read required field \"root.absent\"!") yields IllegalFormatException: Cannot read required field
// "root.absent"! [JsonPathReaders.json]. The comparison is character for character, so any change
// to this layout must match the text that outcomeOf produces for an exception.
std::string fails(const std::string& message)
{
    // The first + joins a literal to the std::string message, so every later + also works on a
    // std::string. Appending the char pointer fixtureName is therefore well formed, and no two
    // pointers are ever added together.
    return "IllegalFormatException: " + message + " [" + fixtureName + "]";
}

// The failures that carry no resources text.
std::string failsBare(const std::string& message)
{
    // Same layout as fails() but with nothing between the brackets. Only the
    // ReadFloatKeyframesRequiredText row expects it. So for that one case, a required plain text
    // member given to readFloatKeyframes, the failure carries an empty resources text, while the
    // reader's other failures carry the fixture name.
    return "IllegalFormatException: " + message + " []";
}

// Same layout as fails(), but the caller chooses the bracketed text instead of the fixture name.
// This suits a failure whose resources text is something other than the file. For example,
// failsParsing("M", "abc") gives IllegalFormatException: M [abc].
std::string failsParsing(const std::string& message, const std::string& text)
{
    // No separator is added inside the brackets, so the text is copied as given, including when it
    // is empty. An empty text gives the same result as failsBare.
    return "IllegalFormatException: " + message + " [" + text + "]";
}

// Accepted easing names, in the exact order and punctuation the unknown-value message lists them,
// with the closing period included. Rows append this after "Must be one of: ". Within one
// translation unit, dynamic initialization follows definition order, so these std::string
// constants must stay above readerCases, whose initializers read them. "Undefined" is not in the
// list: the row naming it fails, while an optional empty text or number reads as Undefined.
const std::string easingNames =
    "\"Linear\", \"EaseIn\", \"EaseOut\", \"EaseInOut\", \"QuadraticIn\", \"QuadraticOut\", \"QuadraticInOut\".";
// Accepted interpolation names, used by the readInterpolationType failure rows. The list has six
// names, but the ReadFloatKeyframesCubicBezier row shows that a keyframe track rejects CubicBezier
// and plays only Constant, Linear or QuadraticBezier. Being on this list therefore does not make a
// name valid inside a track.
const std::string interpolationNames =
    "\"Constant\", \"Linear\", \"QuadraticBezier\", \"CubicBezier\", \"QuinticBezier\", \"CubicHermiteSpline\".";
// Accepted reference-scale names, written as adjacent literals that the compiler joins into one
// string. Each piece must end with its ", " separator. The rows expect readRefScale to print
// ViewportSize as 5 and NoScale as 9, their places in this list counted from one. An absent
// optional member prints 0, and the text "Unset" is refused by name.
const std::string refScaleNames =
    "\"ImageSize\", \"ImageSize_KeepAspectRatio_FitRect\", \"ImageSize_KeepAspectRatio_FromX\", "
    "\"ImageSize_KeepAspectRatio_FromY\", \"ViewportSize\", \"ViewportSize_KeepAspectRatio_FitRect\", "
    "\"ViewportSize_KeepAspectRatio_FromX\", \"ViewportSize_KeepAspectRatio_FromY\", \"NoScale\".";

// One table row. The rows are brace-initialized in field order, so reordering, inserting or
// removing a field shifts the meaning of every row below. The struct is copied into the gtest
// parameter generator by ValuesIn and read back through GetParam.
struct ReaderCase {
    // Suffix of the generated test name, through the generator at the instantiation. gtest
    // requires each one to be non-empty, unique across the table, and made only of letters, digits
    // and underscores. A duplicate or a punctuated name makes the instantiation fail rather than
    // just one row.
    const char* name;
    // Key looked up in the map returned by jsonPathReaders(). The whole text is the key,
    // parentheses included. "asArray(2,4)", "isInt(true)" and "readBool(true)" are therefore
    // separate entries, and a new argument combination needs its own entry there, not just a new
    // row here.
    const char* reader;
    // Text handed to walk(), which fills the name for the reader and returns the path to call it
    // on. As the rows' messages show, "absent/b" reads "b" under root.absent. A trailing slash, as
    // in "numbers[1]/" or "five/", leaves an empty name, and that reads the walked path itself.
    const char* member;
    // Passed unchanged as the reader's third argument. Many members appear twice, once required
    // and once optional, because the flag often decides between a default (the rows' 9s, "default"
    // or Undefined) and a "Cannot read required field" failure. Some readers ignore it for certain
    // inputs, such as readVector3f on JSON null.
    bool required;
    // Exact text the outcome must equal. It is a std::string rather than a pointer because failure
    // rows build it at start-up with fails(), failsBare() or the name lists. Success rows give
    // literals in the printed forms used by outcomeOf: "(1, 9)" for records, "{1, 2.5, -3}" for
    // lists, "shared empty" for the shared empty object or array, and keyframe tracks as easing,
    // interpolation, loop mode and keys.
    std::string expected;
};

// Lets gtest print a row readably when a test fails, instead of dumping its bytes. It sits in the
// same unnamed namespace as ReaderCase, so argument-dependent lookup finds it from inside gtest's
// printing code.
std::ostream& operator<<(std::ostream& out, const ReaderCase& row)
{
    // The output shows the reader key, the quoted member and the flag as a word, but not the row
    // name. For example, the AsArrayBoundedMissing row prints asArray(2,4)("absent", optional).
    // The name appears in the test's own name instead.
    return out << row.reader << "(\"" << row.member << "\", " << (row.required ? "required" : "optional") << ")";
}

// clang-format off
const ReaderCase readerCases[] = {
    // Navigation.
    {"GetAttributeOfMember", "getAttribute", "five", true, "root.five number"},
    {"GetAttributeEmptyNameIsThePathItself", "getAttribute", "numbers[1]/", true, "root.numbers[1] number"},
    {"GetAttributeThroughMissingKeepsGrowing", "getAttribute", "absent/deeper/x", false, "root.absent.deeper.x undefined"},
    {"GetAttributeFindsJsonNull", "getAttribute", "nullValue", true, "root.nullValue null"},
    {"GetAttributeRequiredMissing", "getAttribute", "absent", true, fails("Cannot read required field \"root.absent\"!")},
    {"GetAttributeRequiredUnderNoValue", "getAttribute", "absent/b", true, fails("Cannot get required attribute \"root.absent.b\"!")},
    {"GetAttributeRequiredOfScalarMember", "getAttribute", "five/x", true, fails("Cannot read required field \"root.five.x\"!")},
    {"ReadValueRequiredUnderNoValue", "readValue", "absent/b", true, fails("Cannot check attribute \"b\" from NULL JsonPath at \"root.absent\"!")},
    {"ReadValueEmptyNameUnderNoValue", "readValue", "absent/", true, "undefined"},
    {"ReadValueRequiredMissingOnObject", "readValue", "absent", true, "undefined"},
    {"ReadValueCaseMatters", "readValue", "Five", false, "undefined"},
    {"ReadValueMemberOfArray", "readValue", "numbers/x", false, "undefined"},
    {"ReadValueMemberOfJsonNull", "readValue", "nullValue/x", false, "undefined"},

    // Kind tests.
    {"IsDefinedJsonNull", "isDefined", "nullValue", false, "true"},
    {"IsDefinedMissing", "isDefined", "absent", false, "false"},
    {"IsNullJsonNull", "isNull", "nullValue", false, "true"},
    {"IsObjectJsonNull", "isObject", "nullValue", false, "false"},
    {"IsNumberJsonNull", "isNumber", "nullValue", false, "false"},
    {"IsBoolOfBool", "isBool", "boolFalse", false, "true"},
    {"IsStringOfEmptyText", "isString", "emptyText", false, "true"},
    {"IsArrayOfObject", "isArray", "emptyObject", false, "false"},
    {"IsNumberUnderNoValue", "isNumber", "absent/five", false, "false"},
    {"IsIntCheckedFraction", "isInt(true)", "oneHalf", false, "false"},
    {"IsIntCheckedNegativeFraction", "isInt(true)", "minusTwoHalf", false, "false"},
    {"IsIntCheckedWhole", "isInt(true)", "two", false, "true"},
    {"IsIntUncheckedFraction", "isInt(false)", "oneHalf", false, "true"},
    {"IsIntOfText", "isInt(false)", "textFive", false, "false"},
    {"IsColorThree", "isColor", "colorThree", false, "true"},
    {"IsColorFour", "isColor", "colorFour", false, "true"},
    {"IsColorTwo", "isColor", "colorTwo", false, "false"},
    {"IsColorFive", "isColor", "colorFive", false, "false"},
    {"IsColorWithText", "isColor", "colorWithText", false, "false"},
    {"IsVector2fArrayFormatPair", "isVector2fArrayFormat", "pair", false, "true"},
    {"IsVector2fArrayFormatTriple", "isVector2fArrayFormat", "triple", false, "false"},
    {"IsVector3fArrayFormatTriple", "isVector3fArrayFormat", "triple", false, "true"},
    {"IsVector3fArrayFormatWithText", "isVector3fArrayFormat", "tripleWithText", false, "false"},
    {"IsNullOrEmptyObject", "isNullOrEmpty", "emptyObject", false, "true"},
    {"IsNullOrEmptyArray", "isNullOrEmpty", "emptyArray", false, "true"},
    {"IsNullOrEmptyJsonNull", "isNullOrEmpty", "nullValue", false, "true"},
    {"IsNullOrEmptyMissing", "isNullOrEmpty", "absent", false, "true"},
    {"IsNullOrEmptyEmptyText", "isNullOrEmpty", "emptyText", false, "false"},
    {"IsNullOrEmptyZero", "isNullOrEmpty", "zero", false, "false"},
    {"IsNullOrEmptyFalse", "isNullOrEmpty", "boolFalse", false, "false"},

    // Objects and arrays.
    {"AsObjectOfObject", "asObject", "vectorExtraKeys", false, "4 members"},
    {"AsObjectMissing", "asObject", "absent", false, fails("Cannot read required field \"root.absent\"!")},
    {"AsObjectOfNumber", "asObject", "five", false, fails("Cannot read field \"root.five\": a number where an object is needed!")},
    {"AsObjectUnderNoValue", "asObject", "absent/b", false, fails("Cannot check attribute \"b\" from NULL JsonPath at \"root.absent\"!")},
    {"AsObjectEmptyNameOnNoValue", "asObject", "absent/", false, fails("Cannot read required field \"root.absent\"!")},
    {"GetObjectAttributeOfObject", "getObjectAttribute", "alignRight", false, "root.alignRight"},
    {"GetObjectAttributeMissing", "getObjectAttribute", "absent", false, "no value"},
    {"GetObjectAttributeOfNull", "getObjectAttribute", "nullValue", false, "root.nullValue"},
    {"GetObjectAttributeOfText", "getObjectAttribute", "emptyText", false, fails("Cannot read field \"root.emptyText\": a string where an object is needed!")},
    {"GetObjectAttributeOfArray", "getObjectAttribute", "numbers", false, fails("Cannot read field \"root.numbers\": an array where an object is needed!")},
    {"ReadObjectPresent", "readObject", "alignRight", true, "1 members"},
    {"ReadObjectMissingIsSharedEmpty", "readObject", "absent", false, "shared empty"},
    {"ReadObjectOfNumberIsSharedEmpty", "readObject", "five", false, "shared empty"},
    {"ReadObjectRequiredMissing", "readObject", "absent", true, fails("Cannot read required field \"root.absent\"!")},
    {"ReadArrayPresent", "readArray", "numbers", true, "3 items"},
    {"ReadArrayMissingIsSharedEmpty", "readArray", "absent", false, "shared empty"},
    {"ReadArrayRequiredJsonNull", "readArray", "nullValue", true, fails("Cannot read required field \"root.nullValue\"!")},
    {"ReadArrayRequiredEmptyNameOfNumber", "readArray", "five/", true, fails("Cannot read required field \"root.five.\": a number where an array is needed!")},
    {"ReadItemsPresent", "readItems", "numbers", false, "root.numbers {root.numbers[0] root.numbers[1] root.numbers[2]}"},
    {"ReadItemsMissing", "readItems", "absent", false, "root.absent {}"},
    {"ReadItemsOfNull", "readItems", "nullValue", false, "root.nullValue {}"},
    {"ReadItemsOfObject", "readItems", "alignRight", false, fails("Cannot read field \"root.alignRight\": an object ({\"horizontal\": \"Right\"}) where an array is needed!")},
    {"ExpectObjectOfObject", "expectObject", "alignRight", false, "true"},
    {"ExpectObjectMissingOrNull", "expectObject", "nullValue", false, "false"},
    {"ExpectObjectOfOwnValue", "expectObject", "five/", false, fails("Cannot read field \"root.five\": a number (5) where an object is needed!")},
    {"AsArrayUnboundedEmpty", "asArray(-1,-1)", "emptyArray", false, "root.emptyArray {}"},
    {"AsArrayElementPaths", "asArray(-1,-1)", "numbers", false, "root.numbers {root.numbers[0] root.numbers[1] root.numbers[2]}"},
    {"AsArrayOfNestedElement", "asArray(-1,-1)", "pieces[4]/", false, "root.pieces[4] {root.pieces[4][0]}"},
    {"AsArrayOfNumber", "asArray(-1,-1)", "five", false, fails("Cannot read required field \"root.five\": a number where an array is needed!")},
    {"AsArrayBoundedMissing", "asArray(2,4)", "absent", false, fails("Cannot read required field \"root.absent\"!")},
    {"AsArrayAboveBothBounds", "asArray(2,4)", "colorFive", false, fails("Expected array of length 2 to 4 items at \"root.colorFive\" but has 5 items!")},
    {"AsArrayExactLength", "asArray(3,3)", "numbers", false, "root.numbers {root.numbers[0] root.numbers[1] root.numbers[2]}"},
    {"AsArrayBelowExactLength", "asArray(3,3)", "pair", false, fails("Expected array of length 3 to 3 items at \"root.pair\" but has 2 items!")},
    {"AsArrayBelowMinimum", "asArray(1,-1)", "emptyArray", false, fails("Expected array of minimum length 1 items at \"root.emptyArray\" but has 0 items!")},
    {"AsArrayAboveMaximum", "asArray(-1,2)", "numbers", false, fails("Expected array of maximum length 2 items at \"root.numbers\" but has 3 items!")},
    {"AsArrayCrossedBounds", "asArray(4,2)", "triple", false, fails("Expected array of length 4 to 2 items at \"root.triple\" but has 3 items!")},

    // Scalars.
    {"ReadBoolTrue", "readBool", "boolTrue", true, "true"},
    {"ReadBoolOfNumberIsAbsent", "readBool(true)", "one", false, "true"},
    {"ReadBoolOptionalJsonNull", "readBool(true)", "nullValue", false, "true"},
    {"ReadBoolRequiredJsonNull", "readBool", "nullValue", true, fails("Cannot read required field \"root.nullValue\"!")},
    {"ReadBoolRequiredUnderNoValue", "readBool", "absent/n", true, fails("Cannot check attribute \"n\" from NULL JsonPath at \"root.absent\"!")},
    {"ReadBoolOptionalUnderNoValue", "readBool(true)", "absent/n", false, "true"},
    {"ReadIntFloors", "readInt", "twoSeven", true, "2"},
    {"ReadIntFloorsNegative", "readInt", "minusTwoHalf", true, "-3"},
    {"ReadIntOfTextIsAbsent", "readInt", "textFive", false, "-7"},
    {"ReadIntRequiredText", "readInt", "textFive", true, fails("Cannot read required field \"root.textFive\": a string where a number is needed!")},
    {"ReadIntRequiredUnderNoValue", "readInt", "absent/n", true, fails("Cannot read required field \"root.absent.n\"!")},
    {"ReadIntOptionalUnderNoValue", "readInt", "absent/n", false, "-7"},
    {"ReadIntRequiredEmptyNameOfText", "readInt", "text/", true, fails("Cannot read required field \"root.text.\": a string where a number is needed!")},
    {"ReadNumberdKeepsDouble", "readNumberd", "twoSeven", true, "2.7"},
    {"ReadNumberfRoundsToFloat", "readNumberf", "twoSeven", true, "2.700000047683716"},
    {"ReadNumberfOfElement", "readNumberf", "numbers[1]/", true, "20.5"},
    {"ReadNumberiTruncates", "readNumberi", "twoSeven", true, "2"},
    {"ReadNumberiTruncatesNegative", "readNumberi", "minusTwoHalf", true, "-2"},
    {"ReadNumberuTruncates", "readNumberu", "threeNine", true, "3"},
    {"ReadNumberuWrapsNegative", "readNumberu", "minusTwoHalf", true, "4294967294"},
    {"ReadNumberuWrapsMinusOne", "readNumberu", "minusOne", true, "4294967295"},
    {"ReadNumberuWrapsTwoPow32", "readNumberu", "twoPow32", true, "0"},
    {"ReadNumberuAboveIntRange", "readNumberu", "threeBillion", true, "3000000000"},
    {"ReadNumberszWrapsMinusOne", "readNumbersz", "minusOne", true, "18446744073709551615"},
    {"ReadNumberszLarge", "readNumbersz", "twoPow32", true, "4294967296"},
    {"ReadStringUnicode", "readString", "textUnicode", true, "a\xc3\xb1\xe2\x82\xac\xf0\x9f\x98\x80"},
    // Unpaired surrogate escapes are kept by the parser; as text each is U+FFFD.
    {"ReadStringLoneHighSurrogate", "readString", "textLoneHigh", true, "a\xef\xbf\xbd" "b"},
    {"ReadStringLoneLowSurrogateAndTrailingHigh", "readString", "textLoneLow", true, "\xef\xbf\xbdz\xef\xbf\xbd"},
    {"ReadStringSwappedPair", "readString", "textSwappedPair", true, "\xef\xbf\xbd\xef\xbf\xbd"},
    {"ReadStringOrArrayOfStringsDoesNotPairAcrossItems", "readStringOrArrayOfStrings", "textsLone", true, "\xef\xbf\xbd\xef\xbf\xbd"},
    {"ReadEasingTypeLoneSurrogate", "readEasingType", "easeLoneSurrogate", true, fails("Unknown value (EaseIn\xef\xbf\xbd) in field \"root.easeLoneSurrogate\"! Must be one of: " + easingNames)},
    {"ReadAlignLoneSurrogate", "readAlign", "alignLoneSurrogate", true, fails("Unknown value (\xef\xbf\xbd) in field \"root.alignLoneSurrogate.horizontal\"! Must be one of: \"Left\", \"Center\", \"Right\".")},
    {"ReadAspectRatioLoneSurrogate", "readAspectRatio", "ratioLoneSurrogate", true, "16:9\xef\xbf\xbd 1.7777777910232544"},
    {"ReadPixelAspectRatioLoneSurrogate", "readPixelAspectRatio", "ratioLoneSurrogate", true, "16:9\xef\xbf\xbd 1.7777777910232544"},
    {"ReadStringOfNumberIsAbsent", "readString", "one", false, "default"},
    {"ReadStringOfElement", "readString", "list[1]/", true, "x"},
    // Saturation where no wrap is documented.
    {"ReadIntSaturatesHigh", "readInt", "huge", true, "2147483647"},
    {"ReadIntSaturatesLow", "readInt", "minusHuge", true, "-2147483648"},
    {"ReadNumberiSaturatesHigh", "readNumberi", "huge", true, "2147483647"},
    {"ReadNumberiSaturatesLow", "readNumberi", "minusHuge", true, "-2147483648"},
    {"ReadNumberuSaturatesHigh", "readNumberu", "huge", true, "4294967295"},
    {"ReadNumberuSaturatesFromTwoPow63", "readNumberu", "tenPow19", true, "4294967295"},
    {"ReadNumberuSaturatesLow", "readNumberu", "minusHuge", true, "0"},
    {"ReadNumberszSaturatesHigh", "readNumbersz", "huge", true, "18446744073709551615"},
    {"ReadNumberszSaturatesFromTwoPow64", "readNumbersz", "tenPow20", true, "18446744073709551615"},
    {"ReadNumberszBelowTwoPow64", "readNumbersz", "tenPow19", true, "10000000000000000000"},
    {"ReadNumberszSaturatesLow", "readNumbersz", "minusHuge", true, "9223372036854775808"},

    // Fixed-length number arrays.
    {"ReadColorThree", "readColor", "colorThree", true, "(0.5, 0.5, 1, 1)"},
    {"ReadColorFour", "readColor", "colorFour", true, "(0, 0, 0, 0.5)"},
    {"ReadColorUnclamped", "readColor", "colorUnclamped", true, "(2, -1, 0, 1)"},
    {"ReadColorTwo", "readColor", "colorTwo", false, fails("Invalid type of values in field \"root.colorTwo\"! RgbaColorf array must contain 3-4 float values.")},
    {"ReadColorFive", "readColor", "colorFive", false, fails("Invalid type of values in field \"root.colorFive\"! RgbaColorf array must contain 3-4 float values.")},
    {"ReadColorWithText", "readColor", "colorWithText", false, fails("Invalid type of values in field \"root.colorWithText\"! RgbaColorf array can only contain number values.")},
    {"ReadColorOptionalMissing", "readColor", "absent", false, "(9, 9, 9, 9)"},
    {"ReadColorOptionalJsonNull", "readColor", "nullValue", false, "(9, 9, 9, 9)"},
    {"ReadColorOptionalText", "readColor", "text", false, "(9, 9, 9, 9)"},
    {"ReadColorOptionalEmpty", "readColor", "emptyArray", false, "(9, 9, 9, 9)"},
    {"ReadColorRequiredMissing", "readColor", "absent", true, fails("Cannot read required field \"root.absent\"!")},
    {"ReadColorRequiredText", "readColor", "text", true, fails("Cannot read required field \"root.text\": a string where an array is needed!")},
    {"ReadColorRequiredEmpty", "readColor", "emptyArray", true, fails("Cannot read required field \"root.emptyArray\"!")},
    {"ReadRangeiTruncates", "readRangei", "rangeTruncated", true, "(-2, 2)"},
    {"ReadRangeiSaturates", "readRangei", "rangeHuge", true, "(2147483647, -2147483648)"},
    {"ReadRangeiThree", "readRangei", "rangeThree", false, fails("Invalid type of values in field \"root.rangeThree\"! Rangei array must contain 2 int values.")},
    {"ReadRangeiWithText", "readRangei", "rangeNegativeThenText", false, fails("Invalid type of values in field \"root.rangeNegativeThenText\"! Rangei array can only contain number values.")},
    {"ReadRangeuTruncates", "readRangeu", "rangeFractions", true, "(2, 3)"},
    {"ReadRangeuNegativeZero", "readRangeu", "rangeNegativeZero", true, "(0, 3)"},
    {"ReadRangeuWrapsAndSaturates", "readRangeu", "rangeWrapping", true, "(0, 4294967295)"},
    {"ReadRangeuNegative", "readRangeu", "rangeNegative", true, fails("Invalid type of values in field \"root.rangeNegative\"! Rangeu array can only contain unsigned (>=0) values.")},
    {"ReadRangeuNegativeSecond", "readRangeu", "rangeNegativeSecond", true, fails("Invalid type of values in field \"root.rangeNegativeSecond\"! Rangeu array can only contain unsigned (>=0) values.")},
    {"ReadRangeuTypeBeforeSign", "readRangeu", "rangeNegativeThenText", true, fails("Invalid type of values in field \"root.rangeNegativeThenText\"! Rangeu array can only contain number values.")},
    {"ReadRangeuThree", "readRangeu", "rangeThree", true, fails("Invalid type of values in field \"root.rangeThree\"! Rangeu array must contain 2 unsigned int values.")},
    {"ReadRangefKeepsFloatPrecision", "readRangef", "rangeTenths", true, "(0.5, 0.10000000149011612)"},
    {"ReadRangefThree", "readRangef", "rangeThree", true, fails("Invalid type of values in field \"root.rangeThree\"! Rangef array must contain 2 float values.")},
    {"ReadRangefWithText", "readRangef", "rangeNegativeThenText", true, fails("Invalid type of values in field \"root.rangeNegativeThenText\"! Rangef array can only contain number values.")},
    {"ReadRangefOptionalEmpty", "readRangef", "emptyArray", false, "(9, 9)"},
    {"ReadRangedKeepsDoublePrecision", "readRanged", "rangeTenths", true, "(0.5, 0.1)"},
    {"ReadRangedThree", "readRanged", "rangeThree", true, fails("Invalid type of values in field \"root.rangeThree\"! Ranged array must contain 2 double values.")},
    {"ReadRangedWithText", "readRanged", "rangeNegativeThenText", true, fails("Invalid type of values in field \"root.rangeNegativeThenText\"! Ranged array can only contain number values.")},
    {"ReadRangedOptionalText", "readRanged", "text", false, fails("Cannot read field \"root.text\": a string (\"hello\") where an array [from, to] is needed!")},
    {"ReadRangefOptionalObject", "readRangef", "vectorOnlyX", false, fails("Cannot read field \"root.vectorOnlyX\": an object ({\"x\": 1}) where an array [from, to] is needed!")},
    {"ReadRangedRequiredEmpty", "readRanged", "emptyArray", true, fails("Cannot read required field \"root.emptyArray\"!")},
    // JSON null is no value: an optional range reads its default, as when the member is absent.
    {"ReadRangeiOptionalJsonNull", "readRangei", "nullValue", false, "(9, 9)"},
    {"ReadRangeuOptionalJsonNull", "readRangeu", "nullValue", false, "(9, 9)"},
    {"ReadRangefOptionalJsonNull", "readRangef", "nullValue", false, "(9, 9)"},
    {"ReadRangedOptionalJsonNull", "readRanged", "nullValue", false, "(9, 9)"},

    // Number list.
    {"ReadNumberfArray", "readNumberfArray", "floatList", true, "{1, 2.5, -3}"},
    {"ReadNumberfArrayOptionalEmpty", "readNumberfArray", "emptyArray", false, "{9}"},
    {"ReadNumberfArrayOptionalMissing", "readNumberfArray", "absent", false, "{9}"},
    {"ReadNumberfArrayOptionalJsonNull", "readNumberfArray", "nullValue", false, "{9}"},
    {"ReadNumberfArrayRequiredEmpty", "readNumberfArray", "emptyArray", true, fails("Cannot read required field \"root.emptyArray\"!")},
    {"ReadNumberfArrayOptionalNumber", "readNumberfArray", "five", false, fails("Cannot read field \"root.five\": a number (5) where an array of numbers is needed!")},
    {"ReadNumberfArrayWithText", "readNumberfArray", "floatListWithText", false, fails("Invalid type of values in field \"root.floatListWithText\"! Array must contain only number values.")},

    // Records from objects.
    {"ReadVector2fMissingMemberIsTheDefaults", "readVector2f", "vectorOnlyX", true, "(1, 9)"},
    {"ReadVector2fTextMemberIsTheDefaults", "readVector2f", "vectorTextX", true, "(9, 2)"},
    {"ReadVector2fEmptyObject", "readVector2f", "emptyObject", true, "(9, 9)"},
    {"ReadVector2fEmptyArray", "readVector2f", "emptyArray", true, "(9, 9)"},
    {"ReadVector2fOfNumber", "readVector2f", "five", true, fails("Cannot read field \"root.five\": a number (5) where an object {\"x\", \"y\"} is needed!")},
    {"ReadVector2fOfNonEmptyArray", "readVector2f", "pair", false, fails("Cannot read field \"root.pair\": an array ([1,2]) where an object {\"x\", \"y\"} is needed!")},
    {"ReadVector2iOfText", "readVector2i", "text", false, fails("Cannot read field \"root.text\": a string (\"hello\") where an object {\"x\", \"y\"} is needed!")},
    {"ReadVector3fOfArray", "readVector3f", "triple", false, fails("Cannot read field \"root.triple\": an array ([1,2,3]) where an object {\"x\", \"y\", \"z\"} is needed!")},
    {"ReadRectfOfNumber", "readRectf", "five", false, fails("Cannot read field \"root.five\": a number (5) where an object {\"x\", \"y\", \"width\", \"height\"} is needed!")},
    {"ReadVector2fOptionalMissing", "readVector2f", "absent", false, "(9, 9)"},
    {"ReadRectfPartial", "readRectf", "rectPartial", true, "(1, 2, 3, 9)"},
    {"ReadRectfRequiredMissing", "readRectf", "absent", true, fails("Cannot read required field \"root.absent\"!")},
    {"ReadVector3f", "readVector3f", "vectorExtraKeys", true, "(1, 2, 3)"},
    {"ReadVector3fRequiredJsonNull", "readVector3f", "nullValue", true, "(9, 9, 9)"},
    {"ReadVector3fRequiredEmptyObject", "readVector3f", "emptyObject", true, "(9, 9, 9)"},
    {"ReadVector3fRequiredMissing", "readVector3f", "absent", true, fails("Cannot read required field \"root.absent\"!")},
    {"ReadVector3fRequiredUnderNoValue", "readVector3f", "absent/v", true, fails("Cannot get required attribute \"root.absent.v\"!")},
    {"ReadVector2iFloors", "readVector2i", "vectorHalves", true, "(-2, 2)"},
    {"ReadVector2iSaturates", "readVector2i", "vectorHuge", true, "(2147483647, -2147483648)"},

    // Vectors in array form.
    {"ReadVector2fArrayFormat", "readVector2fArrayFormat", "pair", true, "(1, 2)"},
    {"ReadVector2fArrayFormatRequiredMissing", "readVector2fArrayFormat", "absent", true, "(9, 9)"},
    {"ReadVector2fArrayFormatOptionalJsonNull", "readVector2fArrayFormat", "nullValue", false, fails("Cannot read optional field \"root.nullValue\": Must be of type [x, y]")},
    {"ReadVector2fArrayFormatOptionalObject", "readVector2fArrayFormat", "emptyObject", false, fails("Cannot read optional field \"root.emptyObject\": Must be of type [x, y]")},
    {"ReadVector2fArrayFormatRequiredJsonNull", "readVector2fArrayFormat", "nullValue", true, fails("Cannot read required field \"root.nullValue\"!")},
    {"ReadVector2fArrayFormatRequiredEmpty", "readVector2fArrayFormat", "emptyArray", true, fails("Cannot read required field \"root.emptyArray\": Must be of type [x, y]")},
    {"ReadVector2fArrayFormatOptionalEmpty", "readVector2fArrayFormat", "emptyArray", false, fails("Cannot read optional field \"root.emptyArray\": Must be of type [x, y]")},
    {"ReadVector2fArrayFormatSingle", "readVector2fArrayFormat", "single", false, fails("Invalid type of values in field \"root.single\": Must be of type [x, y]")},
    {"ReadVector2fArrayFormatTriple", "readVector2fArrayFormat", "triple", false, fails("Invalid type of values in field \"root.triple\": Must be of type [x, y]")},
    {"ReadVector2fArrayFormatWithText", "readVector2fArrayFormat", "textThenNumber", false, fails("Invalid type of values in field \"root.textThenNumber\"! Vector2f array must contain only number values.")},
    {"ReadVector2iArrayFormatFloors", "readVector2iArrayFormat", "pairHalves", true, "(-2, 2)"},
    {"ReadVector2iArrayFormatSaturates", "readVector2iArrayFormat", "rangeHuge", true, "(2147483647, -2147483648)"},
    {"ReadVector2iArrayFormatOptionalEmpty", "readVector2iArrayFormat", "emptyArray", false, fails("Cannot read optional field \"root.emptyArray\": Must be of type [x, y]")},
    {"ReadVector2iArrayFormatTriple", "readVector2iArrayFormat", "triple", false, fails("Invalid type of values in field \"root.triple\": Must be of type [x, y]")},
    {"ReadVector2iArrayFormatWithText", "readVector2iArrayFormat", "textThenNumber", false, fails("Invalid type of values in field \"root.textThenNumber\"! Vector2i array must contain only number values.")},
    {"ReadVector3fArrayFormat", "readVector3fArrayFormat", "triple", true, "(1, 2, 3)"},
    {"ReadVector3fArrayFormatRequiredMissing", "readVector3fArrayFormat", "absent", true, "(9, 9, 9)"},
    {"ReadVector3fArrayFormatRequiredEmpty", "readVector3fArrayFormat", "emptyArray", true, fails("Cannot read required field \"root.emptyArray\":  must be of type [x, y, z]")},
    {"ReadVector3fArrayFormatOptionalEmpty", "readVector3fArrayFormat", "emptyArray", false, fails("Cannot read value for optional field \"root.emptyArray\": must be of type [x, y, z]")},
    {"ReadVector3fArrayFormatOptionalText", "readVector3fArrayFormat", "text", false, fails("Cannot read value for optional field \"root.text\": must be of type [x, y, z]")},
    {"ReadVector3fArrayFormatPair", "readVector3fArrayFormat", "pair", false, fails("Invalid type of values in field \"root.pair\": must be of type [x, y, z]")},
    {"ReadVector3fArrayFormatWithText", "readVector3fArrayFormat", "tripleWithText", false, fails("Invalid type of values in field \"root.tripleWithText\"! Vector3f array must contain only number values.")},
    {"ReadVector3fArrayFormatRequiredJsonNull", "readVector3fArrayFormat", "nullValue", true, fails("Cannot read required field \"root.nullValue\"!")},

    // Names and texts.
    {"ReadEasingType", "readEasingType", "easeIn", true, "EaseIn"},
    {"ReadEasingTypeCaseMatters", "readEasingType", "easeInLowerCase", false, fails("Unknown value (easeIn) in field \"root.easeInLowerCase\"! Must be one of: " + easingNames)},
    {"ReadEasingTypeUndefinedHasNoName", "readEasingType", "undefinedName", false, fails("Unknown value (Undefined) in field \"root.undefinedName\"! Must be one of: " + easingNames)},
    {"ReadEasingTypeInterpolationName", "readEasingType", "constantName", false, fails("Unknown value (Constant) in field \"root.constantName\"! Must be one of: " + easingNames)},
    {"ReadEasingTypeOptionalEmpty", "readEasingType", "emptyText", false, "Undefined"},
    {"ReadEasingTypeRequiredEmpty", "readEasingType", "emptyText", true, fails("Cannot read required field \"root.emptyText\"!")},
    {"ReadEasingTypeOptionalNumber", "readEasingType", "five", false, "Undefined"},
    {"ReadEasingTypeRequiredNumber", "readEasingType", "five", true, fails("Cannot read required field \"root.five\": a number where a string is needed!")},
    {"ReadInterpolationTypeLinear", "readInterpolationType", "linearName", true, "Linear"},
    {"ReadInterpolationTypeUndefinedHasNoName", "readInterpolationType", "undefinedName", true, fails("Unknown value (Undefined) in field \"root.undefinedName\"! Must be one of: " + interpolationNames)},
    {"ReadInterpolationTypeRequiredEmpty", "readInterpolationType", "emptyText", true, fails("Cannot read required field \"root.emptyText\"!")},
    {"ReadRefScaleNoScale", "readRefScale", "noScale", true, "9"},
    {"ReadRefScaleViewportSize", "readRefScale", "viewportSize", true, "5"},
    {"ReadRefScaleUnsetHasNoName", "readRefScale", "unsetName", true, fails("Unknown value (Unset) in field \"root.unsetName\"! Must be one of: " + refScaleNames)},
    {"ReadRefScaleOptionalMissing", "readRefScale", "absent", false, "0"},
    {"ReadRefScaleRequiredEmpty", "readRefScale", "emptyText", true, fails("Cannot read required field \"root.emptyText\"!")},
    {"ReadAlignHorizontalOnly", "readAlign", "alignRight", true, "(Right, Center)"},
    {"ReadAlignVerticalIgnoresOtherKeys", "readAlign", "alignBottom", true, "(Center, Bottom)"},
    {"ReadAlignNumberKeepsDefault", "readAlign", "alignNumber", true, "(Center, Center)"},
    {"ReadAlignEmptyObject", "readAlign", "emptyObject", true, "(Center, Center)"},
    {"ReadAlignCaseMatters", "readAlign", "alignLowerCase", true, fails("Unknown value (right) in field \"root.alignLowerCase.horizontal\"! Must be one of: \"Left\", \"Center\", \"Right\".")},
    {"ReadAlignHorizontalFailsFirst", "readAlign", "alignBothUnknown", true, fails("Unknown value (Middle) in field \"root.alignBothUnknown.horizontal\"! Must be one of: \"Left\", \"Center\", \"Right\".")},
    {"ReadAlignVerticalUnknown", "readAlign", "alignVerticalUnknown", true, fails("Unknown value (Middle) in field \"root.alignVerticalUnknown.vertical\"! Must be one of: \"Top\", \"Center\", \"Bottom\".")},
    {"ReadAlignEmptyNameUsesOwnPath", "readAlign", "alignLowerCase/", true, fails("Unknown value (right) in field \"root.alignLowerCase.horizontal\"! Must be one of: \"Left\", \"Center\", \"Right\".")},
    {"ReadAlignOptionalText", "readAlign", "alignText", false, fails("Cannot read field \"root.alignText\": a string (\"Left\") where an object {\"horizontal\", \"vertical\"} is needed!")},
    {"ReadAlignOptionalNumber", "readAlign", "five", false, fails("Cannot read field \"root.five\": a number (5) where an object {\"horizontal\", \"vertical\"} is needed!")},
    {"ReadAlignRequiredText", "readAlign", "alignText", true, fails("Cannot read required field \"root.alignText\"!")},
    {"ReadAlignRequiredUnderNoValue", "readAlign", "absent/a", true, fails("Cannot read required field \"root.absent.a\"!")},
    {"ReadStringOrArrayOfStringsJoins", "readStringOrArrayOfStrings", "pieces", true, "abcd"},
    {"ReadStringOrArrayOfStringsRequiredEmptyArray", "readStringOrArrayOfStrings", "emptyArray", true, ""},
    {"ReadStringOrArrayOfStringsWithoutStrings", "readStringOrArrayOfStrings", "numbers", true, ""},
    {"ReadStringOrArrayOfStringsString", "readStringOrArrayOfStrings", "text", true, "hello"},
    {"ReadStringOrArrayOfStringsOptionalNumber", "readStringOrArrayOfStrings", "five", false, "default"},
    {"ReadStringOrArrayOfStringsRequiredNumber", "readStringOrArrayOfStrings", "five", true, fails("Cannot read required field \"root.five\": a number where a string is needed!")},
    {"ReadAspectRatio", "readAspectRatio", "ratio", true, "16:9 1.7777777910232544"},
    {"ReadAspectRatioRequiredEmpty", "readAspectRatio", "emptyText", true, "4:3 1.3333333730697632"},
    {"ReadAspectRatioRequiredNumber", "readAspectRatio", "five", true, fails("Cannot read required field \"root.five\": a number where a string is needed!")},
    {"ReadAspectRatioWithoutColon", "readAspectRatio", "ratioNoColon", true, fails("Invalid aspect ratio \"169\" in field \"root.ratioNoColon\"! It is \"w:h\", as \"16:9\".")},
    {"ReadPixelAspectRatio", "readPixelAspectRatio", "ratio", true, "16:9 1.7777777910232544"},
    {"ReadPixelAspectRatioOptionalEmpty", "readPixelAspectRatio", "emptyText", false, "4:3 1.3333333730697632"},
    {"ReadPixelAspectRatioZeroFirst", "readPixelAspectRatio", "ratioZeroFirst", true, fails("Invalid pixel aspect ratio \"0:1\" in field \"root.ratioZeroFirst\"! It is \"w:h\", as \"1:1\".")},

    // Keyframe tracks: plain and object forms.
    {"ReadFloatKeyframesPlain", "readFloatKeyframes", "oneHalf", true, "Linear Constant once [0: 1.5 0 0]"},
    {"ReadFloatKeyframesOptionalText", "readFloatKeyframes", "text", false, "Linear Constant once [0: 9 0 0]"},
    {"ReadFloatKeyframesRequiredText", "readFloatKeyframes", "text", true, failsBare("Cannot read required field \"root.text\"!")},
    {"ReadFloatKeyframesObjectDefaultsToLinear", "readFloatKeyframes", "keyframesTwo", true, "Linear Linear once [0: 1 0 0; 2: 3 0 0]"},
    {"ReadFloatKeyframesObjectFull", "readFloatKeyframes", "keyframesFull", true, "EaseOut QuadraticBezier looping [0: 1 5 6; 2.5: 3 0 0]"},
    {"ReadFloatKeyframesWithoutKeyframes", "readFloatKeyframes", "keyframesMissing", true, "Linear Constant once [0: 9 0 0]"},
    {"ReadFloatKeyframesKeyframesNotArray", "readFloatKeyframes", "keyframesNotArray", true, "Linear Constant once [0: 9 0 0]"},
    {"ReadFloatKeyframesOptionalNoKeys", "readFloatKeyframes", "keyframesEmpty", false, fails("Invalid data in field \"root.keyframesEmpty.keyframes[]\". Cannot be empty!")},
    {"ReadFloatKeyframesRequiredNoKeys", "readFloatKeyframes", "keyframesEmpty", true, fails("Invalid data in field \"root.keyframesEmpty.keyframes[]\". Cannot be empty!")},
    {"ReadFloatKeyframesOneKey", "readFloatKeyframes", "keyframesOne", false, fails("Invalid data in field \"root.keyframesOne.keyframes\"! It holds one key; a track needs two or more, or a plain value instead of an object.")},
    {"ReadFloatKeyframesSameTime", "readFloatKeyframes", "keyframesSameTime", false, fails("Invalid value (1) in field \"root.keyframesSameTime.keyframes[2].time\"! A key's time must be later than the time of the key before it (1).")},
    {"ReadFloatKeyframesCubicBezier", "readFloatKeyframes", "keyframesCubic", false, fails("Unsupported InterpolationType \"CubicBezier\" in field \"root.keyframesCubic.interpolationType\"! A track plays \"Constant\", \"Linear\" or \"QuadraticBezier\".")},
    {"ReadFloatKeyframesKeyWithoutTime", "readFloatKeyframes", "keyframesNoTime", false, fails("Cannot read required field \"root.keyframesNoTime.keyframes[1].time\"!")},
    {"ReadFloatKeyframesKeyWithoutValue", "readFloatKeyframes", "keyframesNoValue", false, fails("Cannot read required field \"root.keyframesNoValue.keyframes[1].value\"!")},
    {"ReadFloatKeyframesKeyNotObject", "readFloatKeyframes", "keyframesNotObject", false, fails("Invalid data in field \"root.keyframesNotObject.keyframes[0]\"! FloatKeyframes array must contain objects like { \"time\": <number>, \"value\": <number> }!")},
    {"ReadFloatKeyframesEasingCheckedFirst", "readFloatKeyframes", "keyframesBadEasing", false, fails("Unknown value (Bouncy) in field \"root.keyframesBadEasing.easingType\"! Must be one of: " + easingNames)},
    {"ReadIntKeyframesPlainTruncates", "readIntKeyframes", "twoSeven", true, "Linear Constant once [0: 2 0 0]"},
    {"ReadIntKeyframesObject", "readIntKeyframes", "keyframesIntValues", true, "Linear Linear once [0.5: -2 3 0; 1: 2 0 0]"},
    {"ReadIntKeyframesOptionalWithoutKeyframes", "readIntKeyframes", "keyframesMissing", false, "Linear Constant once [0: 9 0 0]"},
    {"ReadIntKeyframesRequiredWithoutKeyframes", "readIntKeyframes", "keyframesMissing", true, fails("Cannot read required field \"root.keyframesMissing.keysframes\"!")},
    {"ReadIntKeyframesRequiredKeyframesNotArray", "readIntKeyframes", "keyframesNotArray", true, fails("Cannot read required field \"root.keyframesNotArray.keysframes\"!")},
    {"ReadIntKeyframesRequiredNoKeys", "readIntKeyframes", "keyframesEmpty", true, fails("Invalid data in field \"root.keyframesEmpty.keyframes[]\". Cannot be empty!")},
    {"ReadIntKeyframesOneKey", "readIntKeyframes", "keyframesOne", false, fails("Invalid data in field \"root.keyframesOne.keyframes\"! It holds one key; a track needs two or more, or a plain value instead of an object.")},
    {"ReadIntKeyframesSameTime", "readIntKeyframes", "keyframesSameTime", false, fails("Invalid value (1) in field \"root.keyframesSameTime.keyframes[2].time\"! A key's time must be later than the time of the key before it (1).")},
    {"ReadIntKeyframesKeyNotObject", "readIntKeyframes", "keyframesNotObject", false, fails("Invalid data in field \"root.keyframesNotObject.keyframes[0]\"! IntKeyframes array must contain objects like { \"time\": <number>, \"value\": <number> }!")},
    {"ReadRgbaColorfKeyframesPlainHasZeroControls", "readRgbaColorfKeyframes", "colorThree", true, "Linear Constant once [0: (0.5, 0.5, 1, 1) (0, 0, 0, 0) (0, 0, 0, 0)]"},
    {"ReadRgbaColorfKeyframesObjectControlsDefaultOpaque", "readRgbaColorfKeyframes", "keyframesColors", true, "Linear Linear once [0: (1, 0, 0, 1) (0, 0, 0, 1) (0, 0, 0, 1); 1: (0, 1, 0, 0.5) (1, 1, 1, 1) (0, 0, 0, 1)]"},
    {"ReadRgbaColorfKeyframesKeyWithoutValue", "readRgbaColorfKeyframes", "keyframesColorNoValue", true, fails("Cannot read required field \"root.keyframesColorNoValue.keyframes[1].value\"!")},
    {"ReadRgbaColorfKeyframesRequiredNoKeys", "readRgbaColorfKeyframes", "keyframesEmpty", true, fails("Invalid data in field \"root.keyframesEmpty.keyframes\". Cannot be empty!")},
    {"ReadRgbaColorfKeyframesOneKey", "readRgbaColorfKeyframes", "keyframesOne", false, fails("Invalid data in field \"root.keyframesOne.keyframes\"! It holds one key; a track needs two or more, or a plain value instead of an object.")},
    {"ReadRgbaColorfKeyframesKeyNotObject", "readRgbaColorfKeyframes", "keyframesNotObject", false, fails("Invalid data in field \"root.keyframesNotObject.keyframes[0]\"! RgbaColorfKeyframes array must contain objects like { \"time\": <number>, \"value\": [r,g,b,a] }!")},
    {"ReadRgbaColorfKeyframesOptionalTwoNumbers", "readRgbaColorfKeyframes", "pair", false, fails("Invalid value in field \"root.pair\"! A colour track is [r, g, b] or [r, g, b, a], or an object with \"keyframes\".")},
    {"ReadRgbaColorfKeyframesRequiredTwoNumbers", "readRgbaColorfKeyframes", "pair", true, fails("Cannot read required field \"root.pair\"!")},
    {"ReadVector2fKeyframesPlain", "readVector2fKeyframes", "pair", true, "Linear Constant once [0: (1, 2) (0, 0) (0, 0)]"},
    {"ReadVector2fKeyframesOptionalThreeNumbers", "readVector2fKeyframes", "triple", false, fails("Invalid value in field \"root.triple\"! A vector [x, y] track is [x, y], or an object with \"keyframes\".")},
    {"ReadVector2fKeyframesOfOtherMembers", "readVector2fKeyframes", "vectorOnlyX", false, fails("Invalid value in field \"root.vectorOnlyX\"! A vector [x, y] track is [x, y], or an object with \"keyframes\".")},
    {"ReadVector2fKeyframesRequiredThreeNumbers", "readVector2fKeyframes", "triple", true, fails("Cannot read required field \"root.triple\"!")},
    {"ReadVector2fKeyframesKeyWithoutValueIsZero", "readVector2fKeyframes", "keyframesVectors2", true, "Linear Linear once [0: (1, 2) (0, 0) (0, 0); 1: (0, 0) (3, 4) (0, 0)]"},
    {"ReadVector2fKeyframesRequiredNoKeys", "readVector2fKeyframes", "keyframesEmpty", true, fails("Invalid data in field \"root.keyframesEmpty.keyframes[]\". Cannot be empty!")},
    {"ReadVector2fKeyframesOneKey", "readVector2fKeyframes", "keyframesOne", false, fails("Invalid data in field \"root.keyframesOne.keyframes\"! It holds one key; a track needs two or more, or a plain value instead of an object.")},
    {"ReadVector2fKeyframesKeyNotObject", "readVector2fKeyframes", "keyframesNotObject", false, fails("Invalid data in field \"root.keyframesNotObject.keyframes[0]\"! Vector2fKeyframes array must contain objects like { \"time\": <number>, \"value\": [x,y] }!")},
    {"ReadVector3fKeyframesPlain", "readVector3fKeyframes", "triple", true, "Linear Constant once [0: (1, 2, 3) (0, 0, 0) (0, 0, 0)]"},
    {"ReadVector3fKeyframesObject", "readVector3fKeyframes", "keyframesVectors3", true, "Linear Linear once [0: (1, 2, 3) (0, 0, 0) (0, 0, 0); 1: (4, 5, 6) (0, 0, 0) (0, 0, 0)]"},
    {"ReadVector3fKeyframesRequiredNoKeys", "readVector3fKeyframes", "keyframesEmpty", true, fails("Invalid data in field \"root.keyframesEmpty.keyframes[]\". Cannot be empty!")},
    {"ReadVector3fKeyframesOneKey", "readVector3fKeyframes", "keyframesOne", false, fails("Invalid data in field \"root.keyframesOne.keyframes\"! It holds one key; a track needs two or more, or a plain value instead of an object.")},
    {"ReadVector3fKeyframesKeyNotObject", "readVector3fKeyframes", "keyframesNotObject", false, fails("Invalid data in field \"root.keyframesNotObject.keyframes[0]\"! Vector3fKeyframes array must contain objects like { \"time\": <number>, \"value\": [x,y,z] }!")},
    {"ReadVector3fKeyframesSameTime", "readVector3fKeyframes", "keyframesSameTimeNoValues", false, fails("Invalid value (1) in field \"root.keyframesSameTimeNoValues.keyframes[2].time\"! A key's time must be later than the time of the key before it (1).")},

    // Camera tracks.
    {"ReadCameraKeyframesNormalises", "readCameraKeyframes", "camera", true, "Linear Undefined once [0: (1, 2, 3) (0, 0, 1) (0, 1, 0); 1.5: (4, 5, 6) (0.6000000238418579, 0, 0.800000011920929) (nan, nan, nan)]"},
    {"ReadCameraKeyframesOptionalObject", "readCameraKeyframes", "emptyObject", false, "Linear Undefined once [9: (9, 9, 9) (9, 9, 9) (9, 9, 9)]"},
    {"ReadCameraKeyframesRequiredObject", "readCameraKeyframes", "emptyObject", true, fails("Expected array at \"root.emptyObject\"!")},
    {"ReadCameraKeyframesOptionalEmpty", "readCameraKeyframes", "emptyArray", false, "Linear Undefined once [9: (9, 9, 9) (9, 9, 9) (9, 9, 9)]"},
    {"ReadCameraKeyframesRequiredEmpty", "readCameraKeyframes", "emptyArray", true, fails("Invalid data in field \"root.emptyArray.keyframes\". Cannot be empty!")},
    {"ReadCameraKeyframesOneKey", "readCameraKeyframes", "cameraOne", false, fails("Invalid data in field \"root.cameraOne\"! It holds one key; a camera track needs two or more.")},
    {"ReadCameraKeyframesKeyNotObject", "readCameraKeyframes", "cameraNotObject", false, fails("Invalid data in field \"root.cameraNotObject[1]\"! CameraKeyframes array must contain objects like { \"time\": <number>, \"position\": [x,y,z], \"direction\": [x,y,z], \"up\": [x,y,z] }!")},
    {"ReadCameraKeyframesMissingPositionIsZero", "readCameraKeyframes", "cameraNoPosition", true, "Linear Undefined once [0: (0, 0, 0) (0, 0, 1) (0, 1, 0); 1: (0, 0, 0) (0, 0, 1) (0, 1, 0)]"},
    {"ReadCameraKeyframesKeyWithoutTime", "readCameraKeyframes", "cameraNoTime", true, fails("Cannot read required field \"root.cameraNoTime[1].time\"!")},
    {"ReadCameraKeyframesBackwards", "readCameraKeyframes", "cameraBackwards", true, fails("Invalid value (0) in field \"root.cameraBackwards[1].time\"! A key's time must be later than the time of the key before it (1).")},
};
// clang-format on

class JsonPathReadersTest : public ::testing::TestWithParam<ReaderCase> {
protected:
    // Loads the fixture once, before the suite's first row, and shares it with every row through
    // the static member. Rows only read from it, so their order does not matter. The assertion at
    // the start of the test turns a failed load into a failure for each row, instead of a crash
    // through a null document.
    static void SetUpTestSuite() { document = loadTestDocument(fixtureName); }

    // Frees the document after the suite's last row. Without this, it would live on in the static
    // until program exit, after gtest has finished with the suite.
    static void TearDownTestSuite() { document.reset(); }

    // Sole owner of the parsed fixture. The root JsonPath in each test only gets the raw pointer
    // from get(), so every path built during a row must be gone before TearDownTestSuite resets
    // it. They are, because they are locals of the test body.
    static std::unique_ptr<JSONValue> document;
};

// A static data member declared in the class needs this one definition outside it. It starts as
// null until SetUpTestSuite fills it.
std::unique_ptr<JSONValue> JsonPathReadersTest::document;

// Runs once for each element of readerCases, with that element as the parameter. Every row walks
// from a fresh root, so no row sees state left by another.
TEST_P(JsonPathReadersTest, ReadsMember)
{
    // A fatal assertion, so the row stops here and never dereferences a null document when the
    // fixture did not load.
    ASSERT_NE(document, nullptr) << "the fixture does not parse";
    // The row this instance of the test was generated for. It stays valid for the whole test
    // because gtest holds the parameter for the test's lifetime.
    const ReaderCase& row = GetParam();
    // Looks the reader up by its full key. The map is fetched again for the end() comparison, so
    // the two calls must return the same map for the comparison to mean anything.
    const auto reader = jsonPathReaders().find(row.reader);
    // Stops the row before dereferencing the end iterator. A misspelled reader key in the table
    // then shows as a named failure rather than undefined behaviour.
    ASSERT_NE(reader, jsonPathReaders().end()) << "no reader named " << row.reader;

    // The path name "root" is why every field in the expected messages begins with "root.". For
    // example, member "five" becomes "root.five", and "numbers[1]/" becomes "root.numbers[1]". The
    // fixture name given here is the text fails() expects between the brackets.
    const JsonPath root(document.get(), "root", fixtureName);
    // The walk runs inside the lambda together with the read. The row's expected text therefore
    // covers whatever happens while reaching the path, not only what the reader itself returns or
    // throws, and a row cannot fail outside outcomeOf.
    const std::string outcome = outcomeOf([&] {
        UString name;
        // walk() fills name as an out-parameter before the reader uses it. It must be declared
        // inside the lambda so each call starts from an empty name.
        const JsonPath path = walk(root, row.member, name);
        // The reader gets the walked path, the name and the row's flag, and its result becomes the
        // lambda's return value, which outcomeOf turns into text. No conversion happens here, so
        // the printed form comes entirely from the reader entry and outcomeOf.
        return reader->second(path, name, row.required);
    });
    // A non-fatal exact comparison. On a mismatch gtest shows both strings and names the row
    // through the generated test name, so one row's failure does not stop the others.
    EXPECT_EQ(outcome, row.expected);
}

// Creates one test per row. With the generator below, each test is named
// Fixture/JsonPathReadersTest.ReadsMember/ followed by the row name, for example
// Fixture/JsonPathReadersTest.ReadsMember/ReadIntFloors. A single row can then be selected with
// --gtest_filter.
INSTANTIATE_TEST_SUITE_P(Fixture, JsonPathReadersTest, ::testing::ValuesIn(readerCases),
                         [](const ::testing::TestParamInfo<ReaderCase>& info) { return std::string(info.param.name); });

} // namespace
