/*
 * Builds DisplayMode lists from what the platform layer reports. Fullscreen modes are taken as
 * reported. Windowed modes are the display's distinct resolutions plus common sizes, each flagged
 * Oversized when larger than the usable area and kept by a caller's flag mask. Refresh rates of 0
 * become 60 Hz through effectiveRate, with one log line per display, and getWindowedMode parses
 * text such as "1280x720 @ 60hz" into a mode with the desktop's density and format.
 */
#include <Halix/Display/DisplayMode.h>

#include <Halix/System/Logger.h>
#include <Halix/Window/InitWrapperSdl3.h>

#include "platform/sdl3/sdl3_platform.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>
#include <string>

namespace Halix {

namespace {

// Common window sizes offered besides the display's own modes.
const Vector2i generatedSizes[] = {{640, 360},   {854, 480},   {1280, 720}, {1366, 768}, {1600, 900},
                                   {1920, 1080}, {2560, 1440}, {800, 600},  {1024, 768}};

// A rate of 0 (offscreen, virtual X servers) reads as 60 Hz; said once per display.
float effectiveRate(uint32_t display, float rate)
{
    if (rate > 0.0f) {
        return rate;
    }
    // Function-static, so each display index is logged once for the program's life, however many
    // of its modes report 0.
    static std::set<uint32_t> reported;
    if (reported.insert(display).second) {
        LOG_INFO("halix-3d", "Display " << display << " reports no refresh rate; using 60hz");
    }
    return 60.0f;
}

DisplayMode modeOf(uint32_t display, const Sdl3::ModeInfo& info, uint8_t flags)
{
    return DisplayMode(info.resolution, display, effectiveRate(display, info.refreshRate), info.pixelDensity,
                       PixelFormat(info.format, info.bitsPerPixel), flags, {});
}

bool sameResolution(const Vector2i& a, const Vector2i& b)
{
    return a.x == b.x && a.y == b.y;
}

// Reads a decimal integer; false when none.
bool readInt(const std::string& text, size_t& pos, int& value)
{
    const size_t start = pos;
    long result = 0;
    // At most 9 digits, so the value fits in an int; a tenth digit stays unread and makes
    // parseModeText fail at the next check.
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])) && pos - start < 9) {
        result = result * 10 + (text[pos] - '0');
        ++pos;
    }
    value = static_cast<int>(result);
    return pos > start;
}

void skipBlanks(const std::string& text, size_t& pos)
{
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) {
        ++pos;
    }
}

// "WxH" or "WxH @ Rhz"; false on anything else.
bool parseModeText(const std::string& text, Vector2i& size, float& rate, bool& hasRate)
{
    size_t pos = 0;
    int width = 0;
    int height = 0;
    skipBlanks(text, pos);
    if (!readInt(text, pos, width)) {
        return false;
    }
    skipBlanks(text, pos);
    if (pos >= text.size() || (text[pos] != 'x' && text[pos] != 'X')) {
        return false;
    }
    ++pos;
    skipBlanks(text, pos);
    // Zero sizes are rejected, so "0x720" is no mode.
    if (!readInt(text, pos, height) || width <= 0 || height <= 0) {
        return false;
    }
    skipBlanks(text, pos);
    hasRate = false;
    if (pos < text.size() && text[pos] == '@') {
        ++pos;
        skipBlanks(text, pos);
        const size_t start = pos;
        // E.g. "1920 x 1080 @ 59.94 Hz" gives 1920x1080 at 59.94 with hasRate set.
        while (pos < text.size() && (std::isdigit(static_cast<unsigned char>(text[pos])) || text[pos] == '.')) {
            ++pos;
        }
        if (pos == start) {
            return false;
        }
        try {
            // A lone "." passes the scan, but stof throws on it, which reads as no match.
            rate = std::stof(text.substr(start, pos - start));
        } catch (...) {
            return false;
        }
        skipBlanks(text, pos);
        // The "hz" suffix is optional and case-insensitive.
        if (pos + 2 <= text.size() && std::tolower(static_cast<unsigned char>(text[pos])) == 'h' &&
            std::tolower(static_cast<unsigned char>(text[pos + 1])) == 'z') {
            pos += 2;
        }
        skipBlanks(text, pos);
        hasRate = true;
    }
    size = Vector2i(width, height);
    // Any leftover text fails, so "1280x720p" is no mode.
    return pos == text.size();
}

} // namespace

DisplayMode::DisplayMode() = default;

DisplayMode::DisplayMode(const Vector2i& resolution, uint32_t displayIndex, float refreshRate, float pixelDensity,
                         const PixelFormat& pixelFormat, uint8_t flags, const std::vector<UString>& names)
    : resolution(resolution)
    , displayIndex(displayIndex)
    , refreshRate(refreshRate)
    , pixelDensity(pixelDensity)
    , pixelFormat(pixelFormat)
    , flags(flags)
    , names(names)
{}

std::vector<DisplayMode> DisplayMode::getFullscreenModes(uint32_t display)
{
    InitWrapperSdl3::instance().requireVideo();
    std::vector<DisplayMode> modes;
    for (const Sdl3::ModeInfo& info : Sdl3::getFullscreenModes(display)) {
        modes.push_back(modeOf(display, info, Native));
    }
    // The list is never empty; the desktop mode stands in when none is reported.
    if (modes.empty()) {
        modes.push_back(getDesktopMode(display));
    }
    return modes;
}

std::vector<DisplayMode> DisplayMode::getWindowedModes(uint32_t display, uint8_t& filter)
{
    InitWrapperSdl3::instance().requireVideo();
    const DisplayMode desktop = getDesktopMode(display);
    // Starts as the whole desktop before the platform narrows it to the usable area.
    Rect<int> usable(0, 0, desktop.resolution.x, desktop.resolution.y);
    Sdl3::getUsableBounds(display, usable);

    std::vector<DisplayMode> candidates;
    for (const Sdl3::ModeInfo& info : Sdl3::getFullscreenModes(display)) {
        // Keeps the first mode of each resolution and gives it the desktop's rate, since a window
        // runs at that rate.
        const bool known = std::any_of(candidates.begin(), candidates.end(), [&](const DisplayMode& mode) {
            return sameResolution(mode.resolution, info.resolution);
        });
        if (!known) {
            DisplayMode mode = modeOf(display, info, Native);
            mode.refreshRate = desktop.refreshRate;
            candidates.push_back(mode);
        }
    }
    if (candidates.empty()) {
        DisplayMode mode = desktop;
        mode.flags = Native;
        candidates.push_back(mode);
    }
    // Common sizes not already listed are added with the Generated flag.
    for (const Vector2i& size : generatedSizes) {
        const bool known = std::any_of(candidates.begin(), candidates.end(),
                                       [&](const DisplayMode& mode) { return sameResolution(mode.resolution, size); });
        if (!known) {
            candidates.emplace_back(size, display, desktop.refreshRate, desktop.pixelDensity, desktop.pixelFormat,
                                    Generated, std::vector<UString>{});
        }
    }
    std::vector<DisplayMode> modes;
    uint8_t present = 0;
    for (DisplayMode& mode : candidates) {
        // E.g. with a usable area of 1920x1040, 1920x1080 is flagged Oversized.
        if (mode.resolution.x > usable.width || mode.resolution.y > usable.height) {
            mode.flags |= Oversized;
        }
        // Oversized narrows a kind: a mode passes when its kind is asked for, and when oversized modes
        // are asked for too if it is one.
        const uint8_t kind = mode.flags & (Native | Generated);
        // E.g. filter Native drops generated sizes and oversized native ones; Native|Oversized
        // keeps the oversized natives too.
        if ((filter & kind) == 0 || ((mode.flags & Oversized) != 0 && (filter & Oversized) == 0)) {
            continue;
        }
        // Collects the flags of the kept modes, returned through `filter`.
        present |= mode.flags;
        modes.push_back(mode);
    }
    // Sorted by area, in long to avoid int overflow; stable, so equal areas keep their list order.
    std::stable_sort(modes.begin(), modes.end(), [](const DisplayMode& a, const DisplayMode& b) {
        return static_cast<long>(a.resolution.x) * a.resolution.y < static_cast<long>(b.resolution.x) * b.resolution.y;
    });
    filter = present;
    return modes;
}

std::vector<RefreshRate> DisplayMode::getFullscreenRefreshRates(uint32_t display)
{
    std::vector<RefreshRate> rates;
    for (const DisplayMode& mode : getFullscreenModes(display)) {
        const bool known = std::any_of(rates.begin(), rates.end(), [&](const RefreshRate& rate) {
            // Rates within 0.01 Hz count as the same, then the list is sorted highest first.
            return std::fabs(rate.value - mode.refreshRate) < 0.01f;
        });
        if (!known) {
            rates.emplace_back(mode.refreshRate);
        }
    }
    std::sort(rates.begin(), rates.end(), [](const RefreshRate& a, const RefreshRate& b) { return a.value > b.value; });
    return rates;
}

DisplayMode DisplayMode::getWindowedMode(uint32_t display, const UString& text)
{
    Vector2i size;
    float rate = 0.0f;
    bool hasRate = false;
    if (!parseModeText(text.c_str(), size, rate, hasRate)) {
        // Text that does not parse gives a 0x0 mode with no flags.
        return DisplayMode(Vector2i(0, 0), display, 0.0f, 1.0f, PixelFormat(), 0, {});
    }
    const DisplayMode desktop = getDesktopMode(display);
    return DisplayMode(size, display, hasRate ? rate : desktop.refreshRate, desktop.pixelDensity, desktop.pixelFormat,
                       0, {});
}

DisplayMode DisplayMode::getDesktopMode(uint32_t display)
{
    InitWrapperSdl3::instance().requireVideo();
    Sdl3::ModeInfo info;
    if (!Sdl3::getDesktopMode(display, info)) {
        // A failed query reports a 0x0 resolution.
        info.resolution = Vector2i(0, 0);
    }
    return modeOf(display, info, Native);
}

DisplayMode* DisplayMode::findIdenticalFromList(const DisplayMode& mode, std::vector<DisplayMode>& list)
{
    for (DisplayMode& entry : list) {
        // Same resolution and rate within 0.01 Hz; the returned pointer is into `list`.
        if (sameResolution(entry.resolution, mode.resolution) &&
            std::fabs(entry.refreshRate - mode.refreshRate) <= 0.01f) {
            return &entry;
        }
    }
    return nullptr;
}

UString DisplayMode::toString() const
{
    const std::string text = std::to_string(resolution.x) + "x" + std::to_string(resolution.y) + " @ ";
    return UString(text.c_str()) + RefreshRate(refreshRate).toString();
}

} // namespace Halix
