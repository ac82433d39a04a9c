/*
 * Checks how JsonPath readers succeed, fail and report, using documents loaded from a file, parsed
 * from inline text or built in code. Table rows name a reader by its key in jsonPathReaders(), and
 * each row is compared against one of three things: the exception's origin, the text outcomeOf
 * makes of the result, or a keyframe track sampled at a given time. Further tests check copies and
 * moves of JsonPath and JsonPathArray and their debug texts. The two log tests read inside
 * runInFreshProcess and compare the child's normalized output.
 */
#include <Halix/System/Exceptions.h>
#include <Halix/System/JSON.h>
#include <Halix/System/JsonPath.h>

#include "support/ChildProcess.h"
#include "support/JsonPathReaders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace Halix;
using namespace Halix::TestSupport;

namespace {

// Wraps the raw pointer from JSON::Parse so each test owns its document and frees it on exit;
// tests that parse table rows assert the result is not null before using it.
std::unique_ptr<JSONValue> parseJsonPathDocument(const char* text)
{
    return std::unique_ptr<JSONValue>(JSON::Parse(text));
}

// [Failure origins] A failure names the operation that raised it: the reader itself, or the
// operation it delegated to (readArray, getAttribute, readString, a track's reading, a track's add).

struct OriginCase {
    // Label shown by SCOPED_TRACE, so a failing row can be told apart inside the single loop.
    const char* name;
    // Key into jsonPathReaders() that selects the reader to call.
    const char* reader;
    // Member text handed to walk, which may be a path with several steps such as "absent/b".
    const char* member;
    bool required;
    // Exact signature text getFunction must return; for readTrackObject rows it includes the
    // template arguments.
    const char* function;
};

// A row shows where the failure is raised: readColor on an absent member fails in readArray, but
// on an empty array it fails in readColor itself. The rows with required false still expect a
// throw, because a present but malformed track fails even when optional.
const OriginCase originCases[] = {
    {"GetAttribute", "getAttribute", "absent", true,
     "Halix::JsonPath Halix::JsonPath::getAttribute(const Halix::UString&, bool) const"},
    {"ReadBoolUnderNoValueFailsInReadValue", "readBool", "absent/b", true,
     "JSONValue* Halix::JsonPath::readValue(const Halix::UString&, bool) const"},
    {"ReadBool", "readBool", "nullValue", true, "bool Halix::JsonPath::readBool(const Halix::UString&, bool, bool) const"},
    {"ReadColorMissingFailsInReadArray", "readColor", "absent", true,
     "const JSONArray& Halix::JsonPath::readArray(const Halix::UString&, bool) const"},
    {"ReadColorEmpty", "readColor", "emptyArray", true,
     "Halix::RgbaColorf Halix::JsonPath::readColor(const Halix::UString&, bool, const Halix::RgbaColorf&) const"},
    {"ReadVector3fMissingFailsInGetAttribute", "readVector3f", "absent", true,
     "Halix::JsonPath Halix::JsonPath::getAttribute(const Halix::UString&, bool) const"},
    {"ReadEasingTypeOfNumberFailsInReadString", "readEasingType", "five", true,
     "Halix::UString Halix::JsonPath::readString(const Halix::UString&, bool, const Halix::UString&) const"},
    {"ReadEasingTypeUnknown", "readEasingType", "undefinedName", true,
     "Halix::EasingType Halix::JsonPath::readEasingType(const Halix::UString&, bool, const Halix::EasingType&) const"},
    {"ReadAspectRatioNamesTheMember", "readAspectRatio", "ratioNoColon", true,
     "Halix::AspectRatio Halix::JsonPath::readAspectRatio(const Halix::UString&, bool, const Halix::AspectRatio&) "
     "const"},
    {"ReadFloatKeyframesNoKeysFailsInReadTrackObject", "readFloatKeyframes", "keyframesEmpty", true,
     "typename Form::Track Halix::{anonymous}::readTrackObject(const Halix::JsonPath&, const Halix::UString&, bool, "
     "const typename Form::Track&, const char*) [with Form = FloatTrackForm; typename Form::Track = "
     "Halix::FloatKeyframes]"},
    {"ReadFloatKeyframesNeitherForm", "readFloatKeyframes", "text", true,
     "Halix::FloatKeyframes Halix::JsonPath::readFloatKeyframes(const Halix::UString&, bool, const "
     "Halix::FloatKeyframes&) const"},
    {"ReadFloatKeyframesKeyWithoutTimeFailsInReadNumberf", "readFloatKeyframes", "keyframesNoTime", true,
     "float Halix::JsonPath::readNumberf(const Halix::UString&, bool, float) const"},
    {"ReadFloatKeyframesKeyOrder", "readFloatKeyframes", "keyframesSameTime", true,
     "Halix::FloatKeyframes Halix::JsonPath::readFloatKeyframes(const Halix::UString&, bool, const "
     "Halix::FloatKeyframes&) const"},
    {"ReadIntKeyframesWithoutKeyframes", "readIntKeyframes", "keyframesMissing", true,
     "Halix::IntKeyframes Halix::JsonPath::readIntKeyframes(const Halix::UString&, bool, const "
     "Halix::IntKeyframes&) const"},
    {"ReadRgbaColorfKeyframesOneKey", "readRgbaColorfKeyframes", "keyframesOne", false,
     "Halix::RgbaColorfKeyframes Halix::JsonPath::readRgbaColorfKeyframes(const Halix::UString&, bool, const "
     "Halix::RgbaColorfKeyframes&) const"},
    {"ReadVector2fKeyframesKeyNotObject", "readVector2fKeyframes", "keyframesNotObject", false,
     "Halix::Vector2fKeyframes Halix::JsonPath::readVector2fKeyframes(const Halix::UString&, bool, const "
     "Halix::Vector2fKeyframes&) const"},
    {"ReadVector3fKeyframesNoKeysFailsInReadTrackObject", "readVector3fKeyframes", "keyframesEmpty", true,
     "typename Form::Track Halix::{anonymous}::readTrackObject(const Halix::JsonPath&, const Halix::UString&, bool, "
     "const typename Form::Track&, const char*) [with Form = Vector3fTrackForm; typename Form::Track = "
     "Halix::Vector3Keyframes<float>]"},
    {"ReadCameraKeyframesOneKey", "readCameraKeyframes", "cameraOne", false,
     "Halix::CameraKeyframes Halix::JsonPath::readCameraKeyframes(const Halix::UString&, bool, const "
     "Halix::CameraKeyframes&) const"},
};

TEST(JsonPathTest, FailuresNameTheRaisingOperation)
{
    const std::unique_ptr<JSONValue> document = loadTestDocument("JsonPathReaders.json");
    ASSERT_NE(document, nullptr);
    // The "root" name and file name become the start of every currentPath and the fileName
    // reported by readers below.
    const JsonPath root(document.get(), "root", "JsonPathReaders.json");

    for (const OriginCase& row : originCases) {
        SCOPED_TRACE(row.name);
        UString name;
        // walk turns the member text into the JsonPath and name that the reader is called with.
        const JsonPath path = walk(root, row.member, name);
        try {
            jsonPathReaders().at(row.reader)(path, name, row.required);
            // ADD_FAILURE records the miss without leaving the loop, so the remaining rows still
            // run.
            ADD_FAILURE() << "nothing thrown";
        } catch (const ExceptionInterface& e) {
            EXPECT_EQ(e.getFunction(), row.function);
            EXPECT_EQ(e.getComponent(), "halix-base");
            // rfind with start 0 is a starts-with check: the reported file must lie under
            // lib/halix-base/.
            EXPECT_EQ(e.getFileName().rfind("lib/halix-base/", 0), 0u) << e.getFileName();
        }
    }
}

// [Numbers no JSON text can hold] NaN and infinities reach the readers through trees built in code.

struct NonFiniteCase {
    const char* name;
    const char* reader;
    const char* member;
    // Text outcomeOf makes of the reader's result, compared as a string.
    const char* expected;
};

// Integer readers saturate: plus infinity gives the type's maximum, such as 2147483647 for
// readInt, and NaN gives 0. readNumberu maps minus infinity to 0, while readNumbersz maps it to
// 9223372036854775808. readNumberf keeps NaN, and the range and vector readers apply the same rule
// to each component.
const NonFiniteCase nonFiniteCases[] = {
    {"ReadIntNan", "readInt", "nan", "0"},
    {"ReadIntInfinity", "readInt", "infinity", "2147483647"},
    {"ReadIntMinusInfinity", "readInt", "minusInfinity", "-2147483648"},
    {"ReadNumberiNan", "readNumberi", "nan", "0"},
    {"ReadNumberuNan", "readNumberu", "nan", "0"},
    {"ReadNumberuInfinity", "readNumberu", "infinity", "4294967295"},
    {"ReadNumberuMinusInfinity", "readNumberu", "minusInfinity", "0"},
    {"ReadNumberszNan", "readNumbersz", "nan", "0"},
    {"ReadNumberszInfinity", "readNumbersz", "infinity", "18446744073709551615"},
    {"ReadNumberszMinusInfinity", "readNumbersz", "minusInfinity", "9223372036854775808"},
    {"ReadNumberfNan", "readNumberf", "nan", "nan"},
    {"ReadRangeiNanAndInfinity", "readRangei", "nanAndInfinity", "(0, 2147483647)"},
    {"ReadRangeuNanAndInfinity", "readRangeu", "nanAndInfinity", "(0, 4294967295)"},
    {"ReadVector2iArrayFormatNanAndInfinity", "readVector2iArrayFormat", "nanAndInfinity", "(0, 2147483647)"},
    {"ReadVector2iNan", "readVector2i", "nanObject", "(0, 0)"},
    {"ReadIntKeyframesNan", "readIntKeyframes", "nan", "Linear Constant once [0: 0 0 0]"},
};

TEST(JsonPathTest, NonFiniteNumbersReadAsDocumented)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // The members are built in code because JSON text cannot carry NaN or infinity.
    JSONObject members;
    members[L"nan"] = new JSONValue(nan);
    members[L"infinity"] = new JSONValue(infinity);
    members[L"minusInfinity"] = new JSONValue(-infinity);
    members[L"nanAndInfinity"] = new JSONValue(JSONArray{new JSONValue(nan), new JSONValue(infinity)});
    members[L"nanObject"] = new JSONValue(JSONObject{{L"x", new JSONValue(nan)}, {L"y", new JSONValue(nan)}});
    const std::unique_ptr<JSONValue> document(new JSONValue(members));
    const JsonPath root(document.get(), "root", "built");

    for (const NonFiniteCase& row : nonFiniteCases) {
        SCOPED_TRACE(row.name);
        // The reader is called on root with the member name itself and required true, so a
        // non-finite value must still yield a value rather than a failure.
        const std::string outcome =
            outcomeOf([&] { return jsonPathReaders().at(row.reader)(root, UString(row.member), true); });
        EXPECT_EQ(outcome, row.expected);
    }
}

// [Robustness] Every reader, on every kind of value, by every way of addressing it: it returns or
// throws one of the family (or the UTF-8 library's exception for a broken surrogate), nothing else.
// Run under the sanitizers this also shows that no reader reads outside what it was given.

// One member of every kind, each a new node.
JSONObject everyKind()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // The "infinity" member holds minus infinity. "brokenSurrogate" is a lone high surrogate, and
    // "withNullChild" holds a null pointer element rather than a JSON null. The "keyframes" member
    // carries a non-object key and an empty easing name. everyKind is called twice below, so the
    // top level and "nested" never share nodes.
    return JSONObject{
        {L"null", new JSONValue()},
        {L"true", new JSONValue(true)},
        {L"false", new JSONValue(false)},
        {L"zero", new JSONValue(0)},
        {L"negative", new JSONValue(-3.5)},
        {L"huge", new JSONValue(1e300)},
        {L"nan", new JSONValue(nan)},
        {L"infinity", new JSONValue(-infinity)},
        {L"text", new JSONValue(L"Linear")},
        {L"emptyText", new JSONValue(L"")},
        {L"brokenSurrogate", new JSONValue(std::wstring(1, static_cast<wchar_t>(0xD800)))},
        {L"emptyArray", new JSONValue(JSONArray{})},
        {L"emptyObject", new JSONValue(JSONObject{})},
        {L"two", new JSONValue(JSONArray{new JSONValue(1), new JSONValue(2)})},
        {L"three", new JSONValue(JSONArray{new JSONValue(1), new JSONValue(2), new JSONValue(3)})},
        {L"mixed", new JSONValue(JSONArray{new JSONValue(), new JSONValue(L"x"), new JSONValue(JSONArray{}),
                                           new JSONValue(JSONObject{}), new JSONValue(nan)})},
        {L"withNullChild", new JSONValue(JSONArray{nullptr, new JSONValue(1)})},
        {L"keyframes",
         new JSONValue(JSONObject{{L"keyframes", new JSONValue(JSONArray{new JSONValue(1), new JSONValue()})},
                                  {L"easingType", new JSONValue(L"")}})},
        {L"object", new JSONValue(JSONObject{{L"x", new JSONValue(L"1")},
                                             {L"horizontal", new JSONValue(true)},
                                             {L"keyframes", new JSONValue(JSONArray{})}})},
    };
}

TEST(JsonPathTest, EveryReaderHandlesEveryKindOfValue)
{
    JSONObject members = everyKind();
    // A second level makes every kind also reachable through a path one step deeper.
    members[L"nested"] = new JSONValue(everyKind());
    const std::unique_ptr<JSONValue> document(new JSONValue(members));
    const JsonPath root(document.get(), "root", "built");

    // The absent path is read with required false, so building it does not throw and readers see a
    // path with nothing behind it.
    std::vector<JsonPath> paths = {root, root.getAttribute("absent", false)};
    // Besides each key, an empty name and an absent name are tried against every path.
    std::vector<UString> names = {UString(""), UString("absent")};
    // Each top-level key, "nested" included, serves both as a name to read and as a path to read
    // from.
    for (const std::wstring& key : document->ObjectKeys()) {
        names.push_back(UString(key));
        paths.push_back(root.getAttribute(UString(key), false));
    }
    // Each element of "mixed" (null, text, empty array, empty object, NaN) becomes a path of its
    // own.
    for (const JsonPath& element : root.asArray("mixed", -1, -1).array) {
        paths.push_back(element);
    }
    // This path wraps the null pointer child, so readers also face a path with no value.
    paths.push_back(root.asArray("withNullChild", -1, -1).array[0]);

    // Every reader meets every path, name and required flag; only what escapes outcomeOf counts as
    // a failure.
    for (const auto& reader : jsonPathReaders()) {
        for (const JsonPath& path : paths) {
            for (const UString& name : names) {
                for (bool required : {false, true}) {
                    EXPECT_NO_THROW(outcomeOf([&] { return reader.second(path, name, required); }))
                        << reader.first << " at " << path.currentPath << " of \"" << name << "\"";
                }
            }
        }
    }
}

// [Value semantics] Copies share the document; moves take the texts and keep the value pointer.

TEST(JsonPathTest, CopiesShareTheDocument)
{
    const std::unique_ptr<JSONValue> document = parseJsonPathDocument("{\"a\": 1}");
    const JsonPath original(document.get(), "root", "file.json");

    const JsonPath copy(original);
    // A const rvalue cannot be moved from, so this must act as a copy; the checks at the end
    // confirm original keeps its texts.
    const JsonPath fromConstRvalue(static_cast<const JsonPath&&>(original));
    JsonPath assigned;
    assigned = original;
    // &assigned is a non-const pointer, so the cast gives all three entries the same type for the
    // braced list.
    for (const JsonPath* path : {&copy, &fromConstRvalue, static_cast<const JsonPath*>(&assigned)}) {
        // Pointer equality shows each copy refers to the same document rather than a duplicate.
        EXPECT_EQ(path->value, document.get());
        EXPECT_EQ(path->currentPath, UString("root"));
        EXPECT_EQ(path->fileName, UString("file.json"));
    }
    EXPECT_EQ(original.currentPath, UString("root"));
    EXPECT_EQ(original.fileName, UString("file.json"));
}

TEST(JsonPathTest, MoveAssignmentEmptiesTheSourceTextsOnly)
{
    const std::unique_ptr<JSONValue> document = parseJsonPathDocument("[1]");
    JsonPath source(document.get(), "root", "file.json");
    JsonPath target;
    target = std::move(source);

    EXPECT_EQ(target.value, document.get());
    EXPECT_EQ(target.currentPath, UString("root"));
    EXPECT_EQ(target.fileName, UString("file.json"));
    // The moved-from source keeps its value pointer; only its two texts are emptied.
    EXPECT_EQ(source.value, document.get());
    EXPECT_TRUE(source.currentPath.isEmpty());
    EXPECT_TRUE(source.fileName.isEmpty());
}

TEST(JsonPathTest, SelfAssignmentChangesNothing)
{
    const std::unique_ptr<JSONValue> document = parseJsonPathDocument("{}");
    JsonPath path(document.get(), "root", "file.json");
    // alias is path itself, so both assignments below assign an object to itself and must leave it
    // unchanged.
    JsonPath& alias = path;
    path = alias;
    path = std::move(alias);
    EXPECT_EQ(path.value, document.get());
    EXPECT_EQ(path.currentPath, UString("root"));
    EXPECT_EQ(path.fileName, UString("file.json"));
}

TEST(JsonPathArrayTest, CopiesAndMoves)
{
    const std::unique_ptr<JSONValue> document = parseJsonPathDocument("{\"list\": [1, 2]}");
    const JsonPath root(document.get(), "root", "file.json");
    // Elements take their parent's path plus an index, for example root.list[1], and inherit
    // fileName.
    const JsonPathArray original = root.asArray("list", -1, -1);

    const JsonPathArray copy(original);
    const JsonPathArray fromConstRvalue(static_cast<const JsonPathArray&&>(original));
    for (const JsonPathArray* array : {&original, &copy, &fromConstRvalue}) {
        ASSERT_EQ(array->array.size(), 2u);
        EXPECT_EQ(array->path.currentPath, UString("root.list"));
        EXPECT_EQ(array->array[1].currentPath, UString("root.list[1]"));
        EXPECT_EQ(array->array[1].fileName, UString("file.json"));
    }

    // The move works on a copy so that original stays intact for the pointer check at the end.
    JsonPathArray source(original);
    JsonPathArray target;
    target = std::move(source);
    EXPECT_EQ(target.array.size(), 2u);
    EXPECT_TRUE(source.array.empty());
    EXPECT_TRUE(source.path.currentPath.isEmpty());
    // Like JsonPath, a moved-from JsonPathArray empties its elements and texts but keeps the value
    // pointer.
    EXPECT_EQ(source.path.value, original.path.value);
}

TEST(JsonPathTest, ReadersOfMissingContainersReturnTheSharedEmpties)
{
    const std::unique_ptr<JSONValue> first = parseJsonPathDocument("{}");
    const std::unique_ptr<JSONValue> second = parseJsonPathDocument("[]");
    const JsonPath a(first.get(), "root", "a.json");
    const JsonPath b(second.get(), "root", "b.json");
    // Addresses are compared: a missing optional object or array is returned as a reference to the
    // one shared empty, whatever the document.
    EXPECT_EQ(&a.readObject("x", false), &emptyJsonObject);
    EXPECT_EQ(&b.readObject("", false), &emptyJsonObject);
    EXPECT_EQ(&a.readArray("x", false), &emptyJsonArray);
    // A default-constructed JsonPath, which holds no document, returns the same shared empty.
    EXPECT_EQ(&JsonPath().readArray("x", false), &emptyJsonArray);
    // Every caller gets the same objects, so they must still be empty after all the reads above.
    EXPECT_TRUE(emptyJsonObject.empty());
    EXPECT_TRUE(emptyJsonArray.empty());
}

// [Debug texts]

struct ValueTextCase {
    const char* name;
    const char* json;
    // Prefix written before every line after the first.
    const char* padding;
    const char* expected;
};

// An object opens with "{ " and a newline. Keys are sorted by code unit, so "B" precedes "a",
// which precedes "b". Strings are printed without escaping. 1000000 prints as 1e+06 and 0.5 as
// 0.5. A lone surrogate in a key or value becomes the same three-byte sequence.
const ValueTextCase valueTextCases[] = {
    {"NestedObject", "{\"a\": 1, \"b\": [true]}", "", "{ \n  \"a\": 1,\n  \"b\": [\n    true\n  ]\n}"},
    {"PaddingBeforeEveryLine", "[null, {}]", "> ", "[\n>   null,\n>   { \n>   }\n> ]"},
    {"EmptyArray", "[]", "", "[\n]"},
    {"KeysInCodeUnitOrder", "{\"b\": 1, \"B\": 2, \"a\": 3}", "", "{ \n  \"B\": 2,\n  \"a\": 3,\n  \"b\": 1\n}"},
    {"StringUnescaped", "\"say \\\"hi\\\"\\n\"", "", "\"say \"hi\"\n\""},
    {"Fraction", "0.5", "", "0.5"},
    {"Million", "1000000", "", "1e+06"},
    {"False", "false", "", "false"},
    {"LoneSurrogatesInKeyAndValue", "{\"\\ud800\": \"\\udc00x\"}", "", "{ \n  \"\xef\xbf\xbd\": \"\xef\xbf\xbdx\"\n}"},
};

TEST(JsonPathTest, JsonValueToString)
{
    for (const ValueTextCase& row : valueTextCases) {
        SCOPED_TRACE(row.name);
        const std::unique_ptr<JSONValue> value = parseJsonPathDocument(row.json);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(JsonPath::jsonValueToString(value.get(), row.padding), UString(row.expected));
    }
    // A null value prints as undefined, whatever the padding.
    EXPECT_EQ(JsonPath::jsonValueToString(nullptr, "  "), UString("undefined"));
}

TEST(JsonPathTest, ToStringIndentsTheValueByTwoBlanksWhateverThePadding)
{
    const std::unique_ptr<JSONValue> document = parseJsonPathDocument("{\"a\": 1}");
    const JsonPath path(document.get(), "root", "f.json");
    // The padding prefixes only the path's own lines. The nested value's lines, such as "
    // \"a\": 1", get two blanks and no "> ".
    EXPECT_EQ(path.toString("> "),
              UString("{\n>   \"currentPath\": \"root\",\n>   \"value\": { \n    \"a\": 1\n  }, \"fileName\": \"f.json\"\n> }"));
    // The debug text is toString wrapped in the type name and parentheses.
    EXPECT_EQ(path.toStringDebug(""), "Halix::JsonPath(\n" + path.toString("") + ")");
    // A default JsonPath prints empty texts and an undefined value.
    EXPECT_EQ(JsonPath().toString(""),
              UString("{\n  \"currentPath\": \"\",\n  \"value\": undefined, \"fileName\": \"\"\n}"));
}

TEST(JsonPathArrayTest, ToStringListsEveryElement)
{
    const std::unique_ptr<JSONValue> document = parseJsonPathDocument("{\"list\": [1, 2]}");
    const JsonPathArray array = JsonPath(document.get(), "root", "f.json").asArray("list", -1, -1);
    // Each element is printed at a deeper indent and followed by ",\n", the last one too.
    const UString expected = "path=" + array.path.toString("") + ", array=[\n" +
                             "{\n      \"currentPath\": \"root.list[0]\",\n      \"value\": 1, \"fileName\": \"f.json\"\n    },\n" +
                             "{\n      \"currentPath\": \"root.list[1]\",\n      \"value\": 2, \"fileName\": \"f.json\"\n    },\n" +
                             "]";
    EXPECT_EQ(array.toString(""), expected);
    EXPECT_EQ(array.toStringDebug(""), "Halix::JsonPathArray(\n" + expected + ")");
}

// [Keyframe tracks] Read from a document and sampled.

struct SampleCase {
    const char* name;
    const char* reader;
    const char* json;
    // Time in seconds at which the read track is sampled.
    double seconds;
    const char* expected;
};

// EaseIn at 5 of 0..10 gives 25 where linear would give 50. Looping wraps 15 back to 5, giving 50.
// For QuadraticBezier with control1 100 at the halfway point, 2·0.5·0.5·100 + 0.25·100 = 75.
// Before the first key the first value holds. For int, 0.55 of the way to -10 is -5.5, truncated
// to -5.
const SampleCase sampleCases[] = {
    {"FloatEaseIn", "float", "{\"easingType\": \"EaseIn\", \"keyframes\": [{\"time\": 0, \"value\": 0}, {\"time\": 10, \"value\": 100}]}", 5.0, "25"},
    {"FloatLoopingWraps", "float", "{\"looping\": true, \"keyframes\": [{\"time\": 0, \"value\": 0}, {\"time\": 10, \"value\": 100}]}", 15.0, "50"},
    {"FloatQuadraticBezier", "float", "{\"interpolationType\": \"QuadraticBezier\", \"keyframes\": [{\"time\": 0, \"value\": 0, \"control1\": 100}, {\"time\": 10, \"value\": 100}]}", 5.0, "75"},
    {"FloatBeforeFirstKeyIsFirstValue", "float", "{\"keyframes\": [{\"time\": 2, \"value\": 0}, {\"time\": 10, \"value\": 100}]}", 1.0, "0"},
    {"FloatPlainAtAnyTime", "float", "0.5", -3.0, "0.5"},
    {"IntTruncates", "int", "{\"keyframes\": [{\"time\": 0, \"value\": 0}, {\"time\": 1, \"value\": -10}]}", 0.55, "-5"},
    {"ColorBlendsAlphaToo", "color", "{\"keyframes\": [{\"time\": 0, \"value\": [0, 0, 0, 0]}, {\"time\": 10, \"value\": [1, 1, 1, 1]}]}", 5.0, "(0.5, 0.5, 0.5, 0.5)"},
    {"Vector2Plain", "vector2", "[1, 2]", 100.0, "(1, 2)"},
    {"Vector3OneFactorForAllComponents", "vector3", "{\"keyframes\": [{\"time\": 0, \"value\": [0, 0, 0]}, {\"time\": 10, \"value\": [10, 20, 30]}]}", 5.0, "(5, 10, 15)"},
};

// The defaults (9, 9.0f, zero colors and vectors) differ from every expected value, so a read that
// fell back to its default would show up.
TEST(JsonPathTest, KeyframeTracksReadAndSampled)
{
    for (const SampleCase& row : sampleCases) {
        SCOPED_TRACE(row.name);
        const std::unique_ptr<JSONValue> value = parseJsonPathDocument(row.json);
        ASSERT_NE(value, nullptr);
        const JsonPath path(value.get(), "root", "inline");
        const std::string reader = row.reader;
        std::string sampled;
        // The reader column picks the typed reader; any other text, in practice "vector3", takes
        // the last branch.
        if (reader == "float") {
            sampled = valueText(path.readFloatKeyframes("", true, FloatKeyframes(9.0f)).getValueInterpolated(row.seconds));
        } else if (reader == "int") {
            sampled = valueText(path.readIntKeyframes("", true, IntKeyframes(9)).getValueInterpolated(row.seconds));
        } else if (reader == "color") {
            sampled = valueText(path.readRgbaColorfKeyframes("", true, RgbaColorfKeyframes(RgbaColorf()))
                                    .getValueInterpolated(row.seconds));
        } else if (reader == "vector2") {
            sampled = valueText(path.readVector2fKeyframes("", true, Vector2fKeyframes(Vector2f()))
                                    .getValueInterpolated(row.seconds));
        } else {
            sampled = valueText(path.readVector3fKeyframes("", true, Vector3fKeyframes(Vector3f()))
                                    .getValueInterpolated(row.seconds));
        }
        EXPECT_EQ(sampled, row.expected);
    }
}

} // namespace

// An optional member of the wrong kind keeps the default, and the log says so once per read: the
// file, the full path, the kind found, the kind expected and the default. Absent and null members
// stay silent, and so does a required read (it fails instead).
TEST(JsonPathTest, AnOptionalMemberOfTheWrongKindIsReported)
{
    // The reads run in a child process so its log starts empty and holds only these warnings.
    const HalixTest::ChildResult child = HalixTest::runInFreshProcess([] {
        const std::unique_ptr<JSONValue> document(
            parseJsonPathDocument(R"({"general": {"duration": "long", "fps": null, "name": 5, "loop": [1], "size": {}}})"));
        const JsonPath root(document.get(), "root", "demo.json");
        const JsonPath general = root.getAttribute("general", false);
        const double duration = general.readNumberd("duration", false, 180.0);
        const float fps = general.readNumberf("fps", false, 60.0f);
        const int absent = general.readNumberi("absent", false, 7);
        const UString name = general.readString("name", false, "x");
        const bool loop = general.readBool("loop", false, true);
        const std::size_t size = general.readNumbersz("size", false, 2);
        // The bool prints as 1, so the expected line ends "x 1 2".
        std::cout << duration << ' ' << fps << ' ' << absent << ' ' << name.c_str() << ' ' << loop << ' ' << size
                  << '\n'
                  << std::flush;
    });
    // The child must exit normally; its output is shown if not.
    ASSERT_TRUE(child.exitedWith(0)) << child.output;
    // The expected text uses the placeholders <now> and [N ms] that stand in for times in
    // normalizeLog's result.
    EXPECT_EQ("<now> Logging started\n"
              "WARNING [halix-base] \"demo.json\": root.general.duration is a string, expected a number; using "
              "the default 180 [N ms]\n"
              "WARNING [halix-base] \"demo.json\": root.general.name is a number, expected a string; using the "
              "default \"x\" [N ms]\n"
              "WARNING [halix-base] \"demo.json\": root.general.loop is an array, expected a boolean; using the "
              "default true [N ms]\n"
              "WARNING [halix-base] \"demo.json\": root.general.size is an object, expected a number; using the "
              "default 2 [N ms]\n"
              "180 60 7 x 1 2\n"
              "<now> Logging ended\n",
              HalixTest::normalizeLog(child.output));
}

// A record {"x", "y"} is read whole: a member of another kind, absent or null keeps the default's
// member, each told once, never a 0 the author did not write.
TEST(JsonPathTest, ARecordMemberAbsentOrOfAnotherKindKeepsTheDefaults)
{
    const HalixTest::ChildResult child = HalixTest::runInFreshProcess([] {
        const std::unique_ptr<JSONValue> document(parseJsonPathDocument(
            R"({"unitSize": {"x": 2}, "gridSize": {"x": "10", "y": null}, "offset": {"x": 1, "y": 2, "z": 3}})"));
        const JsonPath root(document.get(), "root", "demo.json");
        const Vector2f unit = root.readVector2f("unitSize", false, Vector2f(1.0f, 1.0f));
        const Vector2i grid = root.readVector2i("gridSize", false, Vector2i(10, 12));
        // offset is read with x, y and z all present, so it logs nothing.
        const Vector3f offset = root.readVector3f("offset", false, Vector3f(0.0f, 0.0f, 0.0f));
        std::cout << unit.x << ' ' << unit.y << ' ' << grid.x << ' ' << grid.y << ' ' << offset.x << ' ' << offset.y
                  << ' ' << offset.z << '\n'
                  << std::flush;
    });
    ASSERT_TRUE(child.exitedWith(0)) << child.output;
    // Inside a record a null member is reported as missing ("has no \"y\""), unlike a null
    // top-level member read on its own, which stays silent.
    EXPECT_EQ("<now> Logging started\n"
              "WARNING [halix-base] \"demo.json\": root.unitSize has no \"y\"; using the default 1 [N ms]\n"
              "WARNING [halix-base] \"demo.json\": root.gridSize.x is a string, expected a number; using the "
              "default 10 [N ms]\n"
              "WARNING [halix-base] \"demo.json\": root.gridSize has no \"y\"; using the default 12 [N ms]\n"
              "2 1 10 12 1 2 3\n"
              "<now> Logging ended\n",
              HalixTest::normalizeLog(child.output));
}
