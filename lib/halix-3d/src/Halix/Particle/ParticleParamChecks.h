/*
 * Shared helpers for the particle parameter readers: each reads one member, checks it and throws
 * IllegalFormatException naming "<path>.<key>" when the check fails. An absent member yields the
 * caller's current value, which is checked just like a written one.
 */
#pragma once

// Internal to libhalix-3d: the checks the particle parameter readers share.

#include <Halix/Math/Vector3.h>
#include <Halix/System/Exceptions.h>
#include <Halix/System/JsonPath.h>
#include <Halix/System/JsonReadRecorder.h>

#include <cmath>
#include <initializer_list>

namespace Halix::particleparams {

[[noreturn]] inline void failValue(const JsonPath& object, const char* key, const UString& why)
{
    throw IllegalFormatException("halix-3d",
                                 ("Invalid value in field \"" + object.currentPath + "." + key + "\"! " + why).c_str(),
                                 __PRETTY_FUNCTION__, __FILE__, __LINE__, object.fileName.c_str());
}

// The object at `name`, or a path without value when it is absent and optional.
inline JsonPath objectAt(const JsonPath& params, const UString& name, bool required)
{
    // The read is noted with JsonReadRecorder, as an object, for as long as this scope lives.
    const JsonReadRecorder::Scope noted(
        params, name, required, "object", [] { return std::string("{}"); }, JsonReadRecorder::Shape::Object);
    JsonPath object = params.getAttribute(name, required);
    // A null value means absent and optional; only a present value is passed to asObject.
    if (object.value != nullptr) {
        object.asObject("");
    }
    return object;
}

// One of `names` (case-sensitive); an unknown name lists the allowed ones.
inline UString readTypeName(const JsonPath& object, const UString& current, std::initializer_list<const char*> names)
{
    // When the member is absent, the current name is checked too, so a current value that is not
    // listed fails.
    const UString value = object.readString("type", false, current);
    UString allowed;
    for (const char* name : names) {
        if (value == name) {
            return value;
        }
        allowed.append(allowed.isEmpty() ? "" : ", ");
        allowed.append(name);
    }
    // Reached only after the whole list, so allowed is complete: "point" against {"Point"} gives
    // "Unknown value "point"! Allowed values: Point".
    failValue(object, "type", "Unknown value \"" + value + "\"! Allowed values: " + allowed);
}

inline float readFinite(const JsonPath& object, const char* key, float current, float minimum)
{
    const float value = object.readNumberf(key, false, current);
    // isfinite rejects NaN and infinities; a NaN would pass the comparison with minimum alone.
    if (!std::isfinite(value) || value < minimum) {
        UString why("Must be a finite number not below ");
        why.append2(minimum);
        failValue(object, key, why);
    }
    return value;
}

inline Vector3f readVector(const JsonPath& object, const char* key, const Vector3f& current)
{
    const Vector3f value = object.readVector3fArrayFormat(key, false, current);
    if (!std::isfinite(value.x) || !std::isfinite(value.y) || !std::isfinite(value.z)) {
        failValue(object, key, "Must hold finite numbers");
    }
    return value;
}

// Writes "key=(x, y, z)".
inline void appendVector(UString& text, const char* key, const Vector3f& v)
{
    text.append(key);
    text.append("=(");
    text.append2(v.x);
    text.append(", ");
    text.append2(v.y);
    text.append(", ");
    text.append2(v.z);
    text.append(")");
}

} // namespace Halix::particleparams
