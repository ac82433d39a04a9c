/*
 * Shared helpers for the parameter classes: reading an enumeration member by name (or by number),
 * finding an optional sub-object, and describing keyframe tracks as text. Each reader opens a
 * JsonReadRecorder scope that notes the key, its expected kind and the current value before
 * reading. A value it refuses is passed to JsonMistakes, and the caller's default stays.
 */
#include "Halix/Param/ParamReader.h"

#include "Halix/Camera/CameraMath.h"

#include <Halix/Math/KeyframeSampling.h>
#include <Halix/System/Exceptions.h>
#include <Halix/System/JsonMistakes.h>
#include <Halix/System/JsonReadRecorder.h>

#include <cmath>
#include <string>

namespace Halix {
namespace ParamReader {

namespace {

IllegalFormatException failure(const JsonPath& object, const UString& key, const UString* text, const Entry* entries,
                               int count)
{
    // The message names the bad value, or says a name was expected when the value was neither a
    // string nor an accepted number. It then lists every allowed name.
    UString message = text != nullptr ? "Unknown value \"" + *text + "\"" : UString("Expected a name");
    message.append(" at \"" + object.currentPath + (key.isEmpty() ? UString() : "." + key) +
                   "\"! Allowed values: ");
    for (int i = 0; i < count; ++i) {
        message.append(i > 0 ? ", " : "");
        message.append(entries[i].name);
    }
    return IllegalFormatException("halix-3d", message.c_str(), __PRETTY_FUNCTION__, __FILE__, __LINE__,
                                  object.fileName.c_str());
}

} // namespace

void fail(const JsonPath& object, const UString& key, const UString* text, const Entry* entries, int count)
{
    throw failure(object, key, text, entries, count);
}

// E.g. entries None and Color give "name: None | Color", the kind the recorder notes.
std::string namesKind(const Entry* entries, int count)
{
    std::string kind = "name: ";
    for (int i = 0; i < count; ++i) {
        kind += std::string(i > 0 ? " | " : "") + entries[i].name;
    }
    return kind;
}

bool read(const JsonPath& object, const UString& key, const Entry* entries, int count, bool allowNumbers, int& value)
{
    const JsonReadRecorder::Scope noted(
        object, key, false, [&] { return namesKind(entries, count); },
        [&] {
            // The current value appears as its quoted name, or as "unset" when no entry carries
            // it.
            for (int i = 0; i < count; ++i) {
                if (entries[i].value == value) {
                    return "\"" + std::string(entries[i].name) + "\"";
                }
            }
            return std::string("unset");
        });
    const JSONValue* member = object.readValue(key, false);
    // A missing or null member leaves `value` as given and returns false.
    if (member == nullptr || member->IsNull()) {
        return false;
    }
    if (member->IsString()) {
        const UString text = object.readString(key, false, "");
        for (int i = 0; i < count; ++i) {
            if (text == entries[i].name) {
                value = entries[i].value;
                return true;
            }
        }
        // An unknown name keeps the value given (the default); a check lists it and goes on.
        JsonMistakes::refuse(failure(object, key, &text, entries, count));
        return false;
    }
    if (allowNumbers && member->IsNumber()) {
        const double number = object.readNumberd(key, false, 0.0);
        for (int i = 0; i < count; ++i) {
            // Only an exact match counts: 2.0 selects the entry with value 2, while 2.5 is
            // refused.
            if (number == static_cast<double>(entries[i].value)) {
                value = entries[i].value;
                return true;
            }
        }
        UString text;
        text.append2(number);
        JsonMistakes::refuse(failure(object, key, &text, entries, count));
        return false;
    }
    // A value of another kind keeps the default too: the members after it are still read.
    JsonMistakes::refuse(failure(object, key, nullptr, entries, count));
    return false;
}

UString describe(const Vector3fKeyframes& track, const UString& indent)
{
    return KeyframeSampling::describe(track, indent,
                                      [](UString& text, const Vector3f& v) { text.append(CameraMath::toString(v)); });
}

UString describe(const RgbaColorfKeyframes& track, const UString& indent)
{
    // Each colour prints as (r, g, b, a).
    return KeyframeSampling::describe(track, indent, [](UString& text, const RgbaColorf& c) {
        text.append("(");
        text.append2(c.r);
        text.append(", ");
        text.append2(c.g);
        text.append(", ");
        text.append2(c.b);
        text.append(", ");
        text.append2(c.a);
        text.append(")");
    });
}

bool findObject(const JsonPath& params, const UString& name, bool required, JsonPath& object)
{
    const JsonReadRecorder::Scope noted(
        params, name, required, "object", [] { return std::string("{}"); }, JsonReadRecorder::Shape::Object);
    object = params.getAttribute(name, required);
    if (object.value == nullptr || object.value->IsNull()) {
        // A required object that is missing is requested from readObject as required, which leaves
        // the report of its absence to that call.
        if (required) {
            params.readObject(name, true);
        }
        return false;
    }
    object.asObject("");
    return true;
}

} // namespace ParamReader
} // namespace Halix
