/*
 * Turns each JsonPath reader and kind test into a named call that renders its result as text, so
 * tests can compare outcomes as plain strings. The table in jsonPathReaders maps each name to a
 * lambda. Each lambda passes fixed defaults (9, -7, "default") and formats the returned value with
 * numberText, valueText, trackText or a kind name. walk splits a slash route into the parent
 * JsonPath and the final member name that a reader call takes. outcomeOf runs a call and turns the
 * library's own and the UTF-8 exceptions into text, so a table row can expect either a value or an
 * error.
 */
#include "support/JsonPathReaders.h"

#include <Halix/System/Exceptions.h>
#include <Halix/System/JSON.h>

#include <utf8.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace Halix {
namespace TestSupport {

// std::to_chars without a format gives the shortest text that reads back as the same double, and
// prints infinities as "inf".
std::string numberText(double value)
{
    // A NaN with its sign bit set would print as "-nan", so every NaN maps to one text whatever
    // its sign or payload.
    if (std::isnan(value)) {
        return "nan";
    }
    // 64 bytes is well above the longest shortest form of a double (about 24 characters), so the
    // conversion fits and result.ptr marks the end of the text.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return std::string(buffer, result.ptr);
}

// The float is widened to double, so its exact binary value is printed rather than its shortest
// float text; two floats render alike only when they are equal.
std::string valueText(float value)
{
    return numberText(value);
}

std::string valueText(int value)
{
    return std::to_string(value);
}

std::string valueText(const RgbaColorf& value)
{
    return "(" + numberText(value.r) + ", " + numberText(value.g) + ", " + numberText(value.b) + ", " +
           numberText(value.a) + ")";
}

std::string valueText(const Vector2f& value)
{
    return "(" + numberText(value.x) + ", " + numberText(value.y) + ")";
}

std::string valueText(const Vector3f& value)
{
    return "(" + numberText(value.x) + ", " + numberText(value.y) + ", " + numberText(value.z) + ")";
}

namespace {

// Fits any keyframe track whose keys have seconds, value, control1 and control2; overload
// resolution picks the valueText that matches the key's value type.
template <typename Track>
std::string genericTrackText(const Track& track)
{
    std::string text = std::string(easingTypeToString(track.easingType).c_str()) + " " +
                       interpolationTypeToString(track.interpolationType).c_str() + " " +
                       (track.looping ? "looping" : "once") + " [";
    // The separator goes only before the second and later keys; a track with no keys renders as
    // "... []".
    for (std::size_t i = 0; i < track.data.size(); ++i) {
        const auto& key = track.data[i];
        text += (i > 0 ? "; " : "") + numberText(key.seconds) + ": " + valueText(key.value) + " " +
                valueText(key.control1) + " " + valueText(key.control2);
    }
    return text + "]";
}

std::string boolText(bool value)
{
    return value ? "true" : "false";
}

std::string sizeText(std::size_t value)
{
    return std::to_string(value);
}

// A null pointer stands for an absent member and prints "undefined", kept apart from a JSON null.
// A value that is none of the earlier kinds and not an array is reported as "object".
std::string kindText(const JSONValue* value)
{
    if (value == nullptr) {
        return "undefined";
    }
    if (value->IsNull()) {
        return "null";
    }
    if (value->IsBool()) {
        return "bool";
    }
    if (value->IsNumber()) {
        return "number";
    }
    if (value->IsString()) {
        return "string";
    }
    return value->IsArray() ? "array" : "object";
}

// The default branch names any value outside the three listed enumerators, so an unset alignment
// still renders.
const char* horizontalText(AlignHorizontal value)
{
    switch (value) {
    case AlignHorizontal::Left: return "Left";
    case AlignHorizontal::Center: return "Center";
    case AlignHorizontal::Right: return "Right";
    default: return "Undefined";
    }
}

const char* verticalText(AlignVertical value)
{
    switch (value) {
    case AlignVertical::Top: return "Top";
    case AlignVertical::Center: return "Center";
    case AlignVertical::Bottom: return "Bottom";
    default: return "Undefined";
    }
}

// Renders "<array path> {<element path> <element path> ...}", so a row checks both the element
// count and the path each element was given.
std::string arrayText(const JsonPathArray& array)
{
    std::string text = std::string(array.path.currentPath.c_str()) + " {";
    for (std::size_t i = 0; i < array.array.size(); ++i) {
        text += (i > 0 ? " " : "") + std::string(array.array[i].currentPath.c_str());
    }
    return text + "}";
}

// Captures the bounds by value, so each "asArray(min,max)" entry keeps its own pair; the required
// flag is dropped because asArray is called without one.
ReaderCall asArrayCall(int minLength, int maxLength)
{
    return [minLength, maxLength](const JsonPath& path, const UString& name, bool) {
        return arrayText(path.asArray(name, minLength, maxLength));
    };
}

// Every field is 9, a value the test documents are expected to avoid, so a returned default shows
// in the text as "(9, 9, 9, 9)".
const RgbaColorf defaultColor(9.0f, 9.0f, 9.0f, 9.0f);
const Vector2f defaultVector2f(9.0f, 9.0f);
const Vector3f defaultVector3f(9.0f, 9.0f, 9.0f);

// The default camera track has one key at 9 seconds with all three vectors at 9, so a fallback
// renders as "9: (9, 9, 9) (9, 9, 9) (9, 9, 9)".
CameraKeyframes defaultCameraKeyframes()
{
    CameraKeyframes track;
    track.add(CameraKeyframeElement{9.0f, defaultVector3f, defaultVector3f, defaultVector3f});
    return track;
}

} // namespace

std::string trackText(const FloatKeyframes& track)
{
    return genericTrackText(track);
}

std::string trackText(const IntKeyframes& track)
{
    return genericTrackText(track);
}

std::string trackText(const RgbaColorfKeyframes& track)
{
    return genericTrackText(track);
}

std::string trackText(const Vector2fKeyframes& track)
{
    return genericTrackText(track);
}

std::string trackText(const Vector3fKeyframes& track)
{
    return genericTrackText(track);
}

// Camera keys carry position, direction and up instead of a value and two controls, so the generic
// template does not fit. The layout otherwise matches genericTrackText.
std::string trackText(const CameraKeyframes& track)
{
    std::string text = std::string(easingTypeToString(track.easingType).c_str()) + " " +
                       interpolationTypeToString(track.interpolationType).c_str() + " " +
                       (track.looping ? "looping" : "once") + " [";
    for (std::size_t i = 0; i < track.data.size(); ++i) {
        const CameraKeyframeElement& key = track.data[i];
        text += (i > 0 ? "; " : "") + numberText(key.seconds) + ": " + valueText(key.position) + " " +
                valueText(key.direction) + " " + valueText(key.up);
    }
    return text + "]";
}

// HALIX_TEST_DATA_DIR comes from the build. A missing file leaves the stream empty, so an empty
// string is parsed and the result then depends on JSON::Parse.
std::unique_ptr<JSONValue> loadTestDocument(const std::string& fileName)
{
    // Binary mode hands the bytes over unchanged, so files with odd line endings or invalid UTF-8
    // reach the parser as written.
    std::ifstream in(std::string(HALIX_TEST_DATA_DIR) + "/" + fileName, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return std::unique_ptr<JSONValue>(JSON::Parse(bytes.c_str()));
}

// Only the two caught families turn into text. Any other exception, such as std::out_of_range from
// walk, still propagates to the test.
std::string outcomeOf(const std::function<std::string()>& call)
{
    try {
        return call();
    } catch (const ExceptionInterface& e) {
        return e.getType() + ": " + e.getMessage() + " [" + e.getResources() + "]";
    } catch (const utf8::exception& e) {
        return std::string("utf8: ") + e.what();
    }
}

// Example "a/b[1]/c": segment "a" goes through getAttribute("a", false). Segment "b[1]" has its
// bracket at 1, so "b" is read with asArray(-1, -1) and element 1 is taken. "c" is returned in
// name. A route with no slash returns root with the whole route as the name.
JsonPath walk(const JsonPath& root, const std::string& route, UString& name)
{
    JsonPath path = root;
    std::size_t start = 0;
    // Each slash ends one segment; start then moves past it, so the text after the last slash is
    // left for the name.
    for (std::size_t slash = route.find('/'); slash != std::string::npos; slash = route.find('/', start)) {
        const std::string segment = route.substr(start, slash - start);
        const std::size_t bracket = segment.find('[');
        if (bracket == std::string::npos) {
            path = path.getAttribute(UString(segment.c_str()), false);
        } else {
            // strtoul reads the digits after '[' and stops at ']'; a bracket with no digits yields
            // 0.
            const std::size_t index = std::strtoul(segment.c_str() + bracket + 1, nullptr, 10);
            // array.at throws std::out_of_range when the index is past the last element.
            path = path.asArray(UString(segment.substr(0, bracket).c_str()), -1, -1).array.at(index);
        }
        start = slash + 1;
    }
    name = UString(route.substr(start).c_str());
    return path;
}

const std::map<std::string, ReaderCall>& jsonPathReaders()
{
    using P = const JsonPath&;
    using N = const UString&;
    // A function-local static is built once, on first use, with thread-safe initialisation, and
    // every test shares the same table.
    static const std::map<std::string, ReaderCall> readers = {
        // Navigation and kind tests.
        {"getAttribute",
         [](P p, N n, bool r) {
             // Prints the child's path beside its kind, so a row checks both how the path was
             // extended and what was found.
             const JsonPath child = p.getAttribute(n, r);
             return std::string(child.currentPath.c_str()) + " " + kindText(child.value);
         }},
        {"readValue", [](P p, N n, bool r) { return kindText(p.readValue(n, r)); }},
        {"isNullOrEmpty", [](P p, N n, bool) { return boolText(p.getAttribute(n, false).isNullOrEmpty()); }},
        {"isDefined", [](P p, N n, bool) { return boolText(p.isDefined(n)); }},
        {"isNull", [](P p, N n, bool) { return boolText(p.isNull(n)); }},
        {"isObject", [](P p, N n, bool) { return boolText(p.isObject(n)); }},
        {"isArray", [](P p, N n, bool) { return boolText(p.isArray(n)); }},
        {"isBool", [](P p, N n, bool) { return boolText(p.isBool(n)); }},
        {"isNumber", [](P p, N n, bool) { return boolText(p.isNumber(n)); }},
        {"isString", [](P p, N n, bool) { return boolText(p.isString(n)); }},
        {"isInt(true)", [](P p, N n, bool) { return boolText(p.isInt(n, true)); }},
        {"isInt(false)", [](P p, N n, bool) { return boolText(p.isInt(n, false)); }},
        {"isColor", [](P p, N n, bool) { return boolText(p.isColor(n)); }},
        {"isVector2fArrayFormat", [](P p, N n, bool) { return boolText(p.isVector2fArrayFormat(n)); }},
        {"isVector3fArrayFormat", [](P p, N n, bool) { return boolText(p.isVector3fArrayFormat(n)); }},
        // Objects and arrays.
        {"asObject", [](P p, N n, bool) { return sizeText(p.asObject(n).size()) + " members"; }},
        {"getObjectAttribute",
         [](P p, N n, bool) {
             const JsonPath member = p.getObjectAttribute(n);
             // A member without a value renders as "no value" instead of a path.
             return member.value == nullptr ? std::string("no value") : std::string(member.currentPath.c_str());
         }},
        {"readObject",
         [](P p, N n, bool r) {
             const JSONObject& object = p.readObject(n, r);
             // Compares addresses with the shared emptyJsonObject, which tells a fallback apart
             // from a member that really is an empty object (that prints "0 members").
             return &object == &emptyJsonObject ? std::string("shared empty") : sizeText(object.size()) + " members";
         }},
        {"readArray",
         [](P p, N n, bool r) {
             // Same address test against emptyJsonArray; a present empty array prints "0 items".
             const JSONArray& array = p.readArray(n, r);
             return &array == &emptyJsonArray ? std::string("shared empty") : sizeText(array.size()) + " items";
         }},
        {"readItems", [](P p, N n, bool) { return arrayText(p.readItems(n)); }},
        {"expectObject", [](P p, N n, bool) { return boolText(p.expectObject(n)); }},
        {"asArray(-1,-1)", asArrayCall(-1, -1)},
        {"asArray(2,4)", asArrayCall(2, 4)},
        {"asArray(1,-1)", asArrayCall(1, -1)},
        {"asArray(-1,2)", asArrayCall(-1, 2)},
        {"asArray(3,3)", asArrayCall(3, 3)},
        {"asArray(4,2)", asArrayCall(4, 2)},
        // Scalars.
        {"readBool", [](P p, N n, bool r) { return boolText(p.readBool(n, r, false)); }},
        {"readBool(true)", [](P p, N n, bool r) { return boolText(p.readBool(n, r, true)); }},
        {"readInt", [](P p, N n, bool r) { return valueText(p.readInt(n, r, -7)); }},
        {"readNumberd", [](P p, N n, bool r) { return numberText(p.readNumberd(n, r, -7.5)); }},
        {"readNumberf", [](P p, N n, bool r) { return valueText(p.readNumberf(n, r, -7.5f)); }},
        {"readNumberi", [](P p, N n, bool r) { return valueText(p.readNumberi(n, r, -7)); }},
        {"readNumberu", [](P p, N n, bool r) { return std::to_string(p.readNumberu(n, r, 7u)); }},
        {"readNumbersz", [](P p, N n, bool r) { return std::to_string(p.readNumbersz(n, r, 7u)); }},
        {"readString", [](P p, N n, bool r) { return std::string(p.readString(n, r, "default").c_str()); }},
        // Colours, ranges, rectangles and vectors.
        {"readColor", [](P p, N n, bool r) { return valueText(p.readColor(n, r, defaultColor)); }},
        {"readRangei",
         [](P p, N n, bool r) {
             // Ranges default to (9, 9) and render as "(first, second)", so a fallback is told
             // apart from a parsed pair.
             const Rangei range = p.readRangei(n, r, Rangei(9, 9));
             return "(" + valueText(range.first) + ", " + valueText(range.second) + ")";
         }},
        {"readRangeu",
         [](P p, N n, bool r) {
             const Rangeu range = p.readRangeu(n, r, Rangeu(9u, 9u));
             return "(" + std::to_string(range.first) + ", " + std::to_string(range.second) + ")";
         }},
        {"readRangef",
         [](P p, N n, bool r) {
             const Rangef range = p.readRangef(n, r, Rangef(9.0f, 9.0f));
             return "(" + numberText(range.first) + ", " + numberText(range.second) + ")";
         }},
        {"readRanged",
         [](P p, N n, bool r) {
             const Ranged range = p.readRanged(n, r, Ranged(9.0, 9.0));
             return "(" + numberText(range.first) + ", " + numberText(range.second) + ")";
         }},
        {"readNumberfArray",
         [](P p, N n, bool r) {
             std::string text = "{";
             // The default is the one-element vector {9}. The text starts as "{", so a size above
             // 1 means a number is already there and a comma is needed; a fallback prints "{9}".
             for (float number : p.readNumberfArray(n, r, std::vector<float>{9.0f})) {
                 text += (text.size() > 1 ? ", " : "") + numberText(number);
             }
             return text + "}";
         }},
        {"readRectf",
         [](P p, N n, bool r) {
             const Rect<float> rect = p.readRectf(n, r, Rect<float>(9.0f, 9.0f, 9.0f, 9.0f));
             return "(" + numberText(rect.x) + ", " + numberText(rect.y) + ", " + numberText(rect.width) + ", " +
                    numberText(rect.height) + ")";
         }},
        {"readVector2f", [](P p, N n, bool r) { return valueText(p.readVector2f(n, r, defaultVector2f)); }},
        {"readVector2i",
         [](P p, N n, bool r) {
             const Vector2i vector = p.readVector2i(n, r, Vector2i(9, 9));
             return "(" + valueText(vector.x) + ", " + valueText(vector.y) + ")";
         }},
        {"readVector3f", [](P p, N n, bool r) { return valueText(p.readVector3f(n, r, defaultVector3f)); }},
        {"readVector2fArrayFormat",
         [](P p, N n, bool r) { return valueText(p.readVector2fArrayFormat(n, r, defaultVector2f)); }},
        {"readVector2iArrayFormat",
         [](P p, N n, bool r) {
             const Vector2i vector = p.readVector2iArrayFormat(n, r, Vector2i(9, 9));
             return "(" + valueText(vector.x) + ", " + valueText(vector.y) + ")";
         }},
        {"readVector3fArrayFormat",
         [](P p, N n, bool r) { return valueText(p.readVector3fArrayFormat(n, r, defaultVector3f)); }},
        // Names and texts.
        {"readAlign",
         [](P p, N n, bool r) {
             // The default is Center/Center. Undefined enumerators print "Undefined" through the
             // helpers above, so they are told apart from a fallback.
             const Align align = p.readAlign(n, r, Align{AlignHorizontal::Center, AlignVertical::Center});
             return std::string("(") + horizontalText(align.horizontal) + ", " + verticalText(align.vertical) + ")";
         }},
        {"readRefScale",
         [](P p, N n, bool r) { return valueText(static_cast<int>(p.readRefScale(n, r, RefScale::Unset))); }},
        {"readEasingType",
         [](P p, N n, bool r) {
             // Undefined is passed as the default, so a fallback and an explicitly undefined
             // easing print the same name.
             return std::string(easingTypeToString(p.readEasingType(n, r, EasingType::Undefined)).c_str());
         }},
        {"readInterpolationType",
         [](P p, N n, bool r) {
             return std::string(
                 interpolationTypeToString(p.readInterpolationType(n, r, InterpolationType::Undefined)).c_str());
         }},
        {"readStringOrArrayOfStrings",
         [](P p, N n, bool r) { return std::string(p.readStringOrArrayOfStrings(n, r, "default").c_str()); }},
        {"readAspectRatio",
         [](P p, N n, bool r) {
             // The default is built from the name "4:3"; the output pairs the name with its
             // numeric value, so a row checks both.
             const AspectRatio ratio = p.readAspectRatio(n, r, AspectRatio(UString("4:3")));
             return std::string(ratio.name.c_str()) + " " + numberText(ratio.value);
         }},
        {"readPixelAspectRatio",
         [](P p, N n, bool r) {
             const PixelAspectRatio ratio = p.readPixelAspectRatio(n, r, PixelAspectRatio(UString("4:3")));
             return std::string(ratio.name.c_str()) + " " + numberText(ratio.value);
         }},
        // Keyframe tracks.
        {"readFloatKeyframes",
         [](P p, N n, bool r) { return trackText(p.readFloatKeyframes(n, r, FloatKeyframes(9.0f))); }},
        {"readIntKeyframes", [](P p, N n, bool r) { return trackText(p.readIntKeyframes(n, r, IntKeyframes(9))); }},
        {"readRgbaColorfKeyframes",
         [](P p, N n, bool r) {
             return trackText(p.readRgbaColorfKeyframes(n, r, RgbaColorfKeyframes(defaultColor)));
         }},
        {"readVector2fKeyframes",
         [](P p, N n, bool r) { return trackText(p.readVector2fKeyframes(n, r, Vector2fKeyframes(defaultVector2f))); }},
        {"readVector3fKeyframes",
         [](P p, N n, bool r) { return trackText(p.readVector3fKeyframes(n, r, Vector3fKeyframes(defaultVector3f))); }},
        {"readCameraKeyframes",
         [](P p, N n, bool r) { return trackText(p.readCameraKeyframes(n, r, defaultCameraKeyframes())); }},
    };
    // Returns a reference to the static table; it lives until the program ends.
    return readers;
}

} // namespace TestSupport
} // namespace Halix
