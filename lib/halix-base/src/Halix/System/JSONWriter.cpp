// JSONWriter: the compact and pretty text of a tree.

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

namespace {

constexpr std::uint64_t powersOfTen[] = {1ull,
                                         10ull,
                                         100ull,
                                         1000ull,
                                         10000ull,
                                         100000ull,
                                         1000000ull,
                                         10000000ull,
                                         100000000ull,
                                         1000000000ull,
                                         10000000000ull,
                                         100000000000ull,
                                         1000000000000ull,
                                         10000000000000ull,
                                         100000000000000ull,
                                         1000000000000000ull,
                                         10000000000000000ull,
                                         100000000000000000ull,
                                         1000000000000000000ull};

constexpr char digitPairs[] = "00010203040506070809"
                               "10111213141516171819"
                               "20212223242526272829"
                               "30313233343536373839"
                               "40414243444546474849"
                               "50515253545556575859"
                               "60616263646566676869"
                               "70717273747576777879"
                               "80818283848586878889"
                               "90919293949596979899";

// The 8 decimal digits of a value below 10^8, leading zeros included, two at a time.
void writeEightDigits(char* out, std::uint32_t value)
{
    const std::uint32_t high = value / 10000;
    const std::uint32_t low = value % 10000;
    std::memcpy(out, digitPairs + 2 * (high / 100), 2);
    std::memcpy(out + 2, digitPairs + 2 * (high % 100), 2);
    std::memcpy(out + 4, digitPairs + 2 * (low / 100), 2);
    std::memcpy(out + 6, digitPairs + 2 * (low % 100), 2);
}

// %.15g of a finite, non-zero value whose rounded decimal exponent lies in -4..14, the fixed
// notation that nearly every number of a demo file takes; false for every other value. The 15
// digits are the exact value rounded half to even, computed in 128-bit integers: the value is
// mantissa / 2^shift, so its digits at exponent X are mantissa * 10^(14 - X) / 2^shift.
bool writeFixedNotation(double value, char*& cursor)
{
    const double magnitude = std::fabs(value);
    if (!(magnitude >= 5e-5 && magnitude < 1e15)) {
        return false;
    }
    // A normal double in this range: magnitude = mantissa * 2^(binaryExponent - 53), with the
    // implicit leading bit set in the 53-bit mantissa.
    std::uint64_t bits = 0;
    std::memcpy(&bits, &magnitude, sizeof bits);
    const auto mantissa = (bits & ((1ull << 52) - 1)) | (1ull << 52);
    const int binaryExponent = static_cast<int>(bits >> 52) - 1022;
    const int shift = 53 - binaryExponent;  // 3..68 in this range
    // floor(log10(2^(binaryExponent - 1))): the decimal exponent or one below it.
    int exponent = ((binaryExponent - 1) * 78913) >> 18;
    std::uint64_t digits = 0;
    for (int attempt = 0;; ++attempt) {
        if (exponent < -4 || exponent > 14 || attempt == 3) {
            return false;
        }
        const unsigned __int128 scaled = static_cast<unsigned __int128>(mantissa) * powersOfTen[14 - exponent];
        digits = static_cast<std::uint64_t>(scaled >> shift);
        const unsigned __int128 rest = scaled - (static_cast<unsigned __int128>(digits) << shift);
        const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
        if (rest > half || (rest == half && (digits & 1) != 0)) {
            ++digits;
        }
        if (digits < powersOfTen[14]) {
            --exponent;
        } else if (digits >= powersOfTen[15]) {
            ++exponent;  // the exponent was one too low, or rounding carried into a new digit
        } else {
            break;
        }
    }
    // Digits 1..15 of the 16 written; the first of those is the 0 in front of the 7 high digits.
    char padded[16];
    writeEightDigits(padded, static_cast<std::uint32_t>(digits / powersOfTen[8]));
    writeEightDigits(padded + 8, static_cast<std::uint32_t>(digits % powersOfTen[8]));
    const char* text = padded + 1;
    int length = 15;
    while (text[length - 1] == '0') {
        --length;  // the first digit is never 0
    }
    char* out = cursor;
    if (value < 0) {
        *out++ = '-';
    }
    if (exponent >= 0) {
        const int whole = exponent + 1;
        std::memcpy(out, text, static_cast<std::size_t>(whole));
        out += whole;
        if (length > whole) {
            *out++ = '.';
            std::memcpy(out, text + whole, static_cast<std::size_t>(length - whole));
            out += length - whole;
        }
    } else {
        *out++ = '0';
        *out++ = '.';
        for (int i = -1; i > exponent; --i) {
            *out++ = '0';
        }
        std::memcpy(out, text, static_cast<std::size_t>(length));
        out += length;
    }
    cursor = out;
    return true;
}

}  // namespace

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
    reserve(32);  // "-1.79769313486232e+308" and "-0.000123456789012345" are the longest forms
    if (!writeFixedNotation(value, cursor)) {
        cursor = std::to_chars(cursor, limit, value, std::chars_format::general, 15).ptr;
    }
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
