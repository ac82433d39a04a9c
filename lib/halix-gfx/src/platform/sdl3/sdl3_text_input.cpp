/*
 * Forwards per-window text input to SDL: the input area as x, y, width and height with a cursor
 * offset, and the start and stop of text input.
 */
#include "platform/sdl3/sdl3_platform.h"

#include <SDL3/SDL.h>

namespace Halix::Sdl3 {

void setTextInputArea(SDL_Window* window, int x, int y, int width, int height, int cursor)
{
    const SDL_Rect area{x, y, width, height};
    SDL_SetTextInputArea(window, &area, cursor);
}

void startTextInput(SDL_Window* window)
{
    SDL_StartTextInput(window);
}

void stopTextInput(SDL_Window* window)
{
    SDL_StopTextInput(window);
}

} // namespace Halix::Sdl3
