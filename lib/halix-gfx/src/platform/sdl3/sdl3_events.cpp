#include "platform/sdl3/sdl3_platform.h"

#include <SDL3/SDL.h>

#include <cstring>

namespace Halix::Sdl3 {

namespace {

// Window event kinds of the layer, by SDL event type; 0 = not delivered.
uint8_t windowKindOf(Uint32 type)
{
    switch (type) {
    case SDL_EVENT_WINDOW_SHOWN:
        return 1;
    case SDL_EVENT_WINDOW_HIDDEN:
        return 2;
    case SDL_EVENT_WINDOW_EXPOSED:
        return 3;
    case SDL_EVENT_WINDOW_MOVED:
        return 4;
    case SDL_EVENT_WINDOW_RESIZED:
    case SDL_EVENT_WINDOW_PIXEL_SIZE_CHANGED:
        return 5;
    case SDL_EVENT_WINDOW_MINIMIZED:
        return 7;
    case SDL_EVENT_WINDOW_MAXIMIZED:
        return 8;
    case SDL_EVENT_WINDOW_RESTORED:
        return 9;
    case SDL_EVENT_WINDOW_DISPLAY_CHANGED:
        return 10;
    case SDL_EVENT_WINDOW_MOUSE_ENTER:
        return 11;
    case SDL_EVENT_WINDOW_MOUSE_LEAVE:
        return 12;
    case SDL_EVENT_WINDOW_FOCUS_GAINED:
        return 13;
    case SDL_EVENT_WINDOW_FOCUS_LOST:
        return 14;
    case SDL_EVENT_WINDOW_CLOSE_REQUESTED:
        return 15;
    default:
        return 0;
    }
}

int64_t mouseInstanceOf(SDL_MouseID which)
{
    return which == SDL_TOUCH_MOUSEID ? -1 : static_cast<int64_t>(which);
}

// The modifier bit a modifier key holds; 0 for other keys.
SDL_Keymod modifierOfKey(SDL_Keycode key)
{
    switch (key) {
    case SDLK_LCTRL:
        return SDL_KMOD_LCTRL;
    case SDLK_RCTRL:
        return SDL_KMOD_RCTRL;
    case SDLK_LSHIFT:
        return SDL_KMOD_LSHIFT;
    case SDLK_RSHIFT:
        return SDL_KMOD_RSHIFT;
    case SDLK_LALT:
        return SDL_KMOD_LALT;
    case SDLK_RALT:
        return SDL_KMOD_RALT;
    case SDLK_LGUI:
        return SDL_KMOD_LGUI;
    case SDLK_RGUI:
        return SDL_KMOD_RGUI;
    default:
        return SDL_KMOD_NONE;
    }
}

// The modifier keys held as the key events polled so far say, in their order: a key pressed
// between a modifier key's press and its release has that modifier, even where the state a driver
// gives with the key event lacks it. It only adds modifiers. SDL's X11 driver gives each key the
// state of its own X event, right even where it drops a modifier's release (it takes a key's
// release followed within 2 ms by a press of the same key for a repeat, as with keys typed with no
// gap): there the modifiers stay as they come.
SDL_Keymod heldModifiers = SDL_KMOD_NONE;

bool givesEachKeyItsOwnState()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr && std::strcmp(driver, "x11") == 0;
}

void trackModifiers(SDL_Event& sdlEvent)
{
    if ((sdlEvent.type == SDL_EVENT_KEY_DOWN || sdlEvent.type == SDL_EVENT_KEY_UP) && givesEachKeyItsOwnState()) {
        return;
    }
    if (sdlEvent.type == SDL_EVENT_KEY_DOWN || sdlEvent.type == SDL_EVENT_KEY_UP) {
        const SDL_Keymod modifier = modifierOfKey(sdlEvent.key.key);
        if (sdlEvent.key.down) {
            heldModifiers |= modifier;
        } else {
            heldModifiers &= static_cast<SDL_Keymod>(~modifier);
        }
        sdlEvent.key.mod |= heldModifiers;
    } else if (sdlEvent.type == SDL_EVENT_WINDOW_FOCUS_LOST) {
        // Releases are not seen while another window has the keyboard.
        heldModifiers = SDL_KMOD_NONE;
    }
}

} // namespace

bool translateSdlEvent(const SDL_Event& sdlEvent, Event& event)
{
    event = Event();
    switch (sdlEvent.type) {
    case SDL_EVENT_QUIT:
        event = Event::quit();
        return true;
    case SDL_EVENT_KEY_DOWN:
    case SDL_EVENT_KEY_UP:
        event = Event::key(sdlEvent.key.windowID, sdlEvent.key.key, static_cast<KeyScancode>(sdlEvent.key.scancode),
                           sdlEvent.key.mod, sdlEvent.key.down, sdlEvent.key.repeat);
        event.keyboard.timestamp = sdlEvent.key.timestamp;
        return true;
    case SDL_EVENT_TEXT_EDITING:
        event = Event::text(sdlEvent.edit.windowID, sdlEvent.edit.text, true);
        return true;
    case SDL_EVENT_TEXT_INPUT:
        event = Event::text(sdlEvent.text.windowID, sdlEvent.text.text, false);
        return true;
    case SDL_EVENT_MOUSE_MOTION:
        event = Event::mouseMotion(sdlEvent.motion.windowID, sdlEvent.motion.x, sdlEvent.motion.y, sdlEvent.motion.xrel,
                                   sdlEvent.motion.yrel);
        event.mouse.instanceId = mouseInstanceOf(sdlEvent.motion.which);
        return true;
    case SDL_EVENT_MOUSE_BUTTON_DOWN:
    case SDL_EVENT_MOUSE_BUTTON_UP:
        event = Event::mouseButton(sdlEvent.button.windowID, sdlEvent.button.button, sdlEvent.button.down,
                                   sdlEvent.button.x, sdlEvent.button.y);
        event.mouse.instanceId = mouseInstanceOf(sdlEvent.button.which);
        return true;
    case SDL_EVENT_MOUSE_WHEEL: {
        const float sign = sdlEvent.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        event = Event::mouseWheel(sdlEvent.wheel.windowID, sdlEvent.wheel.x * sign, sdlEvent.wheel.y * sign);
        event.mouse.instanceId = mouseInstanceOf(sdlEvent.wheel.which);
        event.mouse.x = sdlEvent.wheel.mouse_x;
        event.mouse.y = sdlEvent.wheel.mouse_y;
        return true;
    }
    case SDL_EVENT_JOYSTICK_ADDED:
    case SDL_EVENT_JOYSTICK_REMOVED:
        event = Event::deviceEvent(sdlEvent.type == SDL_EVENT_JOYSTICK_ADDED, sdlEvent.jdevice.which);
        return true;
    case SDL_EVENT_KEYBOARD_ADDED:
    case SDL_EVENT_KEYBOARD_REMOVED:
        event = Event::deviceEvent(sdlEvent.type == SDL_EVENT_KEYBOARD_ADDED, sdlEvent.kdevice.which);
        return true;
    case SDL_EVENT_MOUSE_ADDED:
    case SDL_EVENT_MOUSE_REMOVED:
        event = Event::deviceEvent(sdlEvent.type == SDL_EVENT_MOUSE_ADDED, sdlEvent.mdevice.which);
        return true;
    default:
        break;
    }
    const uint8_t kind = windowKindOf(sdlEvent.type);
    if (kind != 0) {
        event = Event::windowEvent(kind, sdlEvent.window.windowID, sdlEvent.window.data1, sdlEvent.window.data2);
        return true;
    }
    return false;
}

bool pollTranslatedEvent(Event& event)
{
    SDL_Event sdlEvent;
    while (SDL_PollEvent(&sdlEvent)) {
        trackModifiers(sdlEvent);
        if (translateSdlEvent(sdlEvent, event)) {
            return true;
        }
    }
    return false;
}

} // namespace Halix::Sdl3
