#pragma once

#include <Halix/Display/DisplayMode.h>
#include <Halix/System/UString.h>
#include <Halix/Window/GfxExport.h>

#include <cstdint>
#include <vector>

namespace Halix {

// One connected display: its position in the platform's list and its name. A plain copyable record.
struct HALIX_GFX_API Display
{
    uint32_t index = 0;
    UString name;

    Display() = default;
    Display(uint32_t index, const UString& name)
        : index(index)
        , name(name)
    {}

    // In the platform's order, index = position; at least one when video works.
    static std::vector<Display> getDisplays();
    // Displays whose name equals `text`, then those whose name contains it ignoring ASCII case,
    // display order within each group; empty when none.
    static std::vector<Display> getDisplay(const UString& text);

    // "name (index)".
    UString toString() const;
    DisplayMode getCurrentMode() const;
};

} // namespace Halix
