#pragma once

// Internal to libhalix-tavorin (header-only, so its tests compile their own copy): what the text
// parts share - which code points of a text they show on a frame, their camera and their bitmap
// font. Every float-to-integer step is clamped in floating point first, so no time, rate or size
// can make a count leave the text.

#include <Halix/Camera/CameraTarget.h>
#include <Halix/Font/BitmapFontFixedWidth.h>
#include <Halix/Param/FontFixedWidthParam.h>
#include <Halix/System/UString.h>
#include <Halix/Tavorin/Settings/DemoPartSettings.h>
#include <Halix/Tavorin/Settings/FileMember.h>

#include <utf8.h>

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>

namespace Halix::textWindow {

// Code points shown after t seconds at `rate` code points per second: floor(rate x t) in single
// precision, 0 below 1 (a negative rate, or NaN), all `length` from length on.
inline size_t revealCount(float rate, float t, size_t length)
{
    const float k = std::floor(rate * t);
    if (!(k >= 1.0f)) {
        return 0;
    }
    if (k >= static_cast<float>(length)) {
        return length;
    }
    return static_cast<size_t>(k);
}

// One frame of the scroller: the line's first letter starts at x, each letter is `cellWidth` wide
// and the next one starts `advance` later (the font's own layout, spacing included), the letters
// are h high on a line at y, and the text holds n code points. Skipping letters and placing the
// first drawn one use that same advance, so the letters keep their places from frame to frame.
struct ScrollFrame
{
    // False: the line is off screen, nothing is cleared or drawn.
    bool visible = false;
    // First code point drawn, how many, and where the first one starts.
    size_t first = 0;
    size_t count = 0;
    float startX = 0.0f;
};

inline ScrollFrame scrollFrame(float x, float y, float advance, float cellWidth, float h, size_t n)
{
    ScrollFrame frame;
    // The line ends where its last letter does: at x + n x advance - spacing.
    const float end = static_cast<float>(n) * advance + x - (advance - cellWidth);
    if (x > 1.0f || (n == 0 ? x : end) < 0.0f || 1.5f * h + y < 0.0f || y > 1.0f) {
        return frame;
    }
    frame.visible = true;
    frame.startX = x;
    // Letters that do not move to the right of each other (advance 0 or below, or not a number)
    // cannot be counted along the line: none is drawn.
    if (!(advance > 0.0f)) {
        return frame;
    }
    if (x < 0.0f) {
        // The letters wholly left of the screen (x + j x advance + cellWidth <= 0), within [0, n].
        const float skip = std::floor((advance - cellWidth - x) / advance);
        frame.first = skip >= 1.0f ? (skip >= static_cast<float>(n) ? n : static_cast<size_t>(skip)) : 0;
        frame.startX = static_cast<float>(frame.first) * advance + x;
    }
    // Enough letters to pass the right edge from a first one starting up to a cell left of x = 0.
    const float letters = std::floor((cellWidth + advance + 1.0f) / advance);
    const size_t rest = n - frame.first;
    frame.count = std::isfinite(letters) && letters >= 1.0f
                      ? (letters >= static_cast<float>(rest) ? rest : static_cast<size_t>(letters))
                      : 0;
    return frame;
}

// Writes the code points [first, first + count) of `text` into `out`, reusing the capacity of
// `scratch` and `out`: no allocation once both have held a text as long. The text must be valid
// UTF-8 up to the last code point copied (its length was counted before).
inline void copyCodePoints(const UString& text, size_t first, size_t count, std::string& scratch, UString& out)
{
    const char* begin = text.c_str();
    const char* end = begin + std::strlen(begin);
    const char* from = begin;
    for (size_t i = 0; i < first && from < end; ++i) {
        utf8::unchecked::next(from);
    }
    const char* to = from;
    for (size_t i = 0; i < count && to < end; ++i) {
        utf8::unchecked::next(to);
    }
    scratch.assign(from, to);
    out.set(scratch.c_str());
}

// The text parts' camera: orthographic (near 0.001, far 10) at (0, 0, 9.9) looking at the origin.
inline void resetCamera(CameraTarget& camera)
{
    camera.reset(Vector3f(0.0f, 0.0f, 1.0f), Vector3f(0.0f, 1.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f));
    camera.setProjectionOrthographic(Range<float>(0.001f, 10.0f));
    camera.setTarget(Vector3f(0.0f, 0.0f, 0.0f));
    camera.setPosition(Vector3f(0.0f, 0.0f, 9.9f));
}

// The member naming the font's picture, also when it is left out and the default font is looked
// for in the demo's textures folder: a font that cannot be loaded is told with it.
inline FileMember fontMember(const DemoPartSettings* settings)
{
    return settings == nullptr ? FileMember()
                               : FileMember(settings->entryPath + ".params.fontFixedWidth.source", settings->fileName);
}

// The bitmap font of a "fontFixedWidth" parameter: its texture `file` (the parameter's source as
// found), a grid of 16 x 16 cells. Throws what BitmapFontFixedWidth::createFromFile throws.
inline std::unique_ptr<BitmapFontFixedWidth> createFont(IWindowOpengl& window, const UString& file,
                                                        const FontFixedWidthParam& param)
{
    auto font = std::make_unique<BitmapFontFixedWidth>();
    font->createFromFile(window, file, param.texture.minFilter, param.texture.magFilter, Vector2f(0.0625f, 0.0625f),
                         param.firstCodepoint, param.tabSize);
    return font;
}

} // namespace Halix::textWindow
