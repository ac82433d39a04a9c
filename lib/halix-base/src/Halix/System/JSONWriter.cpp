// JSONWriter: the compact and pretty text of a tree, and JSONValue::Stringify with its helpers
// on top of it (the last section).

#include "JSONWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <sys/mman.h>

namespace {

// A text of many megabytes is four bytes per character and all fresh memory: touching it page by
// page cost more than writing it (a 32 MB document's text spent most of its time in page faults).
// Large pages for its interior, where the system grants them on request; a hint only.
void adviseLargePages(void* start, std::size_t bytes)
{
    constexpr std::size_t largePage = 2 * 1024 * 1024;
    if (bytes < 4 * largePage) {
        return;
    }
    const auto begin = (reinterpret_cast<std::uintptr_t>(start) + largePage - 1) & ~(largePage - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(start) + bytes) & ~(largePage - 1);
    if (end > begin) {
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    }
}

// Bytes to wide characters. Blocks of a fixed length between pointers that cannot overlap are
// what the compiler turns into vector code at the project's optimisation level (a plain loop over
// `count` stays one character at a time).
void widen(const char* __restrict in, std::size_t count, wchar_t* __restrict out)
{
    constexpr std::size_t block = 32;
    std::size_t i = 0;
    for (; i + block <= count; i += block) {
        for (std::size_t j = 0; j < block; ++j) {
            out[i + j] = static_cast<wchar_t>(static_cast<unsigned char>(in[i + j]));
        }
    }
    for (; i < count; ++i) {
        out[i] = static_cast<wchar_t>(static_cast<unsigned char>(in[i]));
    }
}

} // namespace

void JSONWriter::grow(std::size_t count)
{
    if (cursor != nullptr) {
        chunks.back().used = static_cast<std::size_t>(cursor - chunks.back().bytes.get());
    }
    const std::size_t size = std::max(count, chunkSize);
    chunks.push_back(Chunk{std::unique_ptr<char[]>(new char[size]), 0});
    cursor = chunks.back().bytes.get();
    limit = cursor + size;
}

std::wstring JSONWriter::text() const
{
    std::size_t total = 0;
    for (const Chunk& chunk : chunks) {
        total += &chunk == &chunks.back() ? static_cast<std::size_t>(cursor - chunk.bytes.get()) : chunk.used;
    }
    // Allocated once at its final size; each chunk is widened right after its part of the string
    // has been made, while that part is still in the cache.
    std::wstring wide;
    wide.reserve(total);
    adviseLargePages(wide.data(), total * sizeof(wchar_t));
    for (const Chunk& chunk : chunks) {
        const std::size_t used =
            &chunk == &chunks.back() ? static_cast<std::size_t>(cursor - chunk.bytes.get()) : chunk.used;
        const std::size_t at = wide.size();
        wide.resize(at + used);
        widen(chunk.bytes.get(), used, &wide[at]);
    }
    return wide;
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

char* JSONWriter::formatNumber(double value, char* out)
{
    if (std::isnan(value)) {
        std::memcpy(out, "null", 4);
        return out + 4;
    }
    if (std::isinf(value)) {
        // The largest double of its sign: it reads back as a number (a file that names a number
        // beyond the range is refused when loaded), and a float holds it as the infinity again.
        const char* text = value < 0 ? "-1.7976931348623157e+308" : "1.7976931348623157e+308";
        const std::size_t length = std::strlen(text);
        std::memcpy(out, text, length);
        return out + length;
    }
    return std::to_chars(out, out + maxNumberLength, value).ptr;
}

void JSONWriter::appendUtf8(std::uint32_t code, std::string& out)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | ((code >> 18) & 0x07));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

void JSONWriter::writeNumber(double value)
{
    reserve(maxNumberLength); // "-1.7976931348623157e+308" and "-2.2250738585072014e-308" are the longest forms
    cursor = formatNumber(value, cursor);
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

// [SECTION] JSONValue::Stringify

std::wstring JSONValue::Stringify(bool pretty) const
{
    return StringifyImpl(pretty ? 1 : 0);
}

std::wstring JSONValue::StringifyImpl(std::size_t level) const
{
    JSONWriter writer;
    writer.writeValue(*this, level);
    return writer.text();
}

std::wstring JSONValue::StringifyString(const std::wstring& text)
{
    JSONWriter writer;
    writer.writeString(text);
    return writer.text();
}

std::wstring JSONValue::Indent(std::size_t level)
{
    return std::wstring(level == 0 ? 0 : 2 * (level - 1), L' ');
}
