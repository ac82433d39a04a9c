#pragma once
// Internal to libhalix-tavorin.

#include <Halix/System/UString.h>

#include <imgui.h>

namespace Halix {

// The strip that shows live reload's errors over the demo: a dark red band across the window at
// `top`, one line per error (at most a third of the window high), in `font` (ImGui's default when null). Drawn into the current ImGui
// frame's foreground, so it lies over every window of the overlay.
class ReloadErrorStrip {
public:
    static void draw(const UString& text, ImFont* font, float top, float width);
};

} // namespace Halix
