// JsonPath readers of colours, ranges, number lists, rectangles and vectors.
//
// Four families, each with its own rule for absent, empty and malformed fields (kept as files in
// use rely on them):
// - fixed-length number arrays (colour, ranges) and the number list: absent follows readArray; a
//   present [] gives the default when optional and fails when required; any other mismatch fails
//   (another kind than an array is refused through JsonMistakes; a colour's only warned);
// - records from objects: null, {} and [] give the default even when required; another kind is
//   refused through JsonMistakes (the default in a check); a member that is absent, null or not a
//   number reads the default's member, with a WARNING;
// - vectors in array form: absent gives the default even when required; anything present that is
//   not the right array fails even when optional.

#include <Halix/System/JsonPath.h>
#include <Halix/System/JsonReadRecorder.h>

#include "JsonReadText.h"

#include "JsonPathConversions.h"
#include "JsonPathErrors.h"

#include <Halix/System/Logger.h>

namespace Halix {

using namespace JsonPathConversions;

namespace {

// Index of the first item that is not a number, or the item count.
std::size_t firstNonNumber(const JSONArray& items)
{
    // A null pointer item also counts as not a number: [1, "a", 3] gives 1 and [1, 2] gives 2, so
    // callers compare the result with the size.
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i] == nullptr || !items[i]->IsNumber()) {
            return i;
        }
    }
    return items.size();
}

// An optional field that is there but no array gets the default, told as the scalar readers tell
// a member of another kind.
void warnIfNotArray(const JsonPath& at, const UString& name, bool required, const char* expected,
                    const std::string& defaultText)
{
    // The member is looked up without being required, only to inspect its kind.
    const JSONValue* member = at.readValue(name, false);
    // Required fields are left to readArray to fail, and absent or null members draw no warning.
    if (!required && member != nullptr && !member->IsNull() && !member->IsArray()) {
        // The path is the current path plus ".name", e.g. "layer.color", or the current path alone
        // when name is empty.
        JsonPathWarnings::warnWrongKind(at.fileName, name.isEmpty() ? at.currentPath : at.currentPath + "." + name,
                                        *member, expected, defaultText);
    }
}

// An optional field that is there but no array holds numbers the reader would drop: refused
// (JsonMistakes), the reader then giving its default. A required one fails in readArray.
void refuseIfNotArray(const JsonPath& at, const UString& name, bool required, const char* needed)
{
    // Same lookup as warnIfNotArray, but the mismatch is refused rather than only warned of.
    const JSONValue* member = at.readValue(name, false);
    if (!required && member != nullptr && !member->IsNull() && !member->IsArray()) {
        // The needed text names the expected shape, such as "an array [from, to]", in the refusal.
        JsonPathWarnings::refuseOtherKind(at.fileName, name.isEmpty() ? at.currentPath : at.currentPath + "." + name,
                                          *member, needed);
    }
}

// A record's field that holds something other than an object (a number, a text, [x, y]): refused
// (JsonMistakes), the reader then giving its default. Null, {} and [] stay the default.
bool isRefusedRecord(const JsonPath& child, const char* needed)
{
    // Returns true only when something was refused; callers then return their default instead of
    // reading members.
    if (child.isNullOrEmpty() || child.value->IsObject()) {
        return false;
    }
    JsonPathWarnings::refuseOtherKind(child.fileName, child.currentPath, *child.value, needed);
    return true;
}

// The member of a record, or the default's member: a member of another kind is warned of by the
// number reader; an absent (or null) one is warned of here, as a record of the file is read whole
// ({"x": 2} for a cell size that must have a height).
float readRecordMember(const JsonPath& record, const char* member, float defaultValue)
{
    // Absent and null are handled alike; in readVector2f, {"x": 2} gives the default's y together
    // with this warning.
    if (!record.isDefined(member) || record.isNull(member)) {
        LOG_WARNING("halix-base", "\"" << record.fileName.c_str() << "\": " << record.currentPath.c_str()
                                        << " has no \"" << member << "\"; using the default "
                                        << JsonReadText::number(defaultValue));
        return defaultValue;
    }
    // Passed as optional, so a member of another kind gets the number reader's own handling and
    // the default's member.
    return record.readNumberf(member, false, defaultValue);
}

} // namespace

// [Fixed-length number arrays]

RgbaColorf JsonPath::readColor(const UString& name, bool required, const RgbaColorf& defaultValue) const
{
    // The recorder notes four components even though three are accepted.
    const JsonReadRecorder::Scope noted(*this, name, required, "colour [r, g, b, a]",
                                        [&] { return JsonReadText::value(defaultValue); });
    // Runs before readArray, so an optional non-array field is reported before the reader falls
    // back to its default.
    warnIfNotArray(*this, name, required, "a colour [r, g, b] or [r, g, b, a]", JsonReadText::value(defaultValue));
    const JSONArray& items = readArray(name, required);
    // Empty covers an optional field that readArray gives back empty as well as an explicit [].
    if (items.empty()) {
        if (required) {
            throw HALIX_JSON_FORMAT_ERROR("Cannot read required field \"" + memberPath(name) + "\"!", fileName);
        }
        return defaultValue;
    }
    // The shared prefix leaves the field's quote open; each message closes it.
    const UString field = "Invalid type of values in field \"" + memberPath(name);
    // [1, 0.5, 0] and [1, 0.5, 0, 1] pass the length check, while [1, 0] and five items fail.
    if (items.size() != 3 && items.size() != 4) {
        throw HALIX_JSON_FORMAT_ERROR(field + "\"! RgbaColorf array must contain 3-4 float values.", fileName);
    }
    // Length is checked before kinds, so [1, "x"] fails on length and never reaches this check.
    if (firstNonNumber(items) != items.size()) {
        throw HALIX_JSON_FORMAT_ERROR(field + "\"! RgbaColorf array can only contain number values.", fileName);
    }
    RgbaColorf color = defaultValue;
    color.r = static_cast<float>(items[0]->AsNumber());
    color.g = static_cast<float>(items[1]->AsNumber());
    color.b = static_cast<float>(items[2]->AsNumber());
    // Three items give an alpha of 1.0, not the default's alpha: with a default alpha of 0.5, [1,
    // 0, 0] still reads as opaque red.
    color.a = items.size() == 4 ? static_cast<float>(items[3]->AsNumber()) : 1.0f;
    return color;
}

// Same array checks as readColor, but exactly 2 items, and an optional non-array field is refused
// rather than warned of.
Rangei JsonPath::readRangei(const UString& name, bool required, const Rangei& defaultValue) const
{
    const JsonReadRecorder::Scope noted(*this, name, required, "range [from, to]",
                                        [&] { return JsonReadText::value(defaultValue); });
    // Must run before readArray, which is called with required and decides the required case.
    refuseIfNotArray(*this, name, required, "an array [from, to]");
    const JSONArray& items = readArray(name, required);
    if (items.empty()) {
        if (required) {
            throw HALIX_JSON_FORMAT_ERROR("Cannot read required field \"" + memberPath(name) + "\"!", fileName);
        }
        return defaultValue;
    }
    const UString field = "Invalid type of values in field \"" + memberPath(name);
    if (items.size() != 2) {
        throw HALIX_JSON_FORMAT_ERROR(field + "\"! Rangei array must contain 2 int values.", fileName);
    }
    if (firstNonNumber(items) != items.size()) {
        throw HALIX_JSON_FORMAT_ERROR(field + "\"! Rangei array can only contain number values.", fileName);
    }
    Rangei range = defaultValue;
    // Both ends pass through toIntTruncated from the file's number form.
    range.first = toIntTruncated(items[0]->AsNumber());
    range.second = toIntTruncated(items[1]->AsNumber());
    return range;
}

// Like readRangei, with an extra sign check before conversion.
Rangeu JsonPath::readRangeu(const UString& name, bool required, const Rangeu& defaultValue) const
{
    const JsonReadRecorder::Scope noted(*this, name, required, "range [from, to]",
                                        [&] { return JsonReadText::value(defaultValue); });
    refuseIfNotArray(*this, name, required, "an array [from, to]");
    const JSONArray& items = readArray(name, required);
    if (items.empty()) {
        if (required) {
            throw HALIX_JSON_FORMAT_ERROR("Cannot read required field \"" + memberPath(name) + "\"!", fileName);
        }
        return defaultValue;
    }
    const UString field = "Invalid type of values in field \"" + memberPath(name);
    if (items.size() != 2) {
        throw HALIX_JSON_FORMAT_ERROR(field + "\"! Rangeu array must contain 2 unsigned int values.", fileName);
    }
    if (firstNonNumber(items) != items.size()) {
        throw HALIX_JSON_FORMAT_ERROR(field + "\"! Rangeu array can only contain number values.", fileName);
    }
    // Strictly below zero: -0 is accepted and reads 0.
    if (items[0]->AsNumber() < 0.0 || items[1]->AsNumber() < 0.0) {
        throw HALIX_JSON_FORMAT_ERROR(field + "\"! Rangeu array can only contain unsigned (>=0) values.",
                                      fileName);
    }
    Rangeu range = defaultValue;
    // The sign check above has already rejected negative numbers, so only values of 0 or more
    // reach toUnsignedLowBits.
    range.first = toUnsignedLowBits(items[0]->AsNumber());
    range.second = toUnsignedLowBits(items[1]->AsNumber());
    return range;
}

// Like readRangei, but the items are narrowed to float.
Rangef JsonPath::readRangef(const UString& name, bool required, const Rangef& defaultValue) const
{
    const JsonReadRecorder::Scope noted(*this, name, required, "range [from, to]",
                                        [&] { return JsonReadText::value(defaultValue); });
    refuseIfNotArray(*this, name, required, "an array [from, to]");
    const JSONArray& items = readArray(name, required);
    if (items.empty()) {
        if (required) {
            throw HALIX_JSON_FORMAT_ERROR("Cannot read required field \"" + memberPath(name) + "\"!", fileName);
        }
        return defaultValue;
    }
    const UString field = "Invalid type of values in field \"" + memberPath(name);
    if (items.size() != 2) {
        throw HALIX_JSON_FORMAT_ERROR(field + "\"! Rangef array must contain 2 float values.", fileName);
    }
    if (firstNonNumber(items) != items.size()) {
        throw HALIX_JSON_FORMAT_ERROR(field + "\"! Rangef array can only contain number values.", fileName);
    }
    Rangef range = defaultValue;
    range.first = static_cast<float>(items[0]->AsNumber());
    range.second = static_cast<float>(items[1]->AsNumber());
    return range;
}

// Like readRangef, but the values are kept as double with no narrowing.
Ranged JsonPath::readRanged(const UString& name, bool required, const Ranged& defaultValue) const
{
    const JsonReadRecorder::Scope noted(*this, name, required, "range [from, to]",
                                        [&] { return JsonReadText::value(defaultValue); });
    refuseIfNotArray(*this, name, required, "an array [from, to]");
    const JSONArray& items = readArray(name, required);
    if (items.empty()) {
        if (required) {
            throw HALIX_JSON_FORMAT_ERROR("Cannot read required field \"" + memberPath(name) + "\"!", fileName);
        }
        return defaultValue;
    }
    const UString field = "Invalid type of values in field \"" + memberPath(name);
    if (items.size() != 2) {
        throw HALIX_JSON_FORMAT_ERROR(field + "\"! Ranged array must contain 2 double values.", fileName);
    }
    if (firstNonNumber(items) != items.size()) {
        throw HALIX_JSON_FORMAT_ERROR(field + "\"! Ranged array can only contain number values.", fileName);
    }
    Ranged range = defaultValue;
    range.first = items[0]->AsNumber();
    range.second = items[1]->AsNumber();
    return range;
}

// [Number list]

std::vector<float> JsonPath::readNumberfArray(const UString& name, bool required,
                                              const std::vector<float>& defaultValue) const
{
    // The default is recorded as a list of numbers.
    const JsonReadRecorder::Scope noted(*this, name, required, "number array",
                                        [&] { return JsonReadText::numbers(defaultValue); });
    // Refusal comes first, so an optional non-array field is reported before readArray returns.
    refuseIfNotArray(*this, name, required, "an array of numbers");
    const JSONArray& items = readArray(name, required);
    if (items.empty()) {
        if (required) {
            throw HALIX_JSON_FORMAT_ERROR("Cannot read required field \"" + memberPath(name) + "\"!", fileName);
        }
        return defaultValue;
    }
    // A fresh list is built; the default's items are never mixed into a present array.
    std::vector<float> numbers;
    numbers.reserve(items.size());
    for (const JSONValue* item : items) {
        // The first non-number fails the whole read, so no partial list is returned: [1, "2"]
        // throws.
        if (item == nullptr || !item->IsNumber()) {
            throw HALIX_JSON_FORMAT_ERROR("Invalid type of values in field \"" + memberPath(name) +
                                              "\"! Array must contain only number values.",
                                          fileName);
        }
        // Each double is narrowed to float as it is copied.
        numbers.push_back(static_cast<float>(item->AsNumber()));
    }
    return numbers;
}

// [Records from objects]

Rect<float> JsonPath::readRectf(const UString& name, bool required, const Rect<float>& defaultValue) const
{
    // The recorder notes this as an object with x, y, width and height.
    const JsonReadRecorder::Scope noted(*this, name, required, "rectangle {x, y, width, height}",
                                        [&] { return JsonReadText::rect(defaultValue); });
    // getAttribute receives required, so any failure on a required but absent field is decided
    // there.
    const JsonPath child = getAttribute(name, required);
    // Null, {} and [] give the default even when required, and a refused kind gives it as well.
    if (child.isNullOrEmpty() || isRefusedRecord(child, "an object {\"x\", \"y\", \"width\", \"height\"}")) {
        return defaultValue;
    }
    // Each member falls back on its own: {"x": 1, "y": 2, "width": 3} keeps the default's height
    // and warns of the missing one.
    Rect<float> rect = defaultValue;
    rect.x = readRecordMember(child, "x", defaultValue.x);
    rect.y = readRecordMember(child, "y", defaultValue.y);
    rect.width = readRecordMember(child, "width", defaultValue.width);
    rect.height = readRecordMember(child, "height", defaultValue.height);
    return rect;
}

// Same steps as readRectf with two members.
Vector2f JsonPath::readVector2f(const UString& name, bool required, const Vector2f& defaultValue) const
{
    const JsonReadRecorder::Scope noted(*this, name, required, "vector {x, y}", [&] {
        return "{\"x\": " + JsonReadText::number(defaultValue.x) + ", \"y\": " + JsonReadText::number(defaultValue.y) +
               "}";
    });
    const JsonPath child = getAttribute(name, required);
    if (child.isNullOrEmpty() || isRefusedRecord(child, "an object {\"x\", \"y\"}")) {
        return defaultValue;
    }
    // A partial object such as {"y": 4} keeps the default's x.
    Vector2f vector = defaultValue;
    vector.x = readRecordMember(child, "x", defaultValue.x);
    vector.y = readRecordMember(child, "y", defaultValue.y);
    return vector;
}

// Same as readVector2f, but the members come back as ints.
Vector2i JsonPath::readVector2i(const UString& name, bool required, const Vector2i& defaultValue) const
{
    const JsonReadRecorder::Scope noted(*this, name, required, "vector {x, y}", [&] {
        return "{\"x\": " + JsonReadText::number(defaultValue.x) + ", \"y\": " + JsonReadText::number(defaultValue.y) +
               "}";
    });
    const JsonPath child = getAttribute(name, required);
    if (child.isNullOrEmpty() || isRefusedRecord(child, "an object {\"x\", \"y\"}")) {
        return defaultValue;
    }
    Vector2i vector = defaultValue;
    // Each member is read as float, with the default converted to float as its fallback, and then
    // converted with toIntFloored.
    vector.x = toIntFloored(readRecordMember(child, "x", static_cast<float>(defaultValue.x)));
    vector.y = toIntFloored(readRecordMember(child, "y", static_cast<float>(defaultValue.y)));
    return vector;
}

// Same steps as readRectf with x, y and z.
Vector3f JsonPath::readVector3f(const UString& name, bool required, const Vector3f& defaultValue) const
{
    const JsonReadRecorder::Scope noted(*this, name, required, "vector {x, y, z}", [&] {
        return "{\"x\": " + JsonReadText::number(defaultValue.x) + ", \"y\": " + JsonReadText::number(defaultValue.y) +
               ", \"z\": " + JsonReadText::number(defaultValue.z) + "}";
    });
    const JsonPath child = getAttribute(name, required);
    if (child.isNullOrEmpty() || isRefusedRecord(child, "an object {\"x\", \"y\", \"z\"}")) {
        return defaultValue;
    }
    Vector3f vector = defaultValue;
    vector.x = readRecordMember(child, "x", defaultValue.x);
    vector.y = readRecordMember(child, "y", defaultValue.y);
    vector.z = readRecordMember(child, "z", defaultValue.z);
    return vector;
}

// [Vectors in array form]

Vector2f JsonPath::readVector2fArrayFormat(const UString& name, bool required, const Vector2f& defaultValue) const
{
    // The array form has its own rules, set apart from the object readers above it.
    const JsonReadRecorder::Scope noted(*this, name, required, "vector [x, y]",
                                        [&] { return JsonReadText::value(defaultValue); });
    // An absent field gives the default here, before readArray could fail on a required one.
    if (readValue(name, false) == nullptr) {
        return defaultValue;
    }
    // From here on something is present, so any mismatch throws whatever required says.
    const JSONArray& items = readArray(name, required);
    // An empty result fails even when optional, and the message says which of the two the field
    // was.
    if (items.empty()) {
        throw HALIX_JSON_FORMAT_ERROR(UString(required ? "Cannot read required field \"" : "Cannot read optional field \"") +
                                          memberPath(name) + "\": Must be of type [x, y]",
                                      fileName);
    }
    // [1, 2, 3] fails here with the same "[x, y]" wording.
    if (items.size() != 2) {
        throw HALIX_JSON_FORMAT_ERROR(
            "Invalid type of values in field \"" + memberPath(name) + "\": Must be of type [x, y]", fileName);
    }
    // Length comes first, so a bad item in a two-item array is the only case reported here.
    if (firstNonNumber(items) != items.size()) {
        throw HALIX_JSON_FORMAT_ERROR("Invalid type of values in field \"" + memberPath(name) +
                                          "\"! Vector2f array must contain only number values.",
                                      fileName);
    }
    Vector2f vector = defaultValue;
    // Both components come from the array; the default only fills members beyond x and y.
    vector.x = static_cast<float>(items[0]->AsNumber());
    vector.y = static_cast<float>(items[1]->AsNumber());
    return vector;
}

// Same checks as readVector2fArrayFormat; only the conversion of the items differs.
Vector2i JsonPath::readVector2iArrayFormat(const UString& name, bool required, const Vector2i& defaultValue) const
{
    const JsonReadRecorder::Scope noted(*this, name, required, "vector [x, y]",
                                        [&] { return JsonReadText::value(defaultValue); });
    if (readValue(name, false) == nullptr) {
        return defaultValue;
    }
    const JSONArray& items = readArray(name, required);
    if (items.empty()) {
        throw HALIX_JSON_FORMAT_ERROR(UString(required ? "Cannot read required field \"" : "Cannot read optional field \"") +
                                          memberPath(name) + "\": Must be of type [x, y]",
                                      fileName);
    }
    if (items.size() != 2) {
        throw HALIX_JSON_FORMAT_ERROR(
            "Invalid type of values in field \"" + memberPath(name) + "\": Must be of type [x, y]", fileName);
    }
    if (firstNonNumber(items) != items.size()) {
        throw HALIX_JSON_FORMAT_ERROR("Invalid type of values in field \"" + memberPath(name) +
                                          "\"! Vector2i array must contain only number values.",
                                      fileName);
    }
    Vector2i vector = defaultValue;
    // Items go through toIntThroughFloat, not the toIntFloored used by readVector2i's object form.
    vector.x = toIntThroughFloat(items[0]->AsNumber());
    vector.y = toIntThroughFloat(items[1]->AsNumber());
    return vector;
}

// Same rules as the two-component array readers, with exactly three items.
Vector3f JsonPath::readVector3fArrayFormat(const UString& name, bool required, const Vector3f& defaultValue) const
{
    const JsonReadRecorder::Scope noted(*this, name, required, "vector [x, y, z]",
                                        [&] { return JsonReadText::value(defaultValue); });
    // An absent field gives the default even when required.
    if (readValue(name, false) == nullptr) {
        return defaultValue;
    }
    const JSONArray& items = readArray(name, required);
    // Its failures are worded unlike the two-component readers' (lower-case "must", two blanks in the
    // required text); the texts are kept exactly. Like every failure they name the file.
    if (items.empty()) {
        throw HALIX_JSON_FORMAT_ERROR(
            required ? "Cannot read required field \"" + memberPath(name) + "\":  must be of type [x, y, z]"
                     : "Cannot read value for optional field \"" + memberPath(name) + "\": must be of type [x, y, z]",
            fileName);
    }
    // Two or four items fail here; only exactly three pass.
    if (items.size() != 3) {
        throw HALIX_JSON_FORMAT_ERROR(
            "Invalid type of values in field \"" + memberPath(name) + "\": must be of type [x, y, z]", fileName);
    }
    if (firstNonNumber(items) != items.size()) {
        throw HALIX_JSON_FORMAT_ERROR("Invalid type of values in field \"" + memberPath(name) +
                                          "\"! Vector3f array must contain only number values.",
                                      fileName);
    }
    Vector3f vector = defaultValue;
    vector.x = static_cast<float>(items[0]->AsNumber());
    vector.y = static_cast<float>(items[1]->AsNumber());
    // All three components come from the array.
    vector.z = static_cast<float>(items[2]->AsNumber());
    return vector;
}

} // namespace Halix
