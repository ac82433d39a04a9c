#pragma once

#include "Halix/Image/RatioText.h"
#include "Halix/Math/Vector2.h"
#include "Halix/System/UString.h"

#include <vector>

namespace Halix {

// The width of a displayed area divided by its height, with the name the demo file stores
// ("16:9"). A value of 0 means that no ratio was given.
//
// Header code: every library that uses it compiles its own copy, the list of known ratios
// included.
class AspectRatio {
public:
    float value;
    UString name;

    AspectRatio() : value(0.0f) {}

    AspectRatio(float value, const UString& name) : value(value), name(name) {}

    // The ratio of a resolution. Named after the first known ratio whose float is exactly the
    // same (1920x1080 -> "16:9"), else "<x>:<y>" unreduced; a height of 0 gives value 0 named
    // "invalid". A non-empty `name` replaces the chosen name, never the value.
    AspectRatio(const Vector2i& resolution, const UString& name) : value(0.0f) {
        if (resolution.y == 0) {
            this->name = UString("invalid");
        } else {
            value = static_cast<float>(resolution.x) / static_cast<float>(resolution.y);
            bool known = false;
            for (const AspectRatio& row : getAspectRatios()) {
                if (row.value == value) {
                    this->name = row.name;
                    known = true;
                    break;
                }
            }
            if (!known) {
                this->name = UString();
                this->name.append2(resolution.x);
                this->name.append(":");
                this->name.append2(resolution.y);
            }
        }
        if (!name.isEmpty()) {
            this->name = name;
        }
    }

    // Parses "ratio1:ratio2"; the name is the whole text as given (blanks kept). Each number is
    // read like UString::toValue<float> reads it, so "16x:9" is 16/9 and "4:3:2" is 4/3; a part
    // that holds no number lets toValue's own IllegalFormatException through.
    explicit AspectRatio(const UString& text)
        : value(RatioText::parse(text, textMessages(), __PRETTY_FUNCTION__, __FILE__, __LINE__)), name(text) {}

    // The known display ratios 4:3, 5:4, 16:9 and 16:10, in this order; the same list object on
    // every call. Each value is the float nearest to its fraction, so exact multiples such as
    // 1280x720 match by plain float equality.
    static const std::vector<AspectRatio>& getAspectRatios() {
        static std::vector<AspectRatio> knownAspectRatios;
        if (knownAspectRatios.empty()) {
            knownAspectRatios.emplace_back(4.0f / 3.0f, UString("4:3"));
            knownAspectRatios.emplace_back(5.0f / 4.0f, UString("5:4"));
            knownAspectRatios.emplace_back(16.0f / 9.0f, UString("16:9"));
            knownAspectRatios.emplace_back(16.0f / 10.0f, UString("16:10"));
        }
        return knownAspectRatios;
    }

private:
    static RatioText::Messages textMessages() {
        return RatioText::Messages{"Cannot parse textual aspect ratio, should be \"ratio1:ratio2\"",
                                   "Cannot parse textual aspect ratio, ratio1 should be larger than zero",
                                   "Cannot parse textual aspect ratio, ratio2 should be larger than zero"};
    }
};

} // namespace Halix
