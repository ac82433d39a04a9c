#pragma once

#include "Halix/Image/RatioText.h"
#include "Halix/System/UString.h"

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
    explicit PixelAspectRatio(const UString& text)
        : value(RatioText::parse(text, textMessages(), __PRETTY_FUNCTION__, __FILE__, __LINE__)), name(text) {}

private:
    static RatioText::Messages textMessages() {
        return RatioText::Messages{"Cannot parse textual pixel aspect ratio, should be \"ratio1:ratio2\"",
                                   "Cannot parse textual pixel aspect ratio, ratio1 should be larger than zero",
                                   "Cannot parse textual pixel aspect ratio, ratio2 should be larger than zero"};
    }
};

} // namespace Halix
