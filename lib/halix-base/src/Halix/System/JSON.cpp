// JSON: entry points of the reader, the string and number scanners, and the compact writer.

#include <Halix/System/JSON.h>

#include <cstdint>
#include <cstring>
#include <memory>

namespace {

inline bool isWhitespace(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r';
}

inline bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// Decodes `length` bytes of UTF-8 into UTF-16 code units (pairs above U+FFFF) and a closing NUL.
// `out` has room for length + 1 units: no sequence yields more units than it has bytes. Rejects
// stray continuation bytes, overlong forms, encoded surrogates, values above U+10FFFF and a
// sequence cut off by the end. `bytes[length]` must be readable and NUL, which ends any
// truncated sequence as a non-continuation byte.
bool decodeUtf8(const unsigned char* bytes, std::size_t length, wchar_t* out)
{
    const unsigned char* p = bytes;
    const unsigned char* const end = bytes + length;
    while (p != end) {
        // Runs of ASCII, eight bytes at a time.
        while (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, sizeof(word));
            if ((word & 0x8080808080808080ull) != 0) {
                break;
            }
            for (int i = 0; i < 8; ++i) {
                *out++ = static_cast<wchar_t>(p[i]);
            }
            p += 8;
        }
        if (p == end) {
            break;
        }
        const unsigned char lead = *p;
        if (lead < 0x80) {
            *out++ = static_cast<wchar_t>(lead);
            ++p;
            continue;
        }
        std::uint32_t codePoint;
        if (lead < 0xC2) {
            return false;  // a continuation byte, or the lead of an overlong two-byte form
        }
        if (lead < 0xE0) {
            if (!isContinuation(p[1])) {
                return false;
            }
            codePoint = ((lead & 0x1Fu) << 6) | (p[1] & 0x3Fu);
            p += 2;
        } else if (lead < 0xF0) {
            const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;   // overlong below U+0800
            const unsigned char high = lead == 0xED ? 0x9F : 0xBF;  // surrogates U+D800..U+DFFF
            if (p[1] < low || p[1] > high || !isContinuation(p[2])) {
                return false;
            }
            codePoint = ((lead & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
            p += 3;
        } else if (lead < 0xF5) {
            const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;   // overlong below U+10000
            const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;  // above U+10FFFF
            if (p[1] < low || p[1] > high || !isContinuation(p[2]) || !isContinuation(p[3])) {
                return false;
            }
            codePoint = ((lead & 0x07u) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu);
            p += 4;
        } else {
            return false;
        }
        if (codePoint < 0x10000) {
            *out++ = static_cast<wchar_t>(codePoint);
        } else {
            codePoint -= 0x10000;
            *out++ = static_cast<wchar_t>(0xD800 + (codePoint >> 10));
            *out++ = static_cast<wchar_t>(0xDC00 + (codePoint & 0x3FF));
        }
    }
    *out = L'\0';
    return true;
}

inline int hexValue(wchar_t c)
{
    if (c >= L'0' && c <= L'9') {
        return c - L'0';
    }
    if (c >= L'a' && c <= L'f') {
        return c - L'a' + 10;
    }
    if (c >= L'A' && c <= L'F') {
        return c - L'A' + 10;
    }
    return -1;
}

}  // namespace

JSONValue* JSON::Parse(const char* text)
{
    const std::size_t length = std::strlen(text);
    std::unique_ptr<wchar_t[]> wide(new wchar_t[length + 1]);
    if (!decodeUtf8(reinterpret_cast<const unsigned char*>(text), length, wide.get())) {
        return nullptr;
    }
    return Parse(wide.get());
}

JSONValue* JSON::Parse(const wchar_t* text)
{
    const wchar_t* cursor = text;
    if (!SkipWhitespace(&cursor)) {
        return nullptr;
    }
    JSONValue* value = JSONValue::Parse(&cursor);
    if (value == nullptr) {
        return nullptr;
    }
    if (SkipWhitespace(&cursor)) {
        delete value;
        return nullptr;
    }
    return value;
}

std::wstring JSON::Stringify(const JSONValue* value)
{
    return value != nullptr ? value->Stringify(false) : std::wstring();
}

bool JSON::SkipWhitespace(const wchar_t** cursor)
{
    const wchar_t* p = *cursor;
    while (isWhitespace(*p)) {
        ++p;
    }
    *cursor = p;
    return *p != L'\0';
}

bool JSON::ExtractString(const wchar_t** cursor, std::wstring& out)
{
    out.clear();
    const wchar_t* p = *cursor;
    for (;;) {
        // Plain characters are taken over in runs: one append per run, not per character.
        const wchar_t* run = p;
        for (;;) {
            const auto u = static_cast<std::uint32_t>(*p);
            if ((u < 0x20 && u != L'\t') || u == L'"' || u == L'\\') {
                break;
            }
            ++p;
        }
        out.append(run, static_cast<std::size_t>(p - run));
        const wchar_t c = *p;
        if (c == L'"') {
            *cursor = p + 1;
            return true;
        }
        if (c != L'\\') {
            return false;  // the end of the text, or a raw control character
        }
        ++p;
        switch (*p) {
        case L'"':
        case L'\\':
        case L'/':
            out += *p;
            break;
        case L'b':
            out += L'\b';
            break;
        case L'f':
            out += L'\f';
            break;
        case L'n':
            out += L'\n';
            break;
        case L'r':
            out += L'\r';
            break;
        case L't':
            out += L'\t';
            break;
        case L'u': {
            // One code unit per escape; surrogate escapes are kept as they are, unpaired.
            int value = 0;
            for (int i = 1; i <= 4; ++i) {
                const int digit = hexValue(p[i]);  // the end of the text is no digit
                if (digit < 0) {
                    return false;
                }
                value = value * 16 + digit;
            }
            out += static_cast<wchar_t>(value);
            p += 4;
            break;
        }
        default:
            return false;
        }
        ++p;
    }
}

double JSON::ParseInt(const wchar_t** cursor)
{
    const wchar_t* p = *cursor;
    double value = 0.0;
    while (*p >= L'0' && *p <= L'9') {
        value = value * 10.0 + static_cast<double>(*p - L'0');
        ++p;
    }
    *cursor = p;
    return value;
}

double JSON::ParseDecimal(const wchar_t** cursor)
{
    const wchar_t* p = *cursor;
    double sum = 0.0;
    double weight = 0.1;
    while (*p >= L'0' && *p <= L'9') {
        sum += static_cast<double>(*p - L'0') * weight;
        weight *= 0.1;
        ++p;
    }
    *cursor = p;
    return sum;
}
