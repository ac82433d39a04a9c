#pragma once

// Internal to libhalix-base: the default values of the JsonPath readers as the effect reference
// prints them, in the JSON form a demo file would give them.

#include <Halix/Image/RgbaColorf.h>
#include <Halix/Math/Range.h>
#include <Halix/Math/Rect.h>
#include <Halix/Math/Vector2.h>
#include <Halix/Math/Vector3.h>
#include <Halix/System/UString.h>

#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

namespace Halix {
namespace JsonReadText {

template <typename Number>
std::string number(Number value)
{
    std::ostringstream text;
    text << +value;
    return text.str();
}

template <typename Number>
std::string numbers(std::initializer_list<Number> values)
{
    std::string text = "[";
    for (const Number& value : values) {
        text += (text.size() > 1 ? ", " : "") + number(value);
    }
    return text + "]";
}

inline std::string numbers(const std::vector<float>& values)
{
    std::string text = "[";
    for (float value : values) {
        text += (text.size() > 1 ? ", " : "") + number(value);
    }
    return text + "]";
}

inline std::string boolean(bool value)
{
    return value ? "true" : "false";
}

// Quotation marks, reverse solidi and control characters escaped as JSON escapes them ("\n" for a line
// feed), so that a default text of several lines stays on one line of the reference.
inline std::string string(const UString& value)
{
    static const char hex[] = "0123456789abcdef";
    std::string text = "\"";
    for (const char c : std::string(value.c_str())) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            text += '\\';
            text += c;
        } else if (c == '\n') {
            text += "\\n";
        } else if (c == '\t') {
            text += "\\t";
        } else if (byte < 0x20) {
            text += "\\u00";
            text += hex[byte >> 4];
            text += hex[byte & 0x0f];
        } else {
            text += c;
        }
    }
    return text + "\"";
}

inline std::string value(float v)
{
    return number(v);
}
inline std::string value(int v)
{
    return number(v);
}
inline std::string value(const RgbaColorf& c)
{
    return numbers({c.r, c.g, c.b, c.a});
}
template <typename T>
std::string value(const Vector2<T>& v)
{
    return numbers({v.x, v.y});
}
template <typename T>
std::string value(const Vector3<T>& v)
{
    return numbers({v.x, v.y, v.z});
}
template <typename T>
std::string value(const Range<T>& r)
{
    return numbers({r.first, r.second});
}
template <typename T>
std::string rect(const Rect<T>& r)
{
    return "{\"x\": " + number(r.x) + ", \"y\": " + number(r.y) + ", \"width\": " + number(r.width) +
           ", \"height\": " + number(r.height) + "}";
}

// A track that holds one value reads as that value; more keys are counted.
template <typename Track>
std::string track(const Track& track)
{
    if (track.data.empty()) {
        return "no keys";
    }
    if (track.data.size() == 1 && track.data.front().seconds == 0.0f) {
        return value(track.data.front().value);
    }
    return number(track.data.size()) + " keys";
}

} // namespace JsonReadText
} // namespace Halix
