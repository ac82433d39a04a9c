/*
 * Answers display queries by position in SDL's display list instead of by SDL display id. Each
 * query fetches the list again, so an index means the display order at that moment. An index past
 * the end resolves to id 0, which every query treats as failure. Display modes are copied into
 * ModeInfo, so nothing SDL owns escapes.
 */
#include "platform/sdl3/sdl3_platform.h"

#include <SDL3/SDL.h>

namespace Halix::Sdl3 {

namespace {

std::vector<SDL_DisplayID> displayIds()
{
    std::vector<SDL_DisplayID> ids;
    int count = 0;
    SDL_DisplayID* displays = SDL_GetDisplays(&count);
    if (displays != nullptr) {
        // The ids are copied so that SDL's array can be freed at once; a null result leaves the
        // vector empty.
        ids.assign(displays, displays + count);
    }
    SDL_free(displays);
    return ids;
}

SDL_DisplayID displayIdOf(uint32_t displayIndex)
{
    const std::vector<SDL_DisplayID> ids = displayIds();
    // 0 is SDL's invalid display id and serves as not found; index 2 with two displays gives 0.
    return displayIndex < ids.size() ? ids[displayIndex] : 0;
}

ModeInfo modeInfoOf(const SDL_DisplayMode& mode)
{
    ModeInfo info;
    info.resolution = Vector2i(mode.w, mode.h);
    info.refreshRate = mode.refresh_rate;
    info.pixelDensity = mode.pixel_density;
    info.format = static_cast<uint32_t>(mode.format);
    // Bits per pixel are taken from the pixel format code.
    info.bitsPerPixel = static_cast<int>(SDL_BITSPERPIXEL(mode.format));
    return info;
}

} // namespace

std::vector<std::string> getDisplayNames()
{
    std::vector<std::string> names;
    for (SDL_DisplayID id : displayIds()) {
        const char* name = SDL_GetDisplayName(id);
        names.emplace_back(name == nullptr ? "" : name);
    }
    return names;
}

std::vector<ModeInfo> getFullscreenModes(uint32_t displayIndex)
{
    std::vector<ModeInfo> modes;
    const SDL_DisplayID id = displayIdOf(displayIndex);
    if (id == 0) {
        return modes;
    }
    int count = 0;
    // Each mode is copied out of the array, and the array is freed as one block after the loop.
    SDL_DisplayMode** list = SDL_GetFullscreenDisplayModes(id, &count);
    if (list != nullptr) {
        for (int i = 0; i < count; ++i) {
            modes.push_back(modeInfoOf(*list[i]));
        }
    }
    SDL_free(list);
    return modes;
}

bool getDesktopMode(uint32_t displayIndex, ModeInfo& mode)
{
    const SDL_DisplayID id = displayIdOf(displayIndex);
    // The desktop mode belongs to SDL, so it is copied and not freed.
    const SDL_DisplayMode* desktop = id == 0 ? nullptr : SDL_GetDesktopDisplayMode(id);
    if (desktop == nullptr) {
        return false;
    }
    mode = modeInfoOf(*desktop);
    return true;
}

bool getCurrentMode(uint32_t displayIndex, ModeInfo& mode)
{
    const SDL_DisplayID id = displayIdOf(displayIndex);
    const SDL_DisplayMode* current = id == 0 ? nullptr : SDL_GetCurrentDisplayMode(id);
    if (current == nullptr) {
        return false;
    }
    mode = modeInfoOf(*current);
    return true;
}

bool getUsableBounds(uint32_t displayIndex, Rect<int>& bounds)
{
    const SDL_DisplayID id = displayIdOf(displayIndex);
    SDL_Rect rect;
    // The check on id short-circuits, so SDL is never asked about id 0.
    if (id == 0 || !SDL_GetDisplayUsableBounds(id, &rect)) {
        return false;
    }
    bounds = Rect<int>(rect.x, rect.y, rect.w, rect.h);
    return true;
}

int getMouseDisplayIndex()
{
    float x = 0.0f;
    float y = 0.0f;
    SDL_GetGlobalMouseState(&x, &y);
    // The global mouse position is truncated to whole pixels for SDL's point lookup.
    const SDL_Point point{static_cast<int>(x), static_cast<int>(y)};
    const SDL_DisplayID id = SDL_GetDisplayForPoint(&point);
    const std::vector<SDL_DisplayID> ids = displayIds();
    for (size_t i = 0; i < ids.size(); ++i) {
        if (ids[i] == id) {
            return static_cast<int>(i);
        }
    }
    // -1 when the display under the mouse is not in the list, for example when SDL finds none.
    return -1;
}

} // namespace Halix::Sdl3
