#pragma once

#include "Halix/System/Exceptions.h"
#include "Halix/System/UString.h"

#include <cstring>
#include <string>

namespace Halix {

// The width of one pixel divided by its height, with its name ("1:1"). A value of 0 means that
// no ratio was given. Header code, like AspectRatio.
class PixelAspectRatio {
public:
    float value;
    UString name;

    PixelAspectRatio() : value(0.0f) {}

    PixelAspectRatio(float value, const UString& name) : value(value), name(name) {}

    // Parses "ratio1:ratio2" exactly as AspectRatio(const UString&) does; only the messages
    // differ.
    explicit PixelAspectRatio(const UString& text) : value(0.0f), name(text) {
        const char* bytes = text.c_str();
        const char* colon = std::strchr(bytes, ':');
        if (text.isEmpty() || colon == nullptr || colon == bytes) {
            throw IllegalFormatException("halix-base",
                                         "Cannot parse textual pixel aspect ratio, should be \"ratio1:ratio2\"",
                                         __PRETTY_FUNCTION__, __FILE__, __LINE__, text.c_str());
        }
        UString firstText;
        firstText.append(std::string(bytes, colon));
        const float first = firstText.toValue<float>();
        if (first <= 0.0f) {
            throw IllegalFormatException("halix-base",
                                         "Cannot parse textual pixel aspect ratio, ratio1 should be larger than zero",
                                         __PRETTY_FUNCTION__, __FILE__, __LINE__, text.c_str());
        }
        if (colon[1] == '\0') {
            throw IllegalFormatException("halix-base",
                                         "Cannot parse textual pixel aspect ratio, should be \"ratio1:ratio2\"",
                                         __PRETTY_FUNCTION__, __FILE__, __LINE__, text.c_str());
        }
        const float second = UString(colon + 1).toValue<float>();
        if (second <= 0.0f) {
            throw IllegalFormatException("halix-base",
                                         "Cannot parse textual pixel aspect ratio, ratio2 should be larger than zero",
                                         __PRETTY_FUNCTION__, __FILE__, __LINE__, text.c_str());
        }
        value = first / second;
    }
};

} // namespace Halix
