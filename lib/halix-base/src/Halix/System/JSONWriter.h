#pragma once

// Internal to libhalix-base: the JSON writer behind JSONValue::Stringify and its helpers. The
// written text is printable ASCII and line feeds only, so it is built as bytes in one growing
// buffer (one byte per character, numbers formatted in place) and widened once, into a wide
// string of exactly its size, when it is taken.

#include <Halix/System/JSONValue.h>

#include <cstddef>
#include <string>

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
    // Room for at least `count` more bytes at the write position.
    void reserve(std::size_t count)
    {
        if (static_cast<std::size_t>(limit - cursor) < count) {
            grow(count);
        }
    }
    void grow(std::size_t count);

    std::string buffer;  // its whole size is usable; [data, cursor) is written
    char* cursor = nullptr;
    char* limit = nullptr;
};
