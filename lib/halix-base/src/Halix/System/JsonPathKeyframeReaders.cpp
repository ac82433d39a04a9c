// JsonPath readers of keyframe tracks.
//
// Five readers share one form: a plain value (one key at 0 s, interpolation Constant) or an object
// {"easingType", "interpolationType", "looping", "keyframes": [key, key, ...]}. The camera reader
// takes a bare array of keys. Texts that look like slips ("keysframes", the missing "[]" in the
// colour reader's empty text, the empty resources of the float reader's required text) are part
// of what callers see and are kept.

#include <Halix/System/JsonPath.h>
#include <Halix/System/JsonMistakes.h>
#include <Halix/System/JsonReadRecorder.h>

#include "JsonReadText.h"

#include "JsonPathErrors.h"

#include <cmath>

namespace Halix {

namespace {

// What distinguishes the five readers of the plain-or-object form.
struct FloatTrackForm {
    // What the track is and its plain value, as a refusal says.
    static constexpr const char* kind = "number track";
    static constexpr const char* plain = "a number";
    using Track = FloatKeyframes;
    using Element = FloatKeyframeElement;
    using Value = float;
    static constexpr const char* word = "FloatKeyframes";
    static constexpr const char* exampleKey = "{ \"time\": <number>, \"value\": <number> }";
    static constexpr bool emptyTextHasBrackets = true;
    static constexpr bool requiresKeyframesArray = false;
    static bool isPlain(const JsonPath& path, const UString& name) { return path.isNumber(name); }
    static Value read(const JsonPath& path, const UString& name, bool required, const Value& defaultValue)
    {
        return path.readNumberf(name, required, defaultValue);
    }
    static Value zero() { return 0.0f; }
    static Value controlDefault() { return 0.0f; }
};

struct IntTrackForm {
    // What the track is and its plain value, as a refusal says.
    static constexpr const char* kind = "integer track";
    static constexpr const char* plain = "a number";
    using Track = IntKeyframes;
    using Element = IntKeyframeElement;
    using Value = int;
    static constexpr const char* word = "IntKeyframes";
    static constexpr const char* exampleKey = "{ \"time\": <number>, \"value\": <number> }";
    static constexpr bool emptyTextHasBrackets = true;
    static constexpr bool requiresKeyframesArray = true;
    static bool isPlain(const JsonPath& path, const UString& name) { return path.isNumber(name); }
    static Value read(const JsonPath& path, const UString& name, bool required, const Value& defaultValue)
    {
        return path.readNumberi(name, required, defaultValue);
    }
    static Value zero() { return 0; }
    static Value controlDefault() { return 0; }
};

struct RgbaColorfTrackForm {
    // What the track is and its plain value, as a refusal says.
    static constexpr const char* kind = "colour track";
    static constexpr const char* plain = "[r, g, b] or [r, g, b, a]";
    using Track = RgbaColorfKeyframes;
    using Element = RgbaColorfKeyframeElement;
    using Value = RgbaColorf;
    static constexpr const char* word = "RgbaColorfKeyframes";
    static constexpr const char* exampleKey = "{ \"time\": <number>, \"value\": [r,g,b,a] }";
    static constexpr bool emptyTextHasBrackets = false;
    static constexpr bool requiresKeyframesArray = false;
    static bool isPlain(const JsonPath& path, const UString& name) { return path.isColor(name); }
    static Value read(const JsonPath& path, const UString& name, bool required, const Value& defaultValue)
    {
        return path.readColor(name, required, defaultValue);
    }
    static Value zero() { return RgbaColorf{0.0f, 0.0f, 0.0f, 1.0f}; }
    static Value controlDefault() { return RgbaColorf{0.0f, 0.0f, 0.0f, 1.0f}; }
};

struct Vector2fTrackForm {
    // What the track is and its plain value, as a refusal says.
    static constexpr const char* kind = "vector [x, y] track";
    static constexpr const char* plain = "[x, y]";
    using Track = Vector2fKeyframes;
    using Element = Vector2KeyframeElement<float>;
    using Value = Vector2f;
    static constexpr const char* word = "Vector2fKeyframes";
    static constexpr const char* exampleKey = "{ \"time\": <number>, \"value\": [x,y] }";
    static constexpr bool emptyTextHasBrackets = true;
    static constexpr bool requiresKeyframesArray = false;
    static bool isPlain(const JsonPath& path, const UString& name) { return path.isVector2fArrayFormat(name); }
    static Value read(const JsonPath& path, const UString& name, bool required, const Value& defaultValue)
    {
        return path.readVector2fArrayFormat(name, required, defaultValue);
    }
    static Value zero() { return Vector2f{0.0f, 0.0f}; }
    static Value controlDefault() { return Vector2f{0.0f, 0.0f}; }
};

struct Vector3fTrackForm {
    // What the track is and its plain value, as a refusal says.
    static constexpr const char* kind = "vector [x, y, z] track";
    static constexpr const char* plain = "[x, y, z]";
    using Track = Vector3fKeyframes;
    using Element = Vector3KeyframeElement<float>;
    using Value = Vector3f;
    static constexpr const char* word = "Vector3fKeyframes";
    static constexpr const char* exampleKey = "{ \"time\": <number>, \"value\": [x,y,z] }";
    static constexpr bool emptyTextHasBrackets = true;
    static constexpr bool requiresKeyframesArray = false;
    static bool isPlain(const JsonPath& path, const UString& name) { return path.isVector3fArrayFormat(name); }
    static Value read(const JsonPath& path, const UString& name, bool required, const Value& defaultValue)
    {
        return path.readVector3fArrayFormat(name, required, defaultValue);
    }
    static Value zero() { return Vector3f{0.0f, 0.0f, 0.0f}; }
    static Value controlDefault() { return Vector3f{0.0f, 0.0f, 0.0f}; }
};

[[noreturn]] void throwFormat(const char* function, long line, const UString& message, const UString& resources)
{
    throw IllegalFormatException("halix-base", message.c_str(), function, __FILE__, line, resources.c_str());
}

// Checked before a key is added so that the message names the file and the key's own path; the
// track's add() would only say which index of an unnamed track.
template <typename Element>
void checkKeyOrder(const std::vector<Element>& keys, float seconds, const JsonPath& key, const char* function)
{
    if (KeyframeSampling::mayAppend(keys, seconds)) {
        return;
    }
    UString message = "Invalid value (";
    message.append2(seconds);
    message.append(") in field \"" + key.currentPath + ".time\"! A key's time must be later than the time of the "
                   "key before it (");
    message.append2(keys.back().seconds);
    message.append(").");
    throwFormat(function, __LINE__, message, key.fileName);
}

// A track member that is neither a plain value nor a track object: an array (a colour of 2 or 5
// numbers) is refused as a value of the wrong size; another kind (a text "#1a3366") gives the
// default with one WARNING line, as every member of another kind does.
void otherKindOfTrack(const JsonPath& path, const UString& name, const char* kind, const char* plain,
                      const std::string& defaultText)
{
    const JSONValue* member = path.readValue(name, false);
    if (member == nullptr || member->IsNull()) {
        return;
    }
    const UString memberPath = path.currentPath + "." + name;
    if (member->IsArray()) {
        JsonMistakes::refuse(HALIX_JSON_FORMAT_ERROR("Invalid value in field \"" + memberPath + "\"! A " +
                                                         kind + " is " + plain +
                                                         ", or an object with \"keyframes\".",
                                                     path.fileName));
        return;
    }
    const std::string article = std::string(kind).find_first_of("aeiou") == 0 ? "an " : "a ";
    JsonPathWarnings::warnWrongKind(path.fileName, memberPath, *member, (article + kind).c_str(), defaultText);
}

// True when `object` holds members, none of them a track's own or a note ("_..."): it was
// meant as some other value. A track object without keys keeps its default.
bool holdsNoTrackMember(const JsonPath& object)
{
    bool holdsMembers = false;
    for (const auto& member : object.value->AsObject()) {
        const UString key = JsonPath::toUString(member.first);
        if (key == "easingType" || key == "interpolationType" || key == "looping" || key == "keyframes" ||
            key.c_str()[0] == '_') {
            return false;
        }
        holdsMembers = true;
    }
    return holdsMembers;
}

// The object form, shared by the five readers; `function` is the calling reader's signature, which
// its failures name. An object without a "keyframes" array gives the default (only the int reader,
// when required, fails instead); one that holds only other members is refused through JsonMistakes.
template <typename Form>
typename Form::Track readTrackObject(const JsonPath& path, const UString& name, bool required,
                                     const typename Form::Track& defaultValue, const char* function)
{
    const JsonPath object = path.getAttribute(name, required);
    const EasingType easingType = object.readEasingType("easingType", false, EasingType::Linear);
    const InterpolationType interpolationType =
        object.readInterpolationType("interpolationType", false, InterpolationType::Linear);
    const bool looping = object.readBool("looping", false, false);
    // Refused here rather than when the track is first sampled, where it would stop the program.
    if (!KeyframeSampling::isSupported(interpolationType)) {
        throwFormat(function, __LINE__,
                    "Unsupported InterpolationType \"" + interpolationTypeToString(interpolationType) +
                        "\" in field \"" + object.currentPath + ".interpolationType" +
                        "\"! A track plays \"Constant\", \"Linear\" or \"QuadraticBezier\".",
                    path.fileName);
    }

    const UString arrayPath = path.currentPath + "." + name + ".keyframes";
    if (!object.isArray("keyframes")) {
        if (Form::requiresKeyframesArray && required) {
            throwFormat(function, __LINE__, "Cannot read required field \"" + path.currentPath + "." + name +
                                                ".keysframes\"!",
                        path.fileName);
        }
        const JSONValue* keysMember = object.readValue("keyframes", false);
        if (keysMember != nullptr && !keysMember->IsNull()) {
            JsonPathWarnings::warnWrongKind(path.fileName, arrayPath, *keysMember, "an array of keys",
                                            JsonReadText::track(defaultValue));
        } else if (holdsNoTrackMember(object)) {
            // An object of other members only ({"x": 1, "y": 2} for [1, 2]) is no track: all of it
            // would be dropped.
            JsonMistakes::refuse(HALIX_JSON_FORMAT_ERROR("Invalid value in field \"" + object.currentPath + "\"! A " +
                                                             Form::kind + " is " + Form::plain +
                                                             ", or an object with \"keyframes\".",
                                                         path.fileName));
        }
        return defaultValue;
    }
    const JsonPathArray keys = object.asArray("keyframes", -1, -1);
    if (keys.array.empty()) {
        // One key is refused, and so is none: the track would silently be its default.
        const IllegalFormatException empty = HALIX_JSON_FORMAT_ERROR(
            "Invalid data in field \"" + arrayPath + (Form::emptyTextHasBrackets ? "[]" : "") +
                "\". Cannot be empty!",
            path.fileName);
        if (required) {
            throw empty;
        }
        JsonMistakes::refuse(empty);
        return defaultValue;
    }
    if (keys.array.size() == 1) {
        throwFormat(function, __LINE__,
                    "Invalid data in field \"" + arrayPath +
                        "\"! It holds one key; a track needs two or more, or a plain value instead of an object.",
                    path.fileName);
    }

    typename Form::Track track = defaultValue;
    track.easingType = easingType;
    track.interpolationType = interpolationType;
    track.looping = looping;
    track.data.clear();
    for (const JsonPath& key : keys.array) {
        if (!key.isObject("")) {
            throwFormat(function, __LINE__,
                        "Invalid data in field \"" + key.currentPath + "\"! " + Form::word +
                            " array must contain objects like " + Form::exampleKey + "!",
                        path.fileName);
        }
        const float seconds = key.readNumberf("time", true, 0.0f);
        const typename Form::Value value = Form::read(key, "value", true, Form::zero());
        const typename Form::Value control1 = Form::read(key, "control1", false, Form::controlDefault());
        const typename Form::Value control2 = Form::read(key, "control2", false, Form::controlDefault());
        checkKeyOrder(track.data, seconds, key, function);
        track.add(typename Form::Element{seconds, value, control1, control2});
    }
    return track;
}

} // namespace

FloatKeyframes JsonPath::readFloatKeyframes(const UString& name, bool required,
                                            const FloatKeyframes& defaultValue) const
{
    const JsonReadRecorder::Scope noted(*this, name, required, "number track",
                                        [&] { return JsonReadText::track(defaultValue); });
    if (FloatTrackForm::isPlain(*this, name)) {
        return FloatKeyframes(FloatTrackForm::read(*this, name, required, FloatTrackForm::zero()));
    }
    if (isObject(name)) {
        return readTrackObject<FloatTrackForm>(*this, name, required, defaultValue, __PRETTY_FUNCTION__);
    }
    if (required) {
        // This one text of the family carries no resources.
        throw HALIX_JSON_FORMAT_ERROR("Cannot read required field \"" + memberPath(name) + "\"!", "");
    }
    otherKindOfTrack(*this, name, "number track", "a number", JsonReadText::track(defaultValue));
    return defaultValue;
}

IntKeyframes JsonPath::readIntKeyframes(const UString& name, bool required, const IntKeyframes& defaultValue) const
{
    const JsonReadRecorder::Scope noted(*this, name, required, "integer track",
                                        [&] { return JsonReadText::track(defaultValue); });
    if (IntTrackForm::isPlain(*this, name)) {
        return IntKeyframes(IntTrackForm::read(*this, name, required, IntTrackForm::zero()));
    }
    if (isObject(name)) {
        return readTrackObject<IntTrackForm>(*this, name, required, defaultValue, __PRETTY_FUNCTION__);
    }
    if (required) {
        throw HALIX_JSON_FORMAT_ERROR("Cannot read required field \"" + memberPath(name) + "\"!", fileName);
    }
    otherKindOfTrack(*this, name, "integer track", "a number", JsonReadText::track(defaultValue));
    return defaultValue;
}

RgbaColorfKeyframes JsonPath::readRgbaColorfKeyframes(const UString& name, bool required,
                                                      const RgbaColorfKeyframes& defaultValue) const
{
    const JsonReadRecorder::Scope noted(*this, name, required, "colour track",
                                        [&] { return JsonReadText::track(defaultValue); });
    if (RgbaColorfTrackForm::isPlain(*this, name)) {
        return RgbaColorfKeyframes(RgbaColorfTrackForm::read(*this, name, required, RgbaColorfTrackForm::zero()));
    }
    if (isObject(name)) {
        return readTrackObject<RgbaColorfTrackForm>(*this, name, required, defaultValue, __PRETTY_FUNCTION__);
    }
    if (required) {
        throw HALIX_JSON_FORMAT_ERROR("Cannot read required field \"" + memberPath(name) + "\"!", fileName);
    }
    otherKindOfTrack(*this, name, "colour track", "[r, g, b] or [r, g, b, a]", JsonReadText::track(defaultValue));
    return defaultValue;
}

Vector2fKeyframes JsonPath::readVector2fKeyframes(const UString& name, bool required,
                                                  const Vector2fKeyframes& defaultValue) const
{
    const JsonReadRecorder::Scope noted(*this, name, required, "vector [x, y] track",
                                        [&] { return JsonReadText::track(defaultValue); });
    if (Vector2fTrackForm::isPlain(*this, name)) {
        return Vector2fKeyframes(Vector2fTrackForm::read(*this, name, required, Vector2fTrackForm::zero()));
    }
    if (isObject(name)) {
        return readTrackObject<Vector2fTrackForm>(*this, name, required, defaultValue, __PRETTY_FUNCTION__);
    }
    if (required) {
        throw HALIX_JSON_FORMAT_ERROR("Cannot read required field \"" + memberPath(name) + "\"!", fileName);
    }
    otherKindOfTrack(*this, name, "vector [x, y] track", "[x, y]", JsonReadText::track(defaultValue));
    return defaultValue;
}

Vector3fKeyframes JsonPath::readVector3fKeyframes(const UString& name, bool required,
                                                  const Vector3fKeyframes& defaultValue) const
{
    const JsonReadRecorder::Scope noted(*this, name, required, "vector [x, y, z] track",
                                        [&] { return JsonReadText::track(defaultValue); });
    if (Vector3fTrackForm::isPlain(*this, name)) {
        return Vector3fKeyframes(Vector3fTrackForm::read(*this, name, required, Vector3fTrackForm::zero()));
    }
    if (isObject(name)) {
        return readTrackObject<Vector3fTrackForm>(*this, name, required, defaultValue, __PRETTY_FUNCTION__);
    }
    if (required) {
        throw HALIX_JSON_FORMAT_ERROR("Cannot read required field \"" + memberPath(name) + "\"!", fileName);
    }
    otherKindOfTrack(*this, name, "vector [x, y, z] track", "[x, y, z]", JsonReadText::track(defaultValue));
    return defaultValue;
}

namespace {

// Scaled by 1 / sqrt(x·x + y·y + z·z) in float. A zero vector is not guarded: its components
// become not-a-number.
Vector3f normalised(const Vector3f& vector)
{
    const float squared = vector.x * vector.x + vector.y * vector.y + vector.z * vector.z;
    const float scale = 1.0f / std::sqrt(squared);
    return Vector3f{vector.x * scale, vector.y * scale, vector.z * scale};
}

} // namespace

CameraKeyframes JsonPath::readCameraKeyframes(const UString& name, bool required,
                                              const CameraKeyframes& defaultValue) const
{
    const JsonReadRecorder::Scope noted(
        *this, name, required, "camera keys [{time, position, direction, up}, ...]", [&] {
            return (defaultValue.data.empty() ? std::string("no keys")
                                              : JsonReadText::number(defaultValue.data.size()) + " keys");
        });
    if (!isArray(name)) {
        if (required) {
            throw HALIX_JSON_FORMAT_ERROR("Expected array at \"" + memberPath(name) + "\"!", fileName);
        }
        return defaultValue;
    }
    const JsonPathArray keys = asArray(name, -1, -1);
    if (keys.array.empty()) {
        if (required) {
            throw HALIX_JSON_FORMAT_ERROR(
                "Invalid data in field \"" + memberPath(name) + ".keyframes\". Cannot be empty!", fileName);
        }
        return defaultValue;
    }
    if (keys.array.size() == 1) {
        throw HALIX_JSON_FORMAT_ERROR("Invalid data in field \"" + memberPath(name) +
                                          "\"! It holds one key; a camera track needs two or more.",
                                      fileName);
    }

    CameraKeyframes track;
    const Vector3f zero{0.0f, 0.0f, 0.0f};
    for (const JsonPath& key : keys.array) {
        if (!key.isObject("")) {
            throw HALIX_JSON_FORMAT_ERROR(
                "Invalid data in field \"" + key.currentPath +
                    "\"! CameraKeyframes array must contain objects like { \"time\": <number>, \"position\": "
                    "[x,y,z], \"direction\": [x,y,z], \"up\": [x,y,z] }!",
                fileName);
        }
        const Vector3f position = key.readVector3fArrayFormat("position", true, zero);
        const Vector3f direction = key.readVector3fArrayFormat("direction", true, zero);
        const Vector3f up = key.readVector3fArrayFormat("up", true, zero);
        const float seconds = key.readNumberf("time", true, 0.0f);
        checkKeyOrder(track.data, seconds, key, __PRETTY_FUNCTION__);
        track.add(CameraKeyframeElement{seconds, position, normalised(direction), normalised(up)});
    }
    return track;
}

} // namespace Halix
