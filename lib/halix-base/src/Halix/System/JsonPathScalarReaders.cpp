// JsonPath readers of one boolean, number or string member.

#include <Halix/System/JsonMistakes.h>
#include <Halix/System/JsonPath.h>
#include <Halix/System/JsonReadRecorder.h>

#include "JsonReadText.h"

#include "JsonPathConversions.h"
#include "JsonPathErrors.h"

#include <Halix/System/Logger.h>

#include <iomanip>
#include <limits>
#include <sstream>

namespace Halix {

using namespace JsonPathConversions;

namespace JsonPathWarnings {

// Only logs; it never throws, and the calling reader goes on to return its default.
void warnWrongKind(const UString& fileName, const UString& path, const JSONValue& member, const char* expected,
                   const std::string& defaultText)
{
    const char* found = kindOf(member);
    LOG_WARNING("halix-base", "\"" << fileName.c_str() << "\": " << path.c_str() << " is " << found << ", expected "
                                   << expected << "; using the default " << defaultText);
}

// The phrases are worded to follow "is", as in "is a number, expected a string"; JSON null and any
// kind not tested above both give "null".
const char* kindOf(const JSONValue& member)
{
    return member.IsString()   ? "a string"
           : member.IsBool()   ? "a boolean"
           : member.IsNumber() ? "a number"
           : member.IsArray()  ? "an array"
           : member.IsObject() ? "an object"
                               : "null";
}

// With no member or a null one the text ends right after the path, as "Cannot read required field
// \"a.b\"!"; a member 5 read as a string gives "Cannot read required field \"a.b\": a number where
// a string is needed!".
UString requiredFieldText(const UString& path, const JSONValue* member, const char* needed)
{
    std::string text = std::string("Cannot read required field \"") + path.c_str() + "\"";
    if (member == nullptr || member->IsNull()) {
        text += "!";
    } else {
        text = text + ": " + kindOf(*member) + " where " + needed + " is needed!";
    }
    return UString(text.c_str());
}

// Same wording as the second form of requiredFieldText without "required"; the member must exist,
// as it is taken by reference.
UString otherKindText(const UString& path, const JSONValue& member, const char* needed)
{
    const std::string text = std::string("Cannot read field \"") + path.c_str() + "\": " + kindOf(member) + " where " +
                             needed + " is needed!";
    return UString(text.c_str());
}

// Hands the format error to JsonMistakes::refuse instead of throwing it here.
void refuseOtherKind(const UString& fileName, const UString& path, const JSONValue& member, const char* needed)
{
    // The value as written, when it is short and on one line ("an array ([10,10])").
    const std::string written = JsonPath::toUString(member.Stringify(false)).c_str();
    // Values longer than 40 characters or spanning lines get only their kind, so the message stays
    // one line.
    const bool shown = written.size() <= 40 && written.find('\n') == std::string::npos;
    const std::string found = std::string(kindOf(member)) + (shown ? " (" + written + ")" : std::string());
    const std::string text =
        std::string("Cannot read field \"") + path.c_str() + "\": " + found + " where " + needed + " is needed!";
    JsonMistakes::refuse(HALIX_JSON_FORMAT_ERROR(UString(text.c_str()), fileName));
}

} // namespace JsonPathWarnings

namespace {

// The member when it is there but of another kind: JSON null counts as absent.
bool isOtherKind(const JSONValue* member)
{
    // Absent and null both give false, so a reader returns its default for them without a warning.
    return member != nullptr && !member->IsNull();
}

// Every digit the default has (a part's length of 9999999 s, not 1e+07).
template <typename Number>
std::string numberText(Number value)
{
    std::ostringstream text;
    // digits10 is 15 for double, so 9999999 prints in full where the stream's default precision of
    // 6 prints 1e+07; for integer types the precision has no effect.
    text << std::setprecision(std::numeric_limits<Number>::digits10) << value;
    return text.str();
}

} // namespace

bool JsonPath::readBool(const UString& name, bool required, bool defaultValue) const
{
    // The Scope is built before the read, so the read is recorded even when it throws below; the
    // default is passed as a callable for the Scope to turn into text.
    const JsonReadRecorder::Scope noted(*this, name, required, "boolean",
                                        [&] { return JsonReadText::boolean(defaultValue); });
    // The required flag goes on to readValue: on a path without value a required read fails with
    // readValue's "Cannot check attribute" message, unlike the other readers.
    const JSONValue* member = readValue(name, required);
    // A JSON false is returned as false, not replaced by the default.
    if (member != nullptr && member->IsBool()) {
        return member->AsBool();
    }
    // Reached for an absent, null or other-kind member alike; requiredFieldText picks the wording.
    if (required) {
        throw HALIX_JSON_FORMAT_ERROR(JsonPathWarnings::requiredFieldText(memberPath(name), member, "a boolean"), fileName);
    }
    // Only a member of another kind is worth a warning; an absent one quietly takes the default.
    if (isOtherKind(member)) {
        JsonPathWarnings::warnWrongKind(fileName, memberPath(name), *member, "a boolean",
                                        defaultValue ? "true" : "false");
    }
    return defaultValue;
}

// Same steps as readNumberi, differing only in the conversion: toIntFloored here, toIntTruncated
// there; both record the kind "integer".
int JsonPath::readInt(const UString& name, bool required, int defaultValue) const
{
    const JsonReadRecorder::Scope noted(*this, name, required, "integer",
                                        [&] { return JsonReadText::number(defaultValue); });
    // readValue is asked with required false, so a missing required member fails with
    // requiredFieldText's message, not readValue's.
    const JSONValue* member = readValue(name, false);
    if (member != nullptr && member->IsNumber()) {
        return toIntFloored(member->AsNumber());
    }
    if (required) {
        throw HALIX_JSON_FORMAT_ERROR(JsonPathWarnings::requiredFieldText(memberPath(name), member, "a number"), fileName);
    }
    if (isOtherKind(member)) {
        JsonPathWarnings::warnWrongKind(fileName, memberPath(name), *member, "a number", numberText(defaultValue));
    }
    return defaultValue;
}

double JsonPath::readNumberd(const UString& name, bool required, double defaultValue) const
{
    const JsonReadRecorder::Scope noted(*this, name, required, "number",
                                        [&] { return JsonReadText::number(defaultValue); });
    const JSONValue* member = readValue(name, false);
    // The double is returned as the document holds it, with no conversion.
    if (member != nullptr && member->IsNumber()) {
        return member->AsNumber();
    }
    if (required) {
        throw HALIX_JSON_FORMAT_ERROR(JsonPathWarnings::requiredFieldText(memberPath(name), member, "a number"), fileName);
    }
    if (isOtherKind(member)) {
        JsonPathWarnings::warnWrongKind(fileName, memberPath(name), *member, "a number", numberText(defaultValue));
    }
    return defaultValue;
}

float JsonPath::readNumberf(const UString& name, bool required, float defaultValue) const
{
    const JsonReadRecorder::Scope noted(*this, name, required, "number",
                                        [&] { return JsonReadText::number(defaultValue); });
    const JSONValue* member = readValue(name, false);
    if (member != nullptr && member->IsNumber()) {
        // Narrowed to float, so digits beyond float's precision are dropped.
        return static_cast<float>(member->AsNumber());
    }
    if (required) {
        throw HALIX_JSON_FORMAT_ERROR(JsonPathWarnings::requiredFieldText(memberPath(name), member, "a number"), fileName);
    }
    if (isOtherKind(member)) {
        JsonPathWarnings::warnWrongKind(fileName, memberPath(name), *member, "a number", numberText(defaultValue));
    }
    return defaultValue;
}

int JsonPath::readNumberi(const UString& name, bool required, int defaultValue) const
{
    const JsonReadRecorder::Scope noted(*this, name, required, "integer",
                                        [&] { return JsonReadText::number(defaultValue); });
    const JSONValue* member = readValue(name, false);
    if (member != nullptr && member->IsNumber()) {
        return toIntTruncated(member->AsNumber());
    }
    if (required) {
        throw HALIX_JSON_FORMAT_ERROR(JsonPathWarnings::requiredFieldText(memberPath(name), member, "a number"), fileName);
    }
    if (isOtherKind(member)) {
        JsonPathWarnings::warnWrongKind(fileName, memberPath(name), *member, "a number", numberText(defaultValue));
    }
    return defaultValue;
}

unsigned int JsonPath::readNumberu(const UString& name, bool required, unsigned int defaultValue) const
{
    const JsonReadRecorder::Scope noted(*this, name, required, "unsigned integer",
                                        [&] { return JsonReadText::number(defaultValue); });
    const JSONValue* member = readValue(name, false);
    if (member != nullptr && member->IsNumber()) {
        // writeNumberu stores values above 2147483647 as the negative int with the same bits
        // (4294967295 as -1), and the conversion here is what reads such numbers back as unsigned.
        return toUnsignedLowBits(member->AsNumber());
    }
    if (required) {
        throw HALIX_JSON_FORMAT_ERROR(JsonPathWarnings::requiredFieldText(memberPath(name), member, "a number"), fileName);
    }
    if (isOtherKind(member)) {
        JsonPathWarnings::warnWrongKind(fileName, memberPath(name), *member, "a number", numberText(defaultValue));
    }
    return defaultValue;
}

std::size_t JsonPath::readNumbersz(const UString& name, bool required, std::size_t defaultValue) const
{
    const JsonReadRecorder::Scope noted(*this, name, required, "unsigned integer",
                                        [&] { return JsonReadText::number(defaultValue); });
    const JSONValue* member = readValue(name, false);
    if (member != nullptr && member->IsNumber()) {
        // writeNumbersz writes the full value as a double, which is what this conversion reads.
        return toSizeWrapped(member->AsNumber());
    }
    if (required) {
        throw HALIX_JSON_FORMAT_ERROR(JsonPathWarnings::requiredFieldText(memberPath(name), member, "a number"), fileName);
    }
    if (isOtherKind(member)) {
        JsonPathWarnings::warnWrongKind(fileName, memberPath(name), *member, "a number", numberText(defaultValue));
    }
    return defaultValue;
}

UString JsonPath::readString(const UString& name, bool required, const UString& defaultValue) const
{
    const JsonReadRecorder::Scope noted(*this, name, required, "string",
                                        [&] { return JsonReadText::string(defaultValue); });
    const JSONValue* member = readValue(name, false);
    // Only a JSON string is accepted; a number or boolean is not turned into text but counts as
    // another kind.
    if (member != nullptr && member->IsString()) {
        return toUString(member->AsString());
    }
    if (required) {
        throw HALIX_JSON_FORMAT_ERROR(JsonPathWarnings::requiredFieldText(memberPath(name), member, "a string"), fileName);
    }
    if (isOtherKind(member)) {
        // As the file would hold it: a default of several lines stays on the warning's one line.
        JsonPathWarnings::warnWrongKind(fileName, memberPath(name), *member, "a string",
                                        JsonReadText::string(defaultValue));
    }
    return defaultValue;
}

} // namespace Halix
