#pragma once

// A read position in a JSON document that knows its dotted path from the root ("root.general",
// "root.demoparts[0].params") and the file the document came from, so that every failure names both.
//
// The required/default rule shared by the typed readers: a member that is present and of the kind
// the reader accepts is converted and returned; otherwise a required read throws
// IllegalFormatException "Cannot read required field \"<currentPath>.<name>\"!" (resources: the file
// name) and an optional read returns the default unchanged. Missing, JSON null, another kind and a
// path without value all count as absent; an optional boolean, number or string member that is in
// the file with another kind (not null) is also reported, in one WARNING line naming the file, the
// member's full path, the kind found, the kind expected and the default used. Some reader families differ on purpose
// (empty arrays, malformed records); each family says how next to its declarations below.
//
// An empty name addresses the path's own value, so an element of a JsonPathArray is read with "".
// A JsonPath never owns the document; it is valid as long as the document it points into.

#include <Halix/System/BaseExport.h>
#include <Halix/System/JSONValue.h>
#include <Halix/System/UString.h>

#include <Halix/Image/AspectRatio.h>
#include <Halix/Image/PixelAspectRatio.h>
#include <Halix/Image/RgbaColorf.h>
#include <Halix/Math/Align.h>
#include <Halix/Math/Keyframes.h>
#include <Halix/Math/Range.h>
#include <Halix/Math/Rect.h>
#include <Halix/Math/RefScale.h>
#include <Halix/Math/Vector2.h>
#include <Halix/Math/Vector3.h>

#include <cstddef>
#include <vector>

namespace Halix {

class JsonPathArray;

// Returned by readObject/readArray for optional members that are missing: every such call returns
// these very objects. Never modified.
HALIX_BASE_API extern const JSONObject emptyJsonObject;
HALIX_BASE_API extern const JSONArray emptyJsonArray;

class HALIX_BASE_API JsonPath {
public:
    // The value at this position, or null when the position does not exist in the document.
    JSONValue* value = nullptr;
    UString currentPath;
    // Handed unchanged to every derived path; the resources text of the exceptions raised here.
    UString fileName;

    JsonPath();
    JsonPath(JSONValue* value, const UString& currentPath, const UString& fileName);
    JsonPath(const JsonPath& other);
    // Copies: the source stays as it was.
    JsonPath(const JsonPath&& other);
    JsonPath& operator=(const JsonPath& other);
    // Takes the texts and leaves the source with empty texts; the source keeps its value pointer.
    JsonPath& operator=(JsonPath&& other);
    ~JsonPath();

    // [Navigation]
    // The member's path "<currentPath>.<name>" (or this path for an empty name). Optional
    // navigation through missing members never fails: the path text keeps growing, so a later
    // required read names the full path.
    JsonPath getAttribute(const UString& name, bool required) const;
    // The member's value or null. Throws only when required, the name is not empty and this path
    // has no value.
    JSONValue* readValue(const UString& name, bool required) const;
    // No value, JSON null, {} or []. An empty string, 0 and false are not empty.
    bool isNullOrEmpty() const;

    // [Kind tests] Never throw; false when the member is not found.
    bool isDefined(const UString& name) const;
    bool isNull(const UString& name) const;
    bool isObject(const UString& name) const;
    bool isArray(const UString& name) const;
    bool isBool(const UString& name) const;
    bool isNumber(const UString& name) const;
    bool isString(const UString& name) const;
    // With checkIntegral the number must equal its floor.
    bool isInt(const UString& name, bool checkIntegral) const;
    // An array of exactly three or four numbers.
    bool isColor(const UString& name) const;
    bool isVector2fArrayFormat(const UString& name) const;
    bool isVector3fArrayFormat(const UString& name) const;

    // [Objects and arrays]
    // The member as a required object: absent or null it fails as a missing required member, of
    // another kind with what was found ("...: a string where an object is needed!").
    const JSONObject& asObject(const UString& name) const;
    // Optional and missing: emptyJsonObject / emptyJsonArray themselves.
    const JSONObject& readObject(const UString& name, bool required) const;
    const JSONArray& readArray(const UString& name, bool required) const;
    // The member's path, as getAttribute(name, false), for a member read as an object: absent or
    // null it has no value (the reader keeps its defaults); of another kind it fails ("Cannot read
    // field \"<path>\": a string where an object is needed!"), since every member the author meant
    // inside it would be dropped.
    JsonPath getObjectAttribute(const UString& name) const;
    // An optional member read as a list of entries: one path per element as asArray gives them.
    // Absent or null gives none; of another kind it is refused through JsonMistakes ("Cannot read
    // field \"<path>\": an object where an array is needed!"), giving none where a collector takes
    // it.
    JsonPathArray readItems(const UString& name) const;
    // True when the member (this path's own value for an empty name) is an object. Absent or null
    // it is false; of another kind (a scene given as 5, a light as "sun") it is refused through
    // JsonMistakes ("...: a number where an object is needed!") and false where a collector takes it.
    bool expectObject(const UString& name) const;
    // One path per element ("<path>[i]"). A negative bound means no bound; both are inclusive. A
    // member that is not an array fails as readArray's required read does.
    JsonPathArray asArray(const UString& name, int minLength, int maxLength) const;

    // [Scalar readers] Only the accepted JSON kind is converted; a string "5" read as a number is
    // absent. readBool passes `required` on to readValue, so on a path without value it fails with
    // readValue's message instead. Integer results saturate where a wrap is not part of the
    // contract; NaN reads 0.
    bool readBool(const UString& name, bool required, bool defaultValue) const;
    // Floor, then int (clamped).
    int readInt(const UString& name, bool required, int defaultValue) const;
    double readNumberd(const UString& name, bool required, double defaultValue) const;
    float readNumberf(const UString& name, bool required, float defaultValue) const;
    // Truncated toward zero, then int (clamped).
    int readNumberi(const UString& name, bool required, int defaultValue) const;
    // Truncated to a signed 64-bit integer (clamped), whose low 32 bits are the result: -1 reads
    // 4294967295, which is how writeNumberu stores values above 2^31 - 1.
    unsigned int readNumberu(const UString& name, bool required, unsigned int defaultValue) const;
    // Truncated; negative numbers wrap modulo 2^64 (-1 reads 18446744073709551615). Saturates at
    // 2^64 - 1 above and at the bits of -2^63 below.
    std::size_t readNumbersz(const UString& name, bool required, std::size_t defaultValue) const;
    UString readString(const UString& name, bool required, const UString& defaultValue) const;

    // [Node writers] Each returns a new node owned by the caller until it is put in a container.
    // writeObject/writeArray copy the container; the new node adopts the children listed in it.
    static JSONValue* writeObject(JSONObject& members);
    static JSONValue* writeArray(JSONArray& items);
    static JSONValue* writeBool(bool value);
    static JSONValue* writeInt(int value);
    static JSONValue* writeNumberi(int value);
    // Stored as a 32-bit signed int: values above 2^31 - 1 are written negative (4294967295 as -1)
    // and readNumberu reads them back unchanged.
    static JSONValue* writeNumberu(unsigned int value);
    // The full value (exact below 2^53).
    static JSONValue* writeNumbersz(std::size_t value);
    static JSONValue* writeNumberd(double value);
    static JSONValue* writeNumberf(float value);
    static JSONValue* writeString(const UString& value);
    // [r, g, b] or [r, g, b, a].
    static JSONValue* writeColor(const RgbaColorf& value, bool includeAlpha);
    static JSONValue* writeRangei(const Rangei& value);
    // Both values in full (readRangeu refuses the negative numbers writeNumberu makes).
    static JSONValue* writeRangeu(const Rangeu& value);
    static JSONValue* writeRangef(const Rangef& value);
    static JSONValue* writeRanged(const Ranged& value);

    // [Fixed-length number arrays] readArray's rule for absent fields; a present empty array gives
    // the default when optional and fails when required; a wrong count or a non-number item fails
    // ("Invalid type of values in field ..."). An optional field of another kind is refused through
    // JsonMistakes ("Cannot read field \"<path>\": a string where an array [from, to] is needed!",
    // the default where a collector takes it); a colour's is only warned.
    // [r, g, b] (alpha 1) or [r, g, b, a], not clamped.
    RgbaColorf readColor(const UString& name, bool required, const RgbaColorf& defaultValue) const;
    Rangei readRangei(const UString& name, bool required, const Rangei& defaultValue) const;
    // Negative items fail; otherwise converted like readNumberu.
    Rangeu readRangeu(const UString& name, bool required, const Rangeu& defaultValue) const;
    Rangef readRangef(const UString& name, bool required, const Rangef& defaultValue) const;
    Ranged readRanged(const UString& name, bool required, const Ranged& defaultValue) const;
    // Any number of numbers, same absent/empty rule.
    std::vector<float> readNumberfArray(const UString& name, bool required,
                                        const std::vector<float>& defaultValue) const;

    // [Records from objects] A missing required member fails in getAttribute; null, {} and []
    // give the default even when required. A member that is absent, null or not a number reads the
    // default's member, with one WARNING naming it and that value; a field of another kind (5, "x", [2, 2]) is refused
    // through JsonMistakes ("...: an array where an object {\"x\", \"y\"} is needed!"), the
    // default where a collector takes it.
    Rect<float> readRectf(const UString& name, bool required, const Rect<float>& defaultValue) const;
    Vector2f readVector2f(const UString& name, bool required, const Vector2f& defaultValue) const;
    // Members go through float, then floor (-1.5 gives -2).
    Vector2i readVector2i(const UString& name, bool required, const Vector2i& defaultValue) const;
    Vector3f readVector3f(const UString& name, bool required, const Vector3f& defaultValue) const;

    // [Vectors in array form] An absent field gives the default even when required; a present
    // field that is not a usable array fails even when optional.
    Vector2f readVector2fArrayFormat(const UString& name, bool required, const Vector2f& defaultValue) const;
    // Items go through float, then floor.
    Vector2i readVector2iArrayFormat(const UString& name, bool required, const Vector2i& defaultValue) const;
    Vector3f readVector3fArrayFormat(const UString& name, bool required, const Vector3f& defaultValue) const;

    // [Names and texts] The enumeration readers take exact names only (case matters, no value 0);
    // an empty string is absent when optional and fails when required; an unknown name fails with
    // the list of accepted names.
    // {"horizontal": "Left"|"Center"|"Right", "vertical": "Top"|"Center"|"Bottom"}; a member that is
    // absent, not a string or "" keeps the default's value. A field of another kind ("Left") is
    // refused through JsonMistakes, the default where a collector takes it.
    Align readAlign(const UString& name, bool required, const Align& defaultValue) const;
    RefScale readRefScale(const UString& name, bool required, const RefScale& defaultValue) const;
    EasingType readEasingType(const UString& name, bool required, const EasingType& defaultValue) const;
    InterpolationType readInterpolationType(const UString& name, bool required,
                                            const InterpolationType& defaultValue) const;
    // A string, or an array whose string items are joined without separator (other items are left
    // out, each with the WARNING of a member of another kind; [] gives "" even when required).
    UString readStringOrArrayOfStrings(const UString& name, bool required, const UString& defaultValue) const;
    // "ratio1:ratio2"; "" gives the default even when required. Parse failures pass through.
    AspectRatio readAspectRatio(const UString& name, bool required, const AspectRatio& defaultValue) const;
    PixelAspectRatio readPixelAspectRatio(const UString& name, bool required,
                                          const PixelAspectRatio& defaultValue) const;

    // [Keyframe tracks] A plain value gives the one-key track; an object
    // {"easingType", "interpolationType", "looping", "keyframes": [{"time", "value", "control1",
    // "control2"}, ...]} the full track (easing and interpolation default to Linear). An object
    // without a "keyframes" array gives the default, but one holding none of a track's members
    // ({"x": 1, "y": 2}) is refused through JsonMistakes; [] gives the default when optional; a single
    // key always fails. Keys must be in strictly ascending time.
    FloatKeyframes readFloatKeyframes(const UString& name, bool required, const FloatKeyframes& defaultValue) const;
    // "value" and controls are truncated toward zero; "time" stays a float.
    IntKeyframes readIntKeyframes(const UString& name, bool required, const IntKeyframes& defaultValue) const;
    RgbaColorfKeyframes readRgbaColorfKeyframes(const UString& name, bool required,
                                                const RgbaColorfKeyframes& defaultValue) const;
    Vector2fKeyframes readVector2fKeyframes(const UString& name, bool required,
                                            const Vector2fKeyframes& defaultValue) const;
    Vector3fKeyframes readVector3fKeyframes(const UString& name, bool required,
                                            const Vector3fKeyframes& defaultValue) const;
    // An array of at least two {"time", "position", "direction", "up"} objects; direction and up
    // are normalised (a zero vector becomes not-a-number).
    CameraKeyframes readCameraKeyframes(const UString& name, bool required,
                                        const CameraKeyframes& defaultValue) const;

    // [Texts] JSON strings and keys as UString: the reader keeps unpaired surrogate escapes
    // ("\ud800") as single code units, which are not text, so each becomes U+FFFD here. Every
    // reader and loader converts JSON text with it, so any text the reader accepts loads.
    static UString toUString(const std::wstring& text);

    // [Debug texts]
    // "undefined" for a null pointer; strings are quoted without escaping.
    static UString jsonValueToString(JSONValue* value, const UString& newLinePadding);
    UString toString(const UString& newLinePadding) const;
    UString toStringDebug(const UString& newLinePadding) const;

private:
    // The member look-up shared by every operation; raises nothing of its own.
    JSONValue* findMember(const UString& name) const;
    // "<currentPath>.<name>", also for an empty name.
    UString memberPath(const UString& name) const;
};

} // namespace Halix

// asArray's result type, so that including this header is enough to walk arrays.
#include <Halix/System/JsonPathArray.h>
