// JsonPath readers of names and texts: enumerations by name, alignments, aspect ratios and texts
// given as a string or as an array of string pieces.

#include <Halix/System/JsonPath.h>
#include <Halix/System/JsonMistakes.h>
#include <Halix/System/JsonReadRecorder.h>

#include "JsonReadText.h"

#include "JsonPathErrors.h"

#include <cstddef>
#include <string>

namespace Halix {

namespace {

// NamedValue pairs a name as it appears in a file with its enumeration's value, held as int so
// that one set of templates serves every enumeration and each reader casts the result back.
struct NamedValue {
    const char* name;
    int value;
};

// In the order in which names are compared and listed in messages. Value 0 of each enumeration
// has no entry: "Undefined" or "Unset" in a file is rejected like any unknown text.
const NamedValue refScaleNames[] = {
    {"ImageSize", 1},
    {"ImageSize_KeepAspectRatio_FitRect", 2},
    {"ImageSize_KeepAspectRatio_FromX", 3},
    {"ImageSize_KeepAspectRatio_FromY", 4},
    {"ViewportSize", 5},
    {"ViewportSize_KeepAspectRatio_FitRect", 6},
    {"ViewportSize_KeepAspectRatio_FromX", 7},
    {"ViewportSize_KeepAspectRatio_FromY", 8},
    {"NoScale", 9},
};

// Easing names read as 1 to 7, in the order they are listed.
const NamedValue easingTypeNames[] = {
    {"Linear", 1},      {"EaseIn", 2},       {"EaseOut", 3},        {"EaseInOut", 4},
    {"QuadraticIn", 5}, {"QuadraticOut", 6}, {"QuadraticInOut", 7},
};

// Interpolation names read as 1 to 6.
const NamedValue interpolationTypeNames[] = {
    {"Constant", 1},    {"Linear", 2},        {"QuadraticBezier", 3},
    {"CubicBezier", 4}, {"QuinticBezier", 5}, {"CubicHermiteSpline", 6},
};

// Horizontal and vertical tables both hold "Center" at 2, so the field being read decides which
// enumeration it belongs to.
const NamedValue horizontalNames[] = {{"Left", 1}, {"Center", 2}, {"Right", 3}};
const NamedValue verticalNames[] = {{"Top", 1}, {"Center", 2}, {"Bottom", 3}};

// The value of an accepted name (compared byte for byte), or 0.
template <std::size_t N>
int findName(const NamedValue (&table)[N], const UString& text)
{
    // Linear scan in table order; the first entry whose name equals the text wins.
    for (const NamedValue& entry : table) {
        // For easingTypeNames, "EaseOut" matches the third entry and gives 3, while "easeout"
        // matches nothing and gives 0.
        if (text == UString(entry.name)) {
            return entry.value;
        }
    }
    // 0 can mean "not found" because no table holds the value 0.
    return 0;
}

// "one of A, B, C": the kind of an enumeration member in the effect reference.
template <std::size_t N>
std::string namesKind(const NamedValue (&table)[N])
{
    // For horizontalNames this builds "name: Left | Center | Right"; readAlign cuts the
    // six-character "name: " prefix off again.
    std::string kind = "name: ";
    for (std::size_t i = 0; i < N; ++i) {
        kind += std::string(i > 0 ? " | " : "") + table[i].name;
    }
    return kind;
}

// The quoted name of `value`, or "unset" for the value 0 that no name reads.
template <std::size_t N>
std::string nameOf(const NamedValue (&table)[N], int value)
{
    // The value is compared against table values, not positions, so table order only matters for
    // listing.
    for (const NamedValue& entry : table) {
        if (entry.value == value) {
            return std::string("\"") + entry.name + "\"";
        }
    }
    // A default of 0, or any value missing from the table, is shown as unset.
    return "unset";
}

// "Unknown value (<text>) in field \"<field>\"! Must be one of: \"A\", \"B\"."
template <std::size_t N>
UString unknownValueMessage(const NamedValue (&table)[N], const UString& text, const UString& field)
{
    // With text "Fast" in field "a.easing" the message starts: Unknown value (Fast) in field
    // "a.easing"! Must be one of: "Linear", "EaseIn", …
    UString message = "Unknown value (" + text + ") in field \"" + field + "\"! Must be one of: ";
    for (std::size_t i = 0; i < N; ++i) {
        if (i > 0) {
            message.append(", ");
        }
        message.append("\"");
        message.append(table[i].name);
        message.append("\"");
    }
    message.append(".");
    return message;
}

} // namespace

// [Enumerations by name]

RefScale JsonPath::readRefScale(const UString& name, bool required, const RefScale& defaultValue) const
{
    // The Scope is given callables for the kind and the default's text rather than finished
    // strings, and it lives until the reader returns or throws.
    const JsonReadRecorder::Scope noted(
        *this, name, required, [] { return namesKind(refScaleNames); },
        [&] { return nameOf(refScaleNames, static_cast<int>(defaultValue)); });
    // The fallback is "" so that an absent field and an explicit empty string both reach the
    // isEmpty branch.
    const UString text = readString(name, required, UString(""));
    if (text.isEmpty()) {
        if (required) {
            // A required field holding "" fails exactly like an absent one.
            throw HALIX_JSON_FORMAT_ERROR("Cannot read required field \"" + memberPath(name) + "\"!", fileName);
        }
        return defaultValue;
    }
    const int found = findName(refScaleNames, text);
    // An unknown name is refused through JsonMistakes; if refuse returns, the reader falls back to
    // the default.
    if (found == 0) {
        JsonMistakes::refuse(HALIX_JSON_FORMAT_ERROR(unknownValueMessage(refScaleNames, text, memberPath(name)), fileName));
        return defaultValue;
    }
    // The cast is sound because found is a table value, 1 to 9 here.
    return static_cast<RefScale>(found);
}

// Same steps as readRefScale, using easingTypeNames.
EasingType JsonPath::readEasingType(const UString& name, bool required, const EasingType& defaultValue) const
{
    const JsonReadRecorder::Scope noted(
        *this, name, required, [] { return namesKind(easingTypeNames); },
        [&] { return nameOf(easingTypeNames, static_cast<int>(defaultValue)); });
    const UString text = readString(name, required, UString(""));
    if (text.isEmpty()) {
        if (required) {
            throw HALIX_JSON_FORMAT_ERROR("Cannot read required field \"" + memberPath(name) + "\"!", fileName);
        }
        return defaultValue;
    }
    const int found = findName(easingTypeNames, text);
    if (found == 0) {
        JsonMistakes::refuse(HALIX_JSON_FORMAT_ERROR(unknownValueMessage(easingTypeNames, text, memberPath(name)), fileName));
        return defaultValue;
    }
    return static_cast<EasingType>(found);
}

// Same steps as readRefScale, using interpolationTypeNames.
InterpolationType JsonPath::readInterpolationType(const UString& name, bool required,
                                                  const InterpolationType& defaultValue) const
{
    const JsonReadRecorder::Scope noted(
        *this, name, required, [] { return namesKind(interpolationTypeNames); },
        [&] { return nameOf(interpolationTypeNames, static_cast<int>(defaultValue)); });
    const UString text = readString(name, required, UString(""));
    if (text.isEmpty()) {
        if (required) {
            throw HALIX_JSON_FORMAT_ERROR("Cannot read required field \"" + memberPath(name) + "\"!", fileName);
        }
        return defaultValue;
    }
    const int found = findName(interpolationTypeNames, text);
    if (found == 0) {
        JsonMistakes::refuse(HALIX_JSON_FORMAT_ERROR(unknownValueMessage(interpolationTypeNames, text, memberPath(name)), fileName));
        return defaultValue;
    }
    return static_cast<InterpolationType>(found);
}

// [Alignment]

Align JsonPath::readAlign(const UString& name, bool required, const Align& defaultValue) const
{
    // The kind reads "alignment {horizontal: Left | Center | Right, vertical: Top | Center |
    // Bottom}".
    const JsonReadRecorder::Scope noted(
        *this, name, required,
        [] {
            return "alignment {horizontal: " + namesKind(horizontalNames).substr(6) +
                   ", vertical: " + namesKind(verticalNames).substr(6) + "}";
        },
        [&] {
            return "{\"horizontal\": " + nameOf(horizontalNames, static_cast<int>(defaultValue.horizontal)) +
                   ", \"vertical\": " + nameOf(verticalNames, static_cast<int>(defaultValue.vertical)) + "}";
        });
    // Any value other than an object ends here: required throws; optional gives the default,
    // refusing any present non-null member first.
    if (!isObject(name)) {
        if (required) {
            throw HALIX_JSON_FORMAT_ERROR("Cannot read required field \"" + memberPath(name) + "\"!", fileName);
        }
        const JSONValue* member = readValue(name, false);
        if (member != nullptr && !member->IsNull()) {
            // An empty name means the current value itself, so its own path is reported.
            JsonPathWarnings::refuseOtherKind(fileName, name.isEmpty() ? currentPath : memberPath(name), *member,
                                              "an object {\"horizontal\", \"vertical\"}");
        }
        return defaultValue;
    }
    // Both components are read relative to the object found under name.
    const JsonPath child = getAttribute(name, required);
    // Starting from the default means a missing or unknown component keeps the default's; with
    // default Left/Top, {"vertical": "Bottom"} gives Left/Bottom.
    Align align = defaultValue;

    // Horizontal is decided, and may fail, before vertical is read.
    const UString horizontal = child.readString("horizontal", false, UString(""));
    // An absent or empty "horizontal" silently keeps the default's component.
    if (!horizontal.isEmpty()) {
        const int found = findName(horizontalNames, horizontal);
        if (found == 0) {
            JsonMistakes::refuse(HALIX_JSON_FORMAT_ERROR(
                unknownValueMessage(horizontalNames, horizontal, child.currentPath + ".horizontal"), fileName));
        } else {
            // Only a recognised name replaces the default's horizontal component.
            align.horizontal = static_cast<AlignHorizontal>(found);
        }
    }
    // Read after the horizontal check, so a refusal there, if it throws, stops vertical from being
    // read.
    const UString vertical = child.readString("vertical", false, UString(""));
    if (!vertical.isEmpty()) {
        const int found = findName(verticalNames, vertical);
        if (found == 0) {
            JsonMistakes::refuse(HALIX_JSON_FORMAT_ERROR(
                unknownValueMessage(verticalNames, vertical, child.currentPath + ".vertical"), fileName));
        } else {
            align.vertical = static_cast<AlignVertical>(found);
        }
    }
    return align;
}

// [Texts]

UString JsonPath::readStringOrArrayOfStrings(const UString& name, bool required, const UString& defaultValue) const
{
    // The recorder notes this field as a string or an array of strings that are joined.
    const JsonReadRecorder::Scope noted(*this, name, required, "string, or array of strings joined",
                                        [&] { return JsonReadText::string(defaultValue); });
    // A non-array value, absent included, is left entirely to readString, with its required and
    // default handling.
    if (!isArray(name)) {
        return readString(name, required, defaultValue);
    }
    // Items that are not strings are left out, each with a WARNING; [] gives "" even when required.
    UString text;
    const JSONArray& items = readArray(name, required);
    // Items are joined with no separator, so ["ab", "cd"] gives "abcd".
    for (std::size_t i = 0; i < items.size(); ++i) {
        const JSONValue* item = items[i];
        if (item != nullptr && item->IsString()) {
            text.append(toUString(item->AsString()));
        } else if (item != nullptr) {
            // The reported path is the field's path plus the index, e.g. "title[2]".
            UString itemPath = memberPath(name) + "[";
            itemPath.append2(i);
            JsonPathWarnings::warnWrongKind(fileName, itemPath + "]", *item, "a string", "\"\" (left out)");
        }
    }
    // The default is never used once an array was found, even an empty one.
    return text;
}

// [Aspect ratios] Unlike the enumeration readers, "" is never rejected: it gives the default.

AspectRatio JsonPath::readAspectRatio(const UString& name, bool required, const AspectRatio& defaultValue) const
{
    // The default text is built from the default's name member.
    const JsonReadRecorder::Scope noted(*this, name, required, "aspect ratio \"w:h\"",
                                        [&] { return JsonReadText::string(defaultValue.name); });
    const UString text = readString(name, required, UString(""));
    // An empty or absent text yields the default even when required; any failure on absence comes
    // from readString itself.
    if (text.isEmpty()) {
        return defaultValue;
    }
    // Parsing is left to the AspectRatio constructor; only an IllegalFormatException is turned
    // into a format error naming the field and the file.
    try {
        return AspectRatio(text);
    } catch (const IllegalFormatException&) {
        throw HALIX_JSON_FORMAT_ERROR("Invalid aspect ratio \"" + text + "\" in field \"" + memberPath(name) +
                                          "\"! It is \"w:h\", as \"16:9\".",
                                      fileName);
    }
}

// Same steps as readAspectRatio, with its own kind text and example "1:1".
PixelAspectRatio JsonPath::readPixelAspectRatio(const UString& name, bool required,
                                                const PixelAspectRatio& defaultValue) const
{
    const JsonReadRecorder::Scope noted(*this, name, required, "pixel aspect ratio \"w:h\"",
                                        [&] { return JsonReadText::string(defaultValue.name); });
    const UString text = readString(name, required, UString(""));
    if (text.isEmpty()) {
        return defaultValue;
    }
    try {
        return PixelAspectRatio(text);
    } catch (const IllegalFormatException&) {
        throw HALIX_JSON_FORMAT_ERROR("Invalid pixel aspect ratio \"" + text + "\" in field \"" + memberPath(name) +
                                          "\"! It is \"w:h\", as \"1:1\".",
                                      fileName);
    }
}

} // namespace Halix
