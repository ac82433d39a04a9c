#pragma once

#include <Halix/System/UString.h>
#include <Halix/Window/GfxExport.h>

namespace Halix {

// The number of samples per pixel of the window's default frame buffer; 0 means no
// multisampling. A plain copyable record.
class HALIX_GFX_API MultisampleAntialiasLevel
{
public:
    MultisampleAntialiasLevel() = default;

    static MultisampleAntialiasLevel MsaaOff() { return MultisampleAntialiasLevel(); }
    // `samples` below 2 means off.
    static MultisampleAntialiasLevel Msaa(int samples)
    {
        MultisampleAntialiasLevel level;
        level.samples = samples < 2 ? 0 : samples;
        return level;
    }

    int getSamples() const { return samples; }
    // "off" or e.g. "4x".
    UString toString() const
    {
        if (samples == 0) {
            return UString("off");
        }
        UString text;
        text.append2(samples);
        text.append("x");
        return text;
    }

    friend bool operator==(const MultisampleAntialiasLevel& a, const MultisampleAntialiasLevel& b)
    {
        return a.samples == b.samples;
    }

private:
    int samples = 0;
};

} // namespace Halix
