#pragma once

// Internal to libhalix-3d: what the parameter objects share: finding the object and reading enumeration members by name.

#include <Halix/Math/RgbaColorfKeyframes.h>
#include <Halix/Math/Vector3Keyframes.h>
#include <Halix/System/JsonPath.h>
#include <Halix/System/UString.h>

#include <string>

namespace Halix {
namespace ParamReader {

struct Entry {
    const char* name;
    int value;
};

// Throws IllegalFormatException (component "halix-3d", resources the file name): "Unknown value
// \"<text>\" at \"<path>.<key>\"! Allowed values: A, B, ..." or, for a member that is not a name,
// "Expected a name at ...".
[[noreturn]] void fail(const JsonPath& object, const UString& key, const UString* text, const Entry* entries,
                       int count);

// The member `key` of `object` as one of the names: true with `value` set when it is a listed
// name; false when it is absent or JSON null (the caller keeps its default). Any other string,
// or another kind unless `allowNumbers` and a number equal to one of the values, fails through
// JsonMistakes::refuse: thrown, or collected by a check and false (the default kept).
// `value` holds the caller's default on entry: the effect reference names it.
bool read(const JsonPath& object, const UString& key, const Entry* entries, int count, bool allowNumbers,
          int& value);
// "name: A | B | C".
std::string namesKind(const Entry* entries, int count);

// The object `name` of `params`: false when it is absent or JSON null (a required one then fails
// with the JSON layer's "Cannot read required field"); a present value that is not an object fails
// with "Expected object". True with `object` set otherwise.
bool findObject(const JsonPath& params, const UString& name, bool required, JsonPath& object);

// Debug texts of tracks whose classes have none: "(x, y, z)" and "(r, g, b, a)" values.
UString describe(const Vector3fKeyframes& track, const UString& indent);
UString describe(const RgbaColorfKeyframes& track, const UString& indent);

template <int N>
bool read(const JsonPath& object, const UString& key, const Entry (&entries)[N], bool allowNumbers, int& value)
{
    return read(object, key, entries, N, allowNumbers, value);
}

} // namespace ParamReader
} // namespace Halix
