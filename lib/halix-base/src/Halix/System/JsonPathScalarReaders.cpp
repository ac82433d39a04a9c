// JsonPath readers of one boolean, number or string member.

#include <Halix/System/JsonPath.h>

#include "JsonPathConversions.h"
#include "JsonPathErrors.h"

namespace Halix {

using namespace JsonPathConversions;

bool JsonPath::readBool(const UString& name, bool required, bool defaultValue) const
{
    // The required flag goes on to readValue: on a path without value a required read fails with
    // readValue's "Cannot check attribute" message, unlike the other readers.
    const JSONValue* member = readValue(name, required);
    if (member != nullptr && member->IsBool()) {
        return member->AsBool();
    }
    if (required) {
        throw HALIX_JSON_FORMAT_ERROR("Cannot read required field \"" + memberPath(name) + "\"!", fileName);
    }
    return defaultValue;
}

int JsonPath::readInt(const UString& name, bool required, int defaultValue) const
{
    const JSONValue* member = readValue(name, false);
    if (member != nullptr && member->IsNumber()) {
        return toIntFloored(member->AsNumber());
    }
    if (required) {
        throw HALIX_JSON_FORMAT_ERROR("Cannot read required field \"" + memberPath(name) + "\"!", fileName);
    }
    return defaultValue;
}

double JsonPath::readNumberd(const UString& name, bool required, double defaultValue) const
{
    const JSONValue* member = readValue(name, false);
    if (member != nullptr && member->IsNumber()) {
        return member->AsNumber();
    }
    if (required) {
        throw HALIX_JSON_FORMAT_ERROR("Cannot read required field \"" + memberPath(name) + "\"!", fileName);
    }
    return defaultValue;
}

float JsonPath::readNumberf(const UString& name, bool required, float defaultValue) const
{
    const JSONValue* member = readValue(name, false);
    if (member != nullptr && member->IsNumber()) {
        return static_cast<float>(member->AsNumber());
    }
    if (required) {
        throw HALIX_JSON_FORMAT_ERROR("Cannot read required field \"" + memberPath(name) + "\"!", fileName);
    }
    return defaultValue;
}

int JsonPath::readNumberi(const UString& name, bool required, int defaultValue) const
{
    const JSONValue* member = readValue(name, false);
    if (member != nullptr && member->IsNumber()) {
        return toIntTruncated(member->AsNumber());
    }
    if (required) {
        throw HALIX_JSON_FORMAT_ERROR("Cannot read required field \"" + memberPath(name) + "\"!", fileName);
    }
    return defaultValue;
}

unsigned int JsonPath::readNumberu(const UString& name, bool required, unsigned int defaultValue) const
{
    const JSONValue* member = readValue(name, false);
    if (member != nullptr && member->IsNumber()) {
        return toUnsignedLowBits(member->AsNumber());
    }
    if (required) {
        throw HALIX_JSON_FORMAT_ERROR("Cannot read required field \"" + memberPath(name) + "\"!", fileName);
    }
    return defaultValue;
}

std::size_t JsonPath::readNumbersz(const UString& name, bool required, std::size_t defaultValue) const
{
    const JSONValue* member = readValue(name, false);
    if (member != nullptr && member->IsNumber()) {
        return toSizeWrapped(member->AsNumber());
    }
    if (required) {
        throw HALIX_JSON_FORMAT_ERROR("Cannot read required field \"" + memberPath(name) + "\"!", fileName);
    }
    return defaultValue;
}

UString JsonPath::readString(const UString& name, bool required, const UString& defaultValue) const
{
    const JSONValue* member = readValue(name, false);
    if (member != nullptr && member->IsString()) {
        return toUString(member->AsString());
    }
    if (required) {
        throw HALIX_JSON_FORMAT_ERROR("Cannot read required field \"" + memberPath(name) + "\"!", fileName);
    }
    return defaultValue;
}

} // namespace Halix
