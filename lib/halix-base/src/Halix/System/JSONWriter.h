#pragma once

// Internal to libhalix-base: the JSON writer behind JSONValue::Stringify and its helpers. The
// written text is printable ASCII and line feeds only, so it is built as bytes (one byte per
// character, numbers formatted in place) in a list of chunks that are filled in turn, never moved
// or copied, and widened once, into a wide string of exactly its size, when it is taken.

#include <Halix/System/JSONValue.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class JSONWriter {
public:
    JSONWriter() = default;
    JSONWriter(const JSONWriter&) = delete;
    JSONWriter& operator=(const JSONWriter&) = delete;

    // The text of a value at an indentation level; 0 is the compact form, 1 the top of the pretty
    // form.
    void writeValue(const JSONValue& value, std::size_t level);
    // The quoted, escaped form of a string.
    void writeString(const std::wstring& text);
    // Nothing for level 0 and 1, otherwise 2 * (level - 1) spaces.
    void writeIndent(std::size_t level);

    // The longest text of formatNumber.
    static constexpr std::size_t maxNumberLength = 32;
    // The shortest text that reads back to the same double; null for NaN and, for an infinity,
    // a number just beyond the largest double (JSON has neither). Returns the end of the text at `out`.
    static char* formatNumber(double value, char* out);

    // The UTF-8 bytes of a code point (at most U+10FFFF).
    static void appendUtf8(std::uint32_t code, std::string& out);

    // Everything written so far.
    std::wstring text() const;

private:
    void writeNumber(double value);
    void writeAscii(const char* text, std::size_t length);
    template <std::size_t N>
    void writeAscii(const char (&text)[N])
    {
        writeAscii(text, N - 1);
    }
    // Room for at least `count` more contiguous bytes at the write position.
    void reserve(std::size_t count)
    {
        if (static_cast<std::size_t>(limit - cursor) < count) {
            grow(count);
        }
    }
    void grow(std::size_t count);

    // Below the size at which the heap maps memory of its own, so chunks are quick to get back.
    static constexpr std::size_t chunkSize = 64 * 1024;

    struct Chunk {
        std::unique_ptr<char[]> bytes;
        std::size_t used;  // the bytes written, once the chunk is no longer the last one
    };
    std::vector<Chunk> chunks;
    char* cursor = nullptr;  // in the last chunk
    char* limit = nullptr;
};
