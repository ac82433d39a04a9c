/*
 * Turns the layer's Event records back into SDL3 events and pushes them onto SDL's queue, so
 * WindowOpengl::pollEvent translates them as it would real input. push maps each event type and
 * kind to an SDL event type and fills the matching member of the SDL union. Text events copy their
 * string into the texts deque, and the SDL event points at that copy. pushKey and pushTypedKey
 * build key events from a key code, taking the scancode from SDL's key mapping. The constructor
 * initialises video before any of this runs.
 */
#include "EventInjector.h"

#include <Halix/Window/InitWrapperSdl3.h>

#include <SDL3/SDL.h>

#include <cstring>

namespace Halix {

namespace {

// Window kinds without a case here give 0, and push then refuses the event.
Uint32 windowEventType(uint8_t kind)
{
    switch (kind) {
    case 1:
        return SDL_EVENT_WINDOW_SHOWN;
    case 2:
        return SDL_EVENT_WINDOW_HIDDEN;
    case 3:
        return SDL_EVENT_WINDOW_EXPOSED;
    case 4:
        return SDL_EVENT_WINDOW_MOVED;
    case 5:
        return SDL_EVENT_WINDOW_RESIZED;
    case 7:
        return SDL_EVENT_WINDOW_MINIMIZED;
    case 8:
        return SDL_EVENT_WINDOW_MAXIMIZED;
    case 9:
        return SDL_EVENT_WINDOW_RESTORED;
    case 10:
        return SDL_EVENT_WINDOW_DISPLAY_CHANGED;
    case 11:
        return SDL_EVENT_WINDOW_MOUSE_ENTER;
    case 12:
        return SDL_EVENT_WINDOW_MOUSE_LEAVE;
    case 13:
        return SDL_EVENT_WINDOW_FOCUS_GAINED;
    case 14:
        return SDL_EVENT_WINDOW_FOCUS_LOST;
    case 15:
        return SDL_EVENT_WINDOW_CLOSE_REQUESTED;
    default:
        return 0;
    }
}

SDL_MouseID mouseIdOf(int64_t instanceId)
{
    // A negative instance id becomes SDL's touch mouse id; any other id passes through as the
    // mouse id.
    return instanceId < 0 ? SDL_TOUCH_MOUSEID : static_cast<SDL_MouseID>(instanceId);
}

} // namespace

EventInjector::EventInjector()
{
    // Every later call uses SDL's event queue or its window lookup, so video is set up first.
    InitWrapperSdl3::instance().requireVideo();
}

bool EventInjector::push(const Event& event)
{
    SDL_Event sdl;
    // Zeroing the whole union leaves every field the switch does not set at 0; a type still 0 at
    // the end marks an unmapped event.
    std::memset(&sdl, 0, sizeof(sdl));
    // Read once up front and used as the timestamp unless a keyboard event brings its own.
    const Uint64 now = SDL_GetTicksNS();
    switch (event.type) {
    case Event::Quit:
        sdl.type = SDL_EVENT_QUIT;
        break;
    case Event::Window:
        sdl.type = windowEventType(event.window.kind);
        sdl.window.windowID = event.window.windowId;
        sdl.window.data1 = event.window.data1;
        sdl.window.data2 = event.window.data2;
        break;
    case Event::Keyboard:
        if (event.keyboard.kind == 1) {
            sdl.type = event.keyboard.pressed ? SDL_EVENT_KEY_DOWN : SDL_EVENT_KEY_UP;
            sdl.key.windowID = event.keyboard.windowId;
            sdl.key.key = event.keyboard.key;
            sdl.key.scancode = static_cast<SDL_Scancode>(event.keyboard.scancode);
            sdl.key.mod = static_cast<SDL_Keymod>(event.keyboard.modifiers);
            sdl.key.down = event.keyboard.pressed;
            sdl.key.repeat = event.keyboard.repeat;
        } else {
            // The deque keeps the 64 newest texts, and the SDL event points at the copy held in
            // it.
            texts.emplace_back(event.keyboard.text);
            if (texts.size() > 64) {
                texts.pop_front();
            }
            // Kind 2 is editing text; every other non-key kind is pushed as committed text input.
            if (event.keyboard.kind == 2) {
                sdl.type = SDL_EVENT_TEXT_EDITING;
                sdl.edit.windowID = event.keyboard.windowId;
                sdl.edit.text = texts.back().c_str();
            } else {
                sdl.type = SDL_EVENT_TEXT_INPUT;
                sdl.text.windowID = event.keyboard.windowId;
                sdl.text.text = texts.back().c_str();
            }
        }
        break;
    case Event::Mouse:
        if (event.mouse.kind == 1) {
            sdl.type = SDL_EVENT_MOUSE_MOTION;
            sdl.motion.windowID = event.mouse.windowId;
            sdl.motion.which = mouseIdOf(event.mouse.instanceId);
            sdl.motion.x = event.mouse.x;
            sdl.motion.y = event.mouse.y;
            sdl.motion.xrel = event.mouse.dx;
            sdl.motion.yrel = event.mouse.dy;
        } else if (event.mouse.kind == 2) {
            sdl.type = event.mouse.pressed ? SDL_EVENT_MOUSE_BUTTON_DOWN : SDL_EVENT_MOUSE_BUTTON_UP;
            sdl.button.windowID = event.mouse.windowId;
            sdl.button.which = mouseIdOf(event.mouse.instanceId);
            sdl.button.button = event.mouse.button;
            sdl.button.down = event.mouse.pressed;
            // Each injected button event counts as a single click.
            sdl.button.clicks = 1;
            sdl.button.x = event.mouse.x;
            sdl.button.y = event.mouse.y;
        } else {
            sdl.type = SDL_EVENT_MOUSE_WHEEL;
            sdl.wheel.windowID = event.mouse.windowId;
            sdl.wheel.which = mouseIdOf(event.mouse.instanceId);
            sdl.wheel.x = event.mouse.wheelX;
            sdl.wheel.y = event.mouse.wheelY;
            sdl.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
            sdl.wheel.mouse_x = event.mouse.x;
            sdl.wheel.mouse_y = event.mouse.y;
        }
        break;
    case Event::Device:
        // Device kind 3 is pushed as a joystick being added; every other kind is pushed as a
        // removal.
        sdl.type = event.device.kind == 3 ? SDL_EVENT_JOYSTICK_ADDED : SDL_EVENT_JOYSTICK_REMOVED;
        sdl.jdevice.which = static_cast<SDL_JoystickID>(event.device.deviceId);
        break;
    default:
        return false;
    }
    // Window kinds without an SDL type are not pushed.
    if (sdl.type == 0) {
        return false;
    }
    // Only keyboard events carry a timestamp of their own, and 0 there means now.
    const bool stamped = event.type == Event::Keyboard && event.keyboard.timestamp != 0;
    sdl.common.timestamp = stamped ? event.keyboard.timestamp : now;
    // Returns SDL's answer, which is false when it refused or filtered the event.
    return SDL_PushEvent(&sdl);
}

bool EventInjector::pushKey(uint32_t windowId, KeyCode key, uint32_t modifiers, bool pressed, bool repeat,
                            uint64_t timestamp)
{
    // The scancode comes from SDL's mapping of the key code; the null argument skips the modifier
    // state SDL could also report.
    const SDL_Scancode scancode = SDL_GetScancodeFromKey(key, nullptr);
    Event event = Event::key(windowId, key, static_cast<KeyScancode>(scancode), modifiers, pressed, repeat);
    // Event::key takes no timestamp, so it is set here; push uses it when it is nonzero.
    event.keyboard.timestamp = timestamp;
    return push(event);
}

bool EventInjector::pushTypedKey(uint32_t windowId, KeyCode key, uint32_t modifiers, const char* text,
                                 uint64_t timestamp)
{
    // The press is pushed in every case. A missing window or inactive text input still counts as
    // success, because only the press is queued then.
    if (!pushKey(windowId, key, modifiers, true, false, timestamp)) {
        return false;
    }
    SDL_Window* window = SDL_GetWindowFromID(windowId);
    if (text == nullptr || text[0] == '\0' || window == nullptr || !SDL_TextInputActive(window)) {
        return true;
    }
    return push(Event::text(windowId, text));
}

void EventInjector::flush()
{
    // Pumping first moves pending system events into the queue, so the flush clears those too and
    // not only what was already queued.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_EVENT_FIRST, SDL_EVENT_LAST);
}

} // namespace Halix
