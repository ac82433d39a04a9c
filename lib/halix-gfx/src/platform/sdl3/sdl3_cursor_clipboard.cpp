/*
 * Thin calls into SDL3 for system cursors, cursor visibility, mouse warping and clipboard text.
 * System cursors take engine ids that sit one above SDL's enum values, which leaves 0 out of
 * range.
 */
#include "platform/sdl3/sdl3_platform.h"

#include <SDL3/SDL.h>

namespace Halix::Sdl3 {

SDL_Cursor* createSystemCursor(uint8_t engineId)
{
    // Valid engine ids run from 1 to SDL_SYSTEM_CURSOR_COUNT; id 1 becomes SDL's value 0.
    if (engineId < 1 || engineId > SDL_SYSTEM_CURSOR_COUNT) {
        return nullptr;
    }
    return SDL_CreateSystemCursor(static_cast<SDL_SystemCursor>(engineId - 1));
}

int getSystemCursorCount()
{
    return SDL_SYSTEM_CURSOR_COUNT;
}

void destroyCursor(SDL_Cursor* cursor)
{
    SDL_DestroyCursor(cursor);
}

void setCursor(SDL_Cursor* cursor)
{
    SDL_SetCursor(cursor);
}

void setCursorShown(bool shown)
{
    if (shown) {
        SDL_ShowCursor();
    } else {
        SDL_HideCursor();
    }
}

void warpMouse(SDL_Window* window, float x, float y)
{
    SDL_WarpMouseInWindow(window, x, y);
}

std::string getClipboardText()
{
    // SDL's string is allocated and freed here after copying; a null result gives an empty string.
    char* text = SDL_GetClipboardText();
    std::string result = text == nullptr ? std::string() : std::string(text);
    SDL_free(text);
    return result;
}

void setClipboardText(const char* text)
{
    SDL_SetClipboardText(text);
}

} // namespace Halix::Sdl3
