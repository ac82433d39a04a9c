#pragma once

#include <Halix/System/Exceptions.h>

#include <utf8.h>

#include <climits>
#include <cstring>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>

namespace Halix {

// UTF-8 text counted in code points.
//
// The only state is the byte string. Construction, set, append and concatenation store bytes
// unchanged: a UString may hold invalid UTF-8 and zero bytes. Only the operations that decode
// (getLength, charAt, substring, beginsWith, toUtf8Wstring) look at validity, and they let
// utf8-cpp's exceptions (std::exception, not ExceptionInterface) through to the caller.
// Positions are code points from 0 and cost time linear in the position: nothing is cached.
//
// Header-only and not exported: every library compiles its own copy.
class UString {
public:
    UString() = default;
    // Copies the bytes before the first zero byte. text must not be null.
    UString(const char* text) : bytes(text) {}
    // Builds the text from UTF-16 code units, one per element; only the low 16 bits of an
    // element are read. Throws utf8::invalid_utf16 for a lone or unpaired surrogate.
    UString(const std::wstring& text) { utf8::utf16to8(text.begin(), text.end(), std::back_inserter(bytes)); }

    // Replaces the content with the bytes before the first zero byte of text.
    void set(const char* text) { bytes = text; }

    // The bytes and a terminating zero; valid until the text is next changed or destroyed.
    const char* c_str() const { return bytes.c_str(); }
    bool isEmpty() const { return bytes.empty(); }

    // Number of code points before the first zero byte.
    size_t getLength() const
    {
        const char* begin = bytes.c_str();
        return static_cast<size_t>(utf8::distance(begin, begin + std::strlen(begin)));
    }

    // The code point at index. Running off the end (or into a cut-off sequence) is an assertion;
    // invalid bytes on the way throw utf8-cpp's exceptions.
    unsigned int charAt(int index) const
    {
        HALIX_ASSERT_MSG("halix-base", index >= 0, "index must be zero or more.");
        auto it = bytes.begin();
        try {
            for (int i = 0; i < index; ++i)
                utf8::next(it, bytes.end());
            return utf8::next(it, bytes.end());
        } catch (const utf8::not_enough_room&) {
        }
        // "larged" is the established wording of this message; callers and logs match on it.
        HALIX_ASSERT_MSG("halix-base", false, "index must not be larged than UString size.");
        return 0;
    }

    // The code points from startIndex to the end. A start beyond the end gives an empty text,
    // and a sequence cut off by the end of the text is dropped.
    UString substring(int startIndex) const
    {
        HALIX_ASSERT("halix-base", startIndex >= 0 && "startIndex must be zero or more.");
        return copyCodePoints(startIndex, ToEnd);
    }

    // At most count code points from startIndex; a count of zero or less gives an empty text
    // (the skipped part is still decoded).
    UString substring(int startIndex, int count) const
    {
        HALIX_ASSERT("halix-base", startIndex >= 0 && "startIndex must be zero or more.");
        return copyCodePoints(startIndex, count < 0 ? 0 : count);
    }

    bool beginsWith(const UString& prefix) const
    {
        const size_t length = prefix.getLength();
        return substring(0, length > INT_MAX ? INT_MAX : static_cast<int>(length)) == prefix;
    }

    // All stored bytes (zero bytes included) as UTF-16 code units, one per element; code points
    // above U+FFFF become surrogate pairs.
    std::wstring toUtf8Wstring() const
    {
        std::wstring units;
        utf8::utf8to16(bytes.begin(), bytes.end(), std::back_inserter(units));
        return units;
    }

    // Appends the bytes before the first zero byte of text, which may point into this text.
    void append(const char* text) { append(std::string(text)); }
    // Appends all bytes, zero bytes included.
    void append(const std::string& text)
    {
        bytes.reserve(bytes.size() + text.size());
        bytes.append(text);
    }
    // Appends all bytes of text, which may be this text itself.
    void append(const UString& text)
    {
        bytes.reserve(bytes.size() + text.bytes.size());
        bytes.append(text.bytes);
    }

    // Appends value as a fresh output string stream writes it (classic locale, precision 6).
    template <typename T>
    void append2(const T& value)
    {
        std::ostringstream stream;
        stream << value;
        append(stream.str());
    }

    // Reads one T from the start of the text with stream extraction: leading white space is
    // skipped and anything after the value ignored. Throws IllegalFormatException when nothing
    // converts or the value is out of range; the message names the letter T, the actual type
    // shows only in the origin.
    template <typename T>
    T toValue() const
    {
        std::istringstream stream(bytes);
        T value{};
        stream >> value;
        if (stream.fail())
            throw IllegalFormatException("halix-base", "Cannot convert string to requested type T",
                                         __PRETTY_FUNCTION__, __FILE__, __LINE__, c_str());
        return value;
    }

    // Byte-wise, as unsigned values: code-point order for valid UTF-8; no case folding.
    friend bool operator==(const UString& a, const UString& b) { return a.bytes == b.bytes; }
    friend bool operator<(const UString& a, const UString& b) { return a.bytes < b.bytes; }

    friend UString operator+(const UString& a, const UString& b)
    {
        return concat(a.bytes.data(), a.bytes.size(), b.bytes.data(), b.bytes.size());
    }
    friend UString operator+(const UString& a, const char* b)
    {
        return concat(a.bytes.data(), a.bytes.size(), b, std::strlen(b));
    }
    friend UString operator+(const char* a, const UString& b)
    {
        return concat(a, std::strlen(a), b.bytes.data(), b.bytes.size());
    }

private:
    static constexpr long ToEnd = -1;

    static UString concat(const char* a, size_t aSize, const char* b, size_t bSize)
    {
        UString result;
        result.bytes.reserve(aSize + bSize);
        result.bytes.append(a, aSize);
        result.bytes.append(b, bSize);
        return result;
    }

    // Skips startIndex code points, then copies up to maxCount of them (all with ToEnd).
    // Reaching the end of the bytes, even inside a sequence, ends the copy quietly; other
    // decoding failures propagate.
    UString copyCodePoints(int startIndex, long maxCount) const
    {
        UString result;
        auto it = bytes.begin();
        try {
            for (int i = 0; i < startIndex; ++i)
                utf8::next(it, bytes.end());
            for (long copied = 0; maxCount == ToEnd || copied < maxCount; ++copied)
                utf8::append(utf8::next(it, bytes.end()), std::back_inserter(result.bytes));
        } catch (const utf8::not_enough_room&) {
        }
        return result;
    }

    std::string bytes;
};

// Writes the bytes before the first zero byte, as inserting c_str() does.
inline std::ostream& operator<<(std::ostream& stream, const UString& text)
{
    return stream << text.c_str();
}

} // namespace Halix
