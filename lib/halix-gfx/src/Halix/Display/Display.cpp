/*
 * Lists the displays the video subsystem reports, as Display values numbered by their place in
 * that list, and finds them by name. A lookup returns exact matches first, then displays whose
 * names contain the text, ignoring ASCII case. getCurrentMode builds a DisplayMode from the
 * display's current mode, falling back to the desktop mode when none can be read and borrowing the
 * desktop's rate when the current one reports 0.
 */
#include <Halix/Display/Display.h>

#include <Halix/Window/InitWrapperSdl3.h>

#include "platform/sdl3/sdl3_platform.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace Halix {

namespace {

std::string lowerAscii(std::string text)
{
    // Bytes at 128 and above are left as they are, so UTF-8 sequences pass through unchanged.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(c < 128 ? std::tolower(c) : c); });
    return text;
}

} // namespace

std::vector<Display> Display::getDisplays()
{
    // Video must be initialized before displays can be queried.
    InitWrapperSdl3::instance().requireVideo();
    std::vector<Display> displays;
    const std::vector<std::string> names = Sdl3::getDisplayNames();
    for (size_t i = 0; i < names.size(); ++i) {
        displays.emplace_back(static_cast<uint32_t>(i), UString(names[i].c_str()));
    }
    return displays;
}

std::vector<Display> Display::getDisplay(const UString& text)
{
    const std::vector<Display> displays = getDisplays();
    const std::string wanted = text.c_str();
    const std::string wantedLower = lowerAscii(wanted);
    std::vector<Display> exact;
    std::vector<Display> partial;
    for (const Display& display : displays) {
        const std::string name = display.name.c_str();
        if (name == wanted) {
            exact.push_back(display);
        } else if (!wanted.empty() && lowerAscii(name).find(wantedLower) != std::string::npos) {
            partial.push_back(display);
        }
    }
    // Exact matches come first, each group keeping the display order.
    exact.insert(exact.end(), partial.begin(), partial.end());
    return exact;
}

UString Display::toString() const
{
    UString text = name;
    text.append(" (");
    text.append2(index);
    text.append(")");
    return text;
}

DisplayMode Display::getCurrentMode() const
{
    InitWrapperSdl3::instance().requireVideo();
    Sdl3::ModeInfo info;
    if (!Sdl3::getCurrentMode(index, info)) {
        return DisplayMode::getDesktopMode(index);
    }
    // The desktop mode passes through effectiveRate, so its rate is 60 Hz when the desktop also
    // reports none.
    DisplayMode desktop = DisplayMode::getDesktopMode(index);
    return DisplayMode(info.resolution, index, info.refreshRate > 0.0f ? info.refreshRate : desktop.refreshRate,
                       info.pixelDensity, PixelFormat(info.format, info.bitsPerPixel), DisplayMode::Native, {});
}

} // namespace Halix
