#pragma once

#include <cstdint>

namespace Halix {

// How a drawn item is sized: from the image's own size or from the viewport's, optionally keeping
// the image's aspect ratio. Stored in 8 bits; Unset (0) has no name in the JSON reader.
enum class RefScale : std::uint8_t {
    Unset = 0,
    ImageSize = 1,
    ImageSize_KeepAspectRatio_FitRect = 2,
    ImageSize_KeepAspectRatio_FromX = 3,
    ImageSize_KeepAspectRatio_FromY = 4,
    ViewportSize = 5,
    ViewportSize_KeepAspectRatio_FitRect = 6,
    ViewportSize_KeepAspectRatio_FromX = 7,
    ViewportSize_KeepAspectRatio_FromY = 8,
    NoScale = 9
};

} // namespace Halix
