/*
 * A JsonPath pairs a node of a parsed JSON tree with its dotted path from "root" and the file's
 * name, so each error can say where it arose. Navigation builds child paths by appending ".name"
 * or "[i]" to currentPath, and every lookup goes through findMember, where an empty name means the
 * path's own node. Readers come in tolerant forms, which return shared empty containers or false,
 * and required forms, which throw a format error. Several readers note their read through
 * JsonReadRecorder::Scope. Copying or destroying a JsonPath never frees its node.
 */
#include <Halix/System/JsonPath.h>
#include <Halix/System/JsonReadRecorder.h>

#include "JsonPathErrors.h"

#include <cmath>
#include <cstdint>
#include <iterator>
#include <string>
#include <utility>

// The typed readers and the node writers live in JsonPathScalarReaders.cpp, JsonPathWriters.cpp,
// JsonPathRecordReaders.cpp, JsonPathNameReaders.cpp and JsonPathKeyframeReaders.cpp.

namespace Halix {

// Tolerant readers return these for a missing or mismatched member; they live at namespace scope,
// so the returned reference stays valid after the call.
const JSONObject emptyJsonObject;
const JSONArray emptyJsonArray;

JsonPath::JsonPath() = default;

JsonPath::JsonPath(JSONValue* value, const UString& currentPath, const UString& fileName)
    : value(value), currentPath(currentPath), fileName(fileName)
{
}

JsonPath::JsonPath(const JsonPath& other) = default;

// Takes a const rvalue, so all three members are copied and the source is left as it was.
JsonPath::JsonPath(const JsonPath&& other) : value(other.value), currentPath(other.currentPath), fileName(other.fileName)
{
}

JsonPath& JsonPath::operator=(const JsonPath& other)
{
    if (this != &other) {
        value = other.value;
        currentPath = other.currentPath;
        fileName = other.fileName;
    }
    return *this;
}

// Moves the two strings, then sets them empty in the source; the source keeps pointing at the same
// node, and neither assignment frees anything.
JsonPath& JsonPath::operator=(JsonPath&& other)
{
    if (this != &other) {
        value = other.value;
        currentPath = std::move(other.currentPath);
        fileName = std::move(other.fileName);
        other.currentPath = UString();
        other.fileName = UString();
    }
    return *this;
}

// The node is not deleted here: copies share it, and the tree is freed through JsonHelper::free on
// its root path.
JsonPath::~JsonPath() = default;

// An empty name stands for this path's own node, returned even when it is null. Otherwise only an
// object node is searched, with the name converted to a wide string because object keys are wide.
// A missing key, a null node and a non-object node all give nullptr.
JSONValue* JsonPath::findMember(const UString& name) const
{
    if (name.isEmpty()) {
        return value;
    }
    if (value == nullptr || !value->IsObject()) {
        return nullptr;
    }
    const JSONObject& members = value->AsObject();
    const auto found = members.find(name.toUtf8Wstring());
    return found == members.end() ? nullptr : found->second;
}

// Joins without escaping: currentPath "root.items" and name "x" give "root.items.x", and a name
// that holds a dot reads as two levels in messages.
UString JsonPath::memberPath(const UString& name) const
{
    return currentPath + "." + name;
}

// [Navigation]

JsonPath JsonPath::getAttribute(const UString& name, bool required) const
{
    // An empty name returns a copy of this path. A required member that is absent throws, with one
    // message when this node lacks it and another when this node is itself absent. Otherwise the
    // child path comes back with a null value, so later reads still know where they are.
    if (name.isEmpty()) {
        return *this;
    }
    const UString childPath = memberPath(name);
    if (value != nullptr) {
        JSONValue* member = findMember(name);
        if (member == nullptr && required) {
            throw HALIX_JSON_FORMAT_ERROR("Cannot read required field \"" + childPath + "\"!", fileName);
        }
        return JsonPath(member, childPath, fileName);
    }
    if (required) {
        throw HALIX_JSON_FORMAT_ERROR("Cannot get required attribute \"" + childPath + "\"!", fileName);
    }
    return JsonPath(nullptr, childPath, fileName);
}

JSONValue* JsonPath::readValue(const UString& name, bool required) const
{
    // Throws only for a required, non-empty name on an absent node; a missing member of an
    // existing node comes back as nullptr for the caller to judge.
    if (required && !name.isEmpty() && value == nullptr) {
        throw HALIX_JSON_FORMAT_ERROR(
            "Cannot check attribute \"" + name + "\" from NULL JsonPath at \"" + currentPath + "\"!", fileName);
    }
    return findMember(name);
}

bool JsonPath::isNullOrEmpty() const
{
    // Absent, JSON null, {} and [] count as empty; an empty string, false or 0 do not.
    if (value == nullptr || value->IsNull()) {
        return true;
    }
    if (value->IsObject() || value->IsArray()) {
        return value->CountChildren() == 0;
    }
    return false;
}

// [Kind tests]

bool JsonPath::isDefined(const UString& name) const
{
    return findMember(name) != nullptr;
}

bool JsonPath::isNull(const UString& name) const
{
    // An absent member is not null: for "a", {"a": null} gives true and {} gives false.
    const JSONValue* member = findMember(name);
    return member != nullptr && member->IsNull();
}

bool JsonPath::isObject(const UString& name) const
{
    // A part that looks whether the member is there reads it next.
    const JsonReadRecorder::Scope noted(
        *this, name, false, "object", [] { return std::string("{}"); }, JsonReadRecorder::Shape::Object);
    const JSONValue* member = findMember(name);
    return member != nullptr && member->IsObject();
}

bool JsonPath::isArray(const UString& name) const
{
    // A part that looks whether the member is there reads it next.
    const JsonReadRecorder::Scope noted(
        *this, name, false, "array", [] { return std::string("[]"); }, JsonReadRecorder::Shape::Array);
    const JSONValue* member = findMember(name);
    return member != nullptr && member->IsArray();
}

bool JsonPath::isBool(const UString& name) const
{
    const JSONValue* member = findMember(name);
    return member != nullptr && member->IsBool();
}

bool JsonPath::isNumber(const UString& name) const
{
    const JSONValue* member = findMember(name);
    return member != nullptr && member->IsNumber();
}

bool JsonPath::isString(const UString& name) const
{
    // An array of strings looks at its items this way before reading them.
    const JsonReadRecorder::Scope noted(*this, name, false, "string", [] { return std::string("\"\""); });
    const JSONValue* member = findMember(name);
    return member != nullptr && member->IsString();
}

bool JsonPath::isInt(const UString& name, bool checkIntegral) const
{
    const JSONValue* member = findMember(name);
    if (member == nullptr || !member->IsNumber()) {
        return false;
    }
    // With checkIntegral false, any number passes; with it, 3.0 passes and 3.5 fails, since
    // floor(3.5) is 3.
    if (!checkIntegral) {
        return true;
    }
    const double number = member->AsNumber();
    return number == std::floor(number);
}

namespace {

bool isArrayOfNumbers(const JSONValue* value, std::size_t count)
{
    // The length must match exactly and each item must be a present number; [1, "2"] fails for a
    // count of 2.
    if (value == nullptr || !value->IsArray() || value->AsArray().size() != count) {
        return false;
    }
    for (const JSONValue* item : value->AsArray()) {
        if (item == nullptr || !item->IsNumber()) {
            return false;
        }
    }
    return true;
}

} // namespace

bool JsonPath::isColor(const UString& name) const
{
    const JSONValue* member = findMember(name);
    // Three or four numbers, such as [1, 0, 0] or [1, 0, 0, 0.5]; the values themselves are not
    // range-checked.
    return isArrayOfNumbers(member, 3) || isArrayOfNumbers(member, 4);
}

bool JsonPath::isVector2fArrayFormat(const UString& name) const
{
    return isArrayOfNumbers(findMember(name), 2);
}

bool JsonPath::isVector3fArrayFormat(const UString& name) const
{
    return isArrayOfNumbers(findMember(name), 3);
}

// [Objects and arrays]

const JSONObject& JsonPath::asObject(const UString& name) const
{
    const JsonReadRecorder::Scope noted(
        *this, name, true, "object", [] { return std::string("{}"); }, JsonReadRecorder::Shape::Object);
    // Passing required throws at once when this node is absent. After that, a missing or JSON null
    // member gets the required-field text, and any other non-object gets a text saying what kind
    // it found.
    const JSONValue* member = readValue(name, true);
    const UString path = name.isEmpty() ? currentPath : memberPath(name);
    if (member == nullptr || member->IsNull()) {
        throw HALIX_JSON_FORMAT_ERROR(JsonPathWarnings::requiredFieldText(path, member, "an object"), fileName);
    }
    if (!member->IsObject()) {
        throw HALIX_JSON_FORMAT_ERROR(JsonPathWarnings::otherKindText(path, *member, "an object"), fileName);
    }
    return member->AsObject();
}

JsonPath JsonPath::getObjectAttribute(const UString& name) const
{
    const JsonReadRecorder::Scope noted(
        *this, name, false, "object", [] { return std::string("{}"); }, JsonReadRecorder::Shape::Object);
    // Absent and JSON null are not errors: the returned path may hold nullptr or a null node, and
    // only a present value of another kind throws.
    const JsonPath member = getAttribute(name, false);
    if (member.value != nullptr && !member.value->IsNull() && !member.value->IsObject()) {
        throw HALIX_JSON_FORMAT_ERROR(JsonPathWarnings::otherKindText(member.currentPath, *member.value, "an object"),
                                      fileName);
    }
    return member;
}

const JSONObject& JsonPath::readObject(const UString& name, bool required) const
{
    const JsonReadRecorder::Scope noted(
        *this, name, required, "object", [] { return std::string("{}"); }, JsonReadRecorder::Shape::Object);
    // A present member of another kind is treated like an absent one: the shared empty object when
    // optional, and a required-field error naming what was found when required.
    const JSONValue* member = readValue(name, false);
    if (member != nullptr && member->IsObject()) {
        return member->AsObject();
    }
    if (required) {
        throw HALIX_JSON_FORMAT_ERROR(JsonPathWarnings::requiredFieldText(memberPath(name), member, "an object"), fileName);
    }
    return emptyJsonObject;
}

const JSONArray& JsonPath::readArray(const UString& name, bool required) const
{
    const JsonReadRecorder::Scope noted(
        *this, name, required, "array", [] { return std::string("[]"); }, JsonReadRecorder::Shape::Array);
    const JSONValue* member = readValue(name, false);
    if (member != nullptr && member->IsArray()) {
        return member->AsArray();
    }
    if (required) {
        throw HALIX_JSON_FORMAT_ERROR(JsonPathWarnings::requiredFieldText(memberPath(name), member, "an array"), fileName);
    }
    return emptyJsonArray;
}

JsonPathArray JsonPath::readItems(const UString& name) const
{
    const JsonReadRecorder::Scope noted(
        *this, name, false, "array", [] { return std::string("[]"); }, JsonReadRecorder::Shape::Array);
    // Absent or null gives an empty list that still carries the member's path. A value of another
    // kind is passed to refuseOtherKind and, if that returns, is read as empty too.
    const JSONValue* member = readValue(name, false);
    if (member == nullptr || member->IsNull()) {
        return JsonPathArray(getAttribute(name, false), {});
    }
    if (!member->IsArray()) {
        JsonPathWarnings::refuseOtherKind(fileName, name.isEmpty() ? currentPath : memberPath(name), *member,
                                          "an array");
        return JsonPathArray(getAttribute(name, false), {});
    }
    return asArray(name, -1, -1);
}

bool JsonPath::expectObject(const UString& name) const
{
    // True only for a present object; absent or null gives false with no report, and another kind
    // is reported before false is returned.
    const JSONValue* member = readValue(name, false);
    if (member == nullptr || member->IsNull()) {
        return false;
    }
    if (!member->IsObject()) {
        JsonPathWarnings::refuseOtherKind(fileName, name.isEmpty() ? currentPath : memberPath(name), *member,
                                          "an object");
        return false;
    }
    return true;
}

JsonPathArray JsonPath::asArray(const UString& name, int minLength, int maxLength) const
{
    const JsonReadRecorder::Scope noted(
        *this, name, true, "array", [] { return std::string("[]"); }, JsonReadRecorder::Shape::Array);
    // A negative bound means no bound. The head is built up front for the length message:
    // minLength 2, maxLength 4 and member "pts" under "root" holding five items give: Expected
    // array of length 2 to 4 items at "root.pts" but has 5 items!
    const bool hasMin = minLength >= 0;
    const bool hasMax = maxLength >= 0;
    UString head("Expected array ");
    if (hasMin || hasMax) {
        if (hasMin && hasMax) {
            head.append("of length ");
            head.append2(minLength);
            head.append(" to ");
            head.append2(maxLength);
        } else if (hasMin) {
            head.append("of minimum length ");
            head.append2(minLength);
        } else {
            head.append("of maximum length ");
            head.append2(maxLength);
        }
        head.append(" items ");
    }
    // The array's own path, so that a missing required list says where it belongs.
    head.append("at \"");
    head.append(name.isEmpty() ? currentPath : memberPath(name));
    head.append("\" ");
    if (!isArray(name)) {
        // Absent is told as missing, another kind with what was found.
        throw HALIX_JSON_FORMAT_ERROR(
            JsonPathWarnings::requiredFieldText(name.isEmpty() ? currentPath : memberPath(name), findMember(name),
                                                "an array"),
            fileName);
    }

    // isArray has just proved the member is an array, so this lookup finds it; for an empty name
    // it is this path itself.
    const JsonPath arrayPath = getAttribute(name, true);
    const JSONArray& items = arrayPath.value->AsArray();
    const std::size_t count = items.size();
    // Each cast runs only for a bound that was given, so neither sees a negative value.
    if ((hasMin && count < static_cast<std::size_t>(minLength)) ||
        (hasMax && count > static_cast<std::size_t>(maxLength))) {
        UString message = head + "but has ";
        message.append2(count);
        message.append(" items!");
        throw HALIX_JSON_FORMAT_ERROR(message, fileName);
    }

    std::vector<JsonPath> elements;
    elements.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        UString elementPath = arrayPath.currentPath + "[";
        elementPath.append2(i);
        elementPath.append("]");
        elements.emplace_back(items[i], elementPath, fileName);
    }
    return JsonPathArray(arrayPath, elements);
}

// [Texts]

UString JsonPath::toUString(const std::wstring& text)
{
    // Only the low 16 bits of an element count, as in UString's own conversion.
    const auto unitAt = [&text](std::size_t i) { return static_cast<std::uint32_t>(text[i]) & 0xFFFFu; };
    const auto isHigh = [](std::uint32_t unit) { return unit >= 0xD800u && unit <= 0xDBFFu; };
    const auto isLow = [](std::uint32_t unit) { return unit >= 0xDC00u && unit <= 0xDFFFu; };
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Masking happens before anything else, so 0x1F600 held in a single element is read as
        // 0xF600.
        std::uint32_t codePoint = unitAt(i);
        // A high unit directly followed by a low unit forms one code point: D83D then DE00 give
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A high or low surrogate without its partner
        // becomes U+FFFD.
        if (isHigh(codePoint) && i + 1 < text.size() && isLow(unitAt(i + 1))) {
            codePoint = 0x10000u + ((codePoint - 0xD800u) << 10) + (unitAt(i + 1) - 0xDC00u);
            ++i;
        } else if (isHigh(codePoint) || isLow(codePoint)) {
            codePoint = 0xFFFDu;
        }
        utf8::append(codePoint, std::back_inserter(bytes));
    }
    UString result;
    result.append(bytes);
    return result;
}

// [Debug texts]

UString JsonPath::jsonValueToString(JSONValue* value, const UString& newLinePadding)
{
    // nullptr prints as undefined, apart from JSON null, so a dump tells a missing member from a
    // null one.
    if (value == nullptr) {
        return UString("undefined");
    }
    if (value->IsNull()) {
        return UString("null");
    }
    if (value->IsBool()) {
        return UString(value->AsBool() ? "true" : "false");
    }
    UString text;
    if (value->IsNumber()) {
        text.append2(value->AsNumber());
        return text;
    }
    if (value->IsString()) {
        text.append("\"");
        text.append(toUString(value->AsString()));
        text.append("\"");
        return text;
    }
    // Each child goes on its own line, indented by the padding plus two spaces: [1, 2] at padding
    // "" gives "[\n  1,\n  2\n]". An empty container still breaks the line, as "[\n]", and an
    // object opens with "{ " before its first line.
    const UString childPadding = newLinePadding + "  ";
    if (value->IsArray()) {
        text.append("[");
        bool first = true;
        for (JSONValue* item : value->AsArray()) {
            text.append(first ? "\n" : ",\n");
            first = false;
            text.append(childPadding);
            text.append(jsonValueToString(item, childPadding));
        }
        text.append("\n");
        text.append(newLinePadding);
        text.append("]");
        return text;
    }
    text.append("{ ");
    bool first = true;
    for (const auto& member : value->AsObject()) {
        text.append(first ? "\n" : ",\n");
        first = false;
        text.append(childPadding);
        text.append("\"");
        text.append(toUString(member.first));
        text.append("\": ");
        text.append(jsonValueToString(member.second, childPadding));
    }
    text.append("\n");
    text.append(newLinePadding);
    text.append("}");
    return text;
}

UString JsonPath::toString(const UString& newLinePadding) const
{
    // newLinePadding shifts only the two field lines and the closing brace; currentPath and
    // fileName are inserted as they are.
    const UString padding = newLinePadding + "  ";
    UString text("{\n");
    text.append(padding);
    text.append("\"currentPath\": \"");
    text.append(currentPath);
    text.append("\",\n");
    text.append(padding);
    text.append("\"value\": ");
    // The value is always indented by two blanks, whatever the padding; the file name follows on
    // the value's last line.
    text.append(jsonValueToString(value, UString("  ")));
    text.append(", \"fileName\": \"");
    text.append(fileName);
    text.append("\"\n");
    text.append(newLinePadding);
    text.append("}");
    return text;
}

UString JsonPath::toStringDebug(const UString& newLinePadding) const
{
    return "Halix::JsonPath(\n" + toString(newLinePadding) + ")";
}

} // namespace Halix
