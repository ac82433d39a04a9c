#pragma once

// Internal to libhalix-3d: lenient UTF-8 decoding for the fonts, which draw whatever text they are
// given.

#include <cstddef>
#include <cstdint>

namespace Halix::fontText {

// One code point from UTF-8 at `at` (advanced past it); an invalid or truncated sequence gives
// U+FFFD and skips one byte.
inline uint32_t nextCodepoint(const char* s, size_t size, size_t& at)
{
    const uint8_t c = uint8_t(s[at]);
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0 || at + size_t(extra) >= size) {
        ++at;
        return extra == 0 ? c : 0xFFFD;
    }
    uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        const uint8_t n = uint8_t(s[at + size_t(k)]);
        if ((n & 0xC0) != 0x80) {
            ++at;
            return 0xFFFD;
        }
        cp = (cp << 6) | (n & 0x3F);
    }
    at += size_t(extra) + 1;
    return cp;
}

} // namespace Halix::fontText
