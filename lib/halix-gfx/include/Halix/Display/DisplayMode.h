#pragma once

#include <Halix/Display/RefreshRate.h>
#include <Halix/Math/Vector2.h>
#include <Halix/System/UString.h>
#include <Halix/Window/GfxExport.h>
#include <Halix/Window/PixelFormat.h>

#include <cstdint>
#include <vector>

namespace Halix {

// One display mode: resolution, the display it belongs to, refresh rate, pixel density and
// format, the kind flags and its names. A plain copyable record.
//
// Refresh rates the platform reports as 0 (offscreen, virtual X servers) read as 60 Hz.
struct HALIX_GFX_API DisplayMode
{
    // Kind bits of `flags`.
    static constexpr uint8_t Native = 1;    // reported by the display
    static constexpr uint8_t Generated = 2; // a common window size the display does not report
    static constexpr uint8_t Oversized = 4; // larger than the usable desktop

    Vector2i resolution;
    uint32_t displayIndex = 0;
    float refreshRate = 0.0f;
    float pixelDensity = 1.0f;
    PixelFormat pixelFormat;
    uint8_t flags = 0;
    std::vector<UString> names;

    DisplayMode();
    DisplayMode(const Vector2i& resolution, uint32_t displayIndex, float refreshRate, float pixelDensity,
                const PixelFormat& pixelFormat, uint8_t flags, const std::vector<UString>& names);

    // The display's modes; its desktop mode when the platform lists none, so never empty.
    static std::vector<DisplayMode> getFullscreenModes(uint32_t display);
    // The kinds whose bit is in `filter` (native modes plus common window sizes), sorted by area;
    // `filter` is written back with the kinds actually present.
    static std::vector<DisplayMode> getWindowedModes(uint32_t display, uint8_t& filter);
    // Distinct rates of the full-screen modes, highest first.
    static std::vector<RefreshRate> getFullscreenRefreshRates(uint32_t display);
    // Parses "WxH" or "WxH @ Rhz" (blanks optional, "hz" in any case); a missing rate is the
    // desktop's. Unparsable text gives a 0x0 mode, which matches nothing.
    static DisplayMode getWindowedMode(uint32_t display, const UString& text);
    static DisplayMode getDesktopMode(uint32_t display);
    // The first entry with the same resolution and a refresh rate within 0.01 Hz, else null.
    static DisplayMode* findIdenticalFromList(const DisplayMode& mode, std::vector<DisplayMode>& list);

    // "1920x1080 @ 60hz".
    UString toString() const;
};

} // namespace Halix
