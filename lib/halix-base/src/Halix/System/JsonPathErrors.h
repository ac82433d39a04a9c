#pragma once

// Internal to libhalix-base: the failure every JsonPath operation raises. A macro, so that the
// exception names the throwing operation's own signature, source path and line.

#include <Halix/System/Exceptions.h>
#include <Halix/System/UString.h>

#include <string>

class JSONValue;

namespace Halix {
namespace JsonPathWarnings {

// An optional member that is in the file but of another kind than the reader takes (not absent,
// not null): the reader returns its default, and one WARNING line names the file, the member's
// full dotted path, the kind found, the kind expected and the default used.
void warnWrongKind(const UString& fileName, const UString& path, const JSONValue& member, const char* expected,
                   const std::string& defaultText);

// "a string", "a boolean", "a number", "an array", "an object" or "null".
const char* kindOf(const JSONValue& member);

// The failure of a required read: "Cannot read required field \"<path>\"!" when the member is absent
// or null, and "Cannot read required field \"<path>\": a string where a number is needed!" when it is
// there but of another kind than `needed`.
UString requiredFieldText(const UString& path, const JSONValue* member, const char* needed);

// A member that is there but of another kind than `needed`, where no default can stand in for it
// (an object whose members would all be dropped): "Cannot read field \"<path>\": a string where an
// object is needed!".
UString otherKindText(const UString& path, const JSONValue& member, const char* needed);

// A member that is there (not null) but of another kind than `needed`, where the reader gives its
// default: the failure of otherKindText, with the value as written when it is short and on one
// line ("an array ([10,10]) where ..."), goes to JsonMistakes::refuse (thrown without a collector).
void refuseOtherKind(const UString& fileName, const UString& path, const JSONValue& member, const char* needed);

} // namespace JsonPathWarnings
} // namespace Halix

#define HALIX_JSON_FORMAT_ERROR(message, resources)                                                          \
    ::Halix::IllegalFormatException("halix-base", std::string(::Halix::UString(message).c_str()),          \
                                    __PRETTY_FUNCTION__, __FILE__, __LINE__,                               \
                                    std::string(::Halix::UString(resources).c_str()))
