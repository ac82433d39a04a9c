#pragma once

#include <Halix/System/UString.h>
#include <Halix/Window/GfxExport.h>
#include <Halix/Window/MultisampleAntialiasLevel.h>

#include <cstdint>

namespace Halix {

// Swap interval of the window: -1 adaptive (falls back to 1 when the driver refuses it), 0 off, 1 on.
using SwapInterval = int8_t;

// What a window asks of its OpenGL context, and (from WindowOpengl::getSettings) what it obtained.
// Contexts are always core profile and double-buffered. A plain copyable record.
struct HALIX_GFX_API ContextSettings
{
    int majorVersion = 3;
    int minorVersion = 3;
    MultisampleAntialiasLevel msaa;
    int depthBits = 24;
    int stencilBits = 8;
    bool debugContext = false;
    // Filled from the obtained context; requests are always core.
    bool coreProfile = true;

    ContextSettings() = default;
    ContextSettings(int majorVersion, int minorVersion, const MultisampleAntialiasLevel& msaa, int depthBits,
                    int stencilBits, bool debugContext)
        : majorVersion(majorVersion)
        , minorVersion(minorVersion)
        , msaa(msaa)
        , depthBits(depthBits)
        , stencilBits(stencilBits)
        , debugContext(debugContext)
    {}

    // "ContextSettings(version=3.3, profile=core, msaa=off, depthBits=24, stencilBits=8, debug=false)".
    UString toStringDebug() const
    {
        UString text("ContextSettings(version=");
        text.append2(majorVersion);
        text.append(".");
        text.append2(minorVersion);
        text.append(coreProfile ? ", profile=core" : ", profile=compatibility");
        text.append(", msaa=");
        text.append(msaa.toString());
        text.append(", depthBits=");
        text.append2(depthBits);
        text.append(", stencilBits=");
        text.append2(stencilBits);
        text.append(debugContext ? ", debug=true)" : ", debug=false)");
        return text;
    }
};

} // namespace Halix
