#pragma once

// Shared by AspectRatio and PixelAspectRatio: reads the number of a "ratio1:ratio2" text.

#include "Halix/System/Exceptions.h"
#include "Halix/System/UString.h"

#include <cstring>
#include <string>

namespace Halix {
namespace RatioText {

// The failure texts of one ratio type.
struct Messages {
    const char* format;
    const char* ratio1;
    const char* ratio2;
};

// ratio1 / ratio2 of `text`, split at its first ':'. Each side is read as UString::toValue<float>
// reads it (leading blanks skipped, anything after the number ignored, so "16x:9" is 16/9 and
// "4:3:2" is 4/3); a side without a number lets toValue's IllegalFormatException through. The
// checks run in this order: no ':' or nothing before it (format), ratio1 not above 0, nothing
// after the ':' (format), ratio2 not above 0. Failures are IllegalFormatException with the whole
// text as resources and the caller's function, file and line.
inline float parse(const UString& text, const Messages& messages, const char* function, const char* file, long line) {
    const char* bytes = text.c_str();
    const char* colon = std::strchr(bytes, ':');
    if (colon == nullptr || colon == bytes) {
        throw IllegalFormatException("halix-base", messages.format, function, file, line, bytes);
    }
    UString firstText;
    firstText.append(std::string(bytes, colon));
    const float first = firstText.toValue<float>();
    if (first <= 0.0f) {
        throw IllegalFormatException("halix-base", messages.ratio1, function, file, line, bytes);
    }
    if (colon[1] == '\0') {
        throw IllegalFormatException("halix-base", messages.format, function, file, line, bytes);
    }
    const float second = UString(colon + 1).toValue<float>();
    if (second <= 0.0f) {
        throw IllegalFormatException("halix-base", messages.ratio2, function, file, line, bytes);
    }
    return first / second;
}

} // namespace RatioText
} // namespace Halix
