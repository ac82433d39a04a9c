#pragma once

#include <cstdint>
#include <cstring>

namespace Halix {

// Key codes and scancodes carry SDL3's values (SDL_Keycode, SDL_Scancode), modifier bits SDL_Keymod.
using KeyCode = uint32_t;
using KeyScancode = uint32_t;

// One event of the window library, translated from SDL so that no caller sees an SDL header.
// A plain copyable record: `type` says which of the member records is meaningful; the others
// stay zero. The factories build events for tests and for callers that feed handleEvent directly.
struct Event {
    enum Type : uint8_t { None = 0, Quit = 1, Window = 2, Keyboard = 3, Mouse = 4, Device = 5 };

    struct WindowEvent {
        // 1 shown, 2 hidden, 3 exposed, 4 moved, 5 resized (also a pixel-size change),
        // 7 minimized, 8 maximized, 9 restored, 10 display changed, 11 pointer entered,
        // 12 pointer left, 13 focus gained, 14 focus lost, 15 close request.
        uint8_t kind = 0;
        uint32_t windowId = 0;
        // New size or position.
        int32_t data1 = 0;
        int32_t data2 = 0;
    };

    struct KeyboardEvent {
        // 1 key, 2 text editing, 3 text.
        uint8_t kind = 0;
        uint32_t windowId = 0;
        KeyCode key = 0;
        KeyScancode scancode = 0;
        uint32_t modifiers = 0;
        bool pressed = false;
        bool repeat = false;
        // When the platform says the key changed, in ns, 0 when unknown: only the difference
        // between two key events means anything.
        uint64_t timestamp = 0;
        // UTF-8, NUL-terminated, cut at a code-point boundary.
        char text[32] = {};
    };

    struct MouseEvent {
        // 1 motion, 2 button, 3 wheel.
        uint8_t kind = 0;
        uint32_t windowId = 0;
        // -1 when the event comes from a touch device.
        int64_t instanceId = 0;
        // Window coordinates, and the relative motion.
        float x = 0.0f;
        float y = 0.0f;
        float dx = 0.0f;
        float dy = 0.0f;
        // 1 left, 2 middle, 3 right, 4 X1, 5 X2.
        uint8_t button = 0;
        bool pressed = false;
        // Already un-flipped when the platform reports a flipped wheel.
        float wheelX = 0.0f;
        float wheelY = 0.0f;
    };

    struct DeviceEvent {
        // 3 input device added, 4 removed.
        uint8_t kind = 0;
        int64_t deviceId = 0;
    };

    uint8_t type = None;
    WindowEvent window;
    KeyboardEvent keyboard;
    MouseEvent mouse;
    DeviceEvent device;

    static Event quit()
    {
        Event event;
        event.type = Quit;
        return event;
    }

    static Event windowEvent(uint8_t kind, uint32_t windowId, int32_t data1, int32_t data2)
    {
        Event event;
        event.type = Window;
        event.window.kind = kind;
        event.window.windowId = windowId;
        event.window.data1 = data1;
        event.window.data2 = data2;
        return event;
    }

    static Event key(uint32_t windowId, KeyCode key, KeyScancode scancode, uint32_t modifiers, bool pressed,
                     bool repeat)
    {
        Event event;
        event.type = Keyboard;
        event.keyboard.kind = 1;
        event.keyboard.windowId = windowId;
        event.keyboard.key = key;
        event.keyboard.scancode = scancode;
        event.keyboard.modifiers = modifiers;
        event.keyboard.pressed = pressed;
        event.keyboard.repeat = repeat;
        return event;
    }

    static Event mouseMotion(uint32_t windowId, float x, float y, float dx, float dy)
    {
        Event event;
        event.type = Mouse;
        event.mouse.kind = 1;
        event.mouse.windowId = windowId;
        event.mouse.x = x;
        event.mouse.y = y;
        event.mouse.dx = dx;
        event.mouse.dy = dy;
        return event;
    }

    static Event mouseButton(uint32_t windowId, uint8_t button, bool pressed, float x, float y)
    {
        Event event;
        event.type = Mouse;
        event.mouse.kind = 2;
        event.mouse.windowId = windowId;
        event.mouse.button = button;
        event.mouse.pressed = pressed;
        event.mouse.x = x;
        event.mouse.y = y;
        return event;
    }

    static Event mouseWheel(uint32_t windowId, float wheelX, float wheelY)
    {
        Event event;
        event.type = Mouse;
        event.mouse.kind = 3;
        event.mouse.windowId = windowId;
        event.mouse.wheelX = wheelX;
        event.mouse.wheelY = wheelY;
        return event;
    }

    // Text input (kind 3) or text editing (kind 2); the text is cut at a code-point boundary to fit.
    static Event text(uint32_t windowId, const char* utf8, bool editing = false)
    {
        Event event;
        event.type = Keyboard;
        event.keyboard.kind = editing ? 2 : 3;
        event.keyboard.windowId = windowId;
        copyText(event.keyboard.text, utf8);
        return event;
    }

    // An input device was added (true) or removed (false).
    static Event deviceEvent(bool added, int64_t deviceId)
    {
        Event event;
        event.type = Device;
        event.device.kind = added ? 3 : 4;
        event.device.deviceId = deviceId;
        return event;
    }

    // Copies UTF-8 text into `target` (32 bytes), cut at the last code point that fits whole before
    // the terminating NUL.
    static void copyText(char (&target)[32], const char* utf8)
    {
        size_t length = utf8 == nullptr ? 0 : std::strlen(utf8);
        if (length > sizeof(target) - 1) {
            length = sizeof(target) - 1;
            // Step back over continuation bytes to the lead byte of the cut code point, then decide
            // whether that code point still fits.
            size_t lead = length;
            while (lead > 0 && (static_cast<unsigned char>(utf8[lead]) & 0xC0) == 0x80) {
                --lead;
            }
            length = lead;
        }
        std::memcpy(target, utf8 == nullptr ? "" : utf8, length);
        target[length] = '\0';
    }
};

// True when any of the modifier bits of `mask` is held.
inline bool keyModifiersMatchRules(uint32_t modifiers, uint32_t mask)
{
    return (modifiers & mask) != 0;
}

} // namespace Halix
