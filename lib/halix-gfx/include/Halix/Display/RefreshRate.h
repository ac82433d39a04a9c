#pragma once

#include <Halix/System/UString.h>
#include <Halix/Window/GfxExport.h>

namespace Halix {

// A display refresh rate in Hz. A plain copyable record.
struct HALIX_GFX_API RefreshRate
{
    float value = 0.0f;

    RefreshRate() = default;
    explicit RefreshRate(float value)
        : value(value)
    {}

    // "60hz"; up to two decimals, trailing zeros dropped ("59.94hz").
    UString toString() const;
};

} // namespace Halix
