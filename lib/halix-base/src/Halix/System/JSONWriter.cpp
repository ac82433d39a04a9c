// JSONWriter: the compact and pretty text of a tree.

#include "JSONWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

void JSONWriter::grow(std::size_t count)
{
    const std::size_t used = cursor != nullptr ? static_cast<std::size_t>(cursor - buffer.data()) : 0;
    buffer.resize(std::max({buffer.size() * 2, used + count, std::size_t{4096}}));
    cursor = buffer.data() + used;
    limit = buffer.data() + buffer.size();
}

std::wstring JSONWriter::text() const
{
    // Each byte becomes one wide character; the string is allocated once at its final size.
    const char* const begin = buffer.data();
    return std::wstring(begin, static_cast<const char*>(cursor != nullptr ? cursor : begin));
}

void JSONWriter::writeAscii(const char* text, std::size_t length)
{
    reserve(length);
    std::memcpy(cursor, text, length);
    cursor += length;
}

void JSONWriter::writeIndent(std::size_t level)
{
    if (level > 1) {
        const std::size_t count = 2 * (level - 1);
        reserve(count);
        std::memset(cursor, ' ', count);
        cursor += count;
    }
}

// Level 0 is compact, which still breaks the line between object members; from level 1 on,
// containers open and close on their own lines. Array elements are separated by a comma alone
// in both forms.
void JSONWriter::writeValue(const JSONValue& value, std::size_t level)
{
    const std::size_t childLevel = level == 0 ? 0 : level + 1;
    if (value.IsNull()) {
        writeAscii("null");
    } else if (value.IsBool()) {
        if (value.AsBool()) {
            writeAscii("true");
        } else {
            writeAscii("false");
        }
    } else if (value.IsNumber()) {
        writeNumber(value.AsNumber());
    } else if (value.IsString()) {
        writeString(value.AsString());
    } else if (value.IsArray()) {
        if (level == 0) {
            writeAscii("[");
        } else {
            writeAscii("[\n");
        }
        writeIndent(childLevel);
        bool first = true;
        for (const JSONValue* item : value.AsArray()) {
            if (!first) {
                writeAscii(",");
            }
            first = false;
            if (item == nullptr) {
                writeAscii("null");
            } else {
                writeValue(*item, childLevel);
            }
        }
        if (level != 0) {
            writeAscii("\n");
            writeIndent(level);
        }
        writeAscii("]");
    } else {
        if (level == 0) {
            writeAscii("{");
        } else {
            writeAscii("{\n");
        }
        writeIndent(childLevel);
        bool first = true;
        for (const auto& member : value.AsObject()) {
            if (!first) {
                writeAscii(",\n");
                writeIndent(childLevel);
            }
            first = false;
            writeString(member.first);
            writeAscii(": ");
            if (member.second == nullptr) {
                writeAscii("null");
            } else {
                writeValue(*member.second, childLevel);
            }
        }
        if (level != 0) {
            writeAscii("\n");
            writeIndent(level);
        }
        writeAscii("}");
    }
}

// As a wide stream with precision 15 and no flags writes it in the "C" locale (%.15g): 15
// significant digits, scientific notation outside exponents -4..14, no trailing zeros. The reader
// knows no infinity, so an infinite number is written as the largest finite value at this
// precision, which reads back as infinity with its sign; not-a-number is written as null.
void JSONWriter::writeNumber(double value)
{
    if (std::isnan(value)) {
        writeAscii("null");
        return;
    }
    if (std::isinf(value)) {
        if (value < 0) {
            writeAscii("-1.79769313486232e+308");
        } else {
            writeAscii("1.79769313486232e+308");
        }
        return;
    }
    reserve(32);  // "-1.79769313486232e+308" is the longest form
    cursor = std::to_chars(cursor, limit, value, std::chars_format::general, 15).ptr;
}

// Only printable ASCII is written as itself; everything else is escaped, so written text is
// plain ASCII whatever the strings hold (\u carries the lowest 16 bits of the character).
void JSONWriter::writeString(const std::wstring& text)
{
    static const char hexDigits[] = "0123456789ABCDEF";
    reserve(6 * text.size() + 2);  // every character escaped, and the quotation marks
    char* out = cursor;
    *out++ = '"';
    for (const wchar_t c : text) {
        const auto u = static_cast<std::uint32_t>(c);
        if (u >= 0x20 && u <= 0x7E && u != '"' && u != '\\') {
            *out++ = static_cast<char>(u);
            continue;
        }
        *out++ = '\\';
        switch (u) {
        case '"':
            *out++ = '"';
            break;
        case '\\':
            *out++ = '\\';
            break;
        case 0x08:
            *out++ = 'b';
            break;
        case 0x0C:
            *out++ = 'f';
            break;
        case 0x0A:
            *out++ = 'n';
            break;
        case 0x0D:
            *out++ = 'r';
            break;
        case 0x09:
            *out++ = 't';
            break;
        default:
            *out++ = 'u';
            *out++ = hexDigits[(u >> 12) & 0xF];
            *out++ = hexDigits[(u >> 8) & 0xF];
            *out++ = hexDigits[(u >> 4) & 0xF];
            *out++ = hexDigits[u & 0xF];
            break;
        }
    }
    *out++ = '"';
    cursor = out;
}
