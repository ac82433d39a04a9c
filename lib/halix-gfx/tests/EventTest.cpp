/*
 * Tests Sdl3::translateSdlEvent, which fills an Event from an SDL_Event and returns whether the
 * event is delivered, and Event::text, which cuts text to 31 bytes on a UTF-8 code-point boundary.
 * The helpers build zeroed SDL events with a different window id for each kind: 7 for keys, 3 for
 * windows, 4 for text and 2 for the mouse. That way a check of windowId shows the value was read
 * from the matching union member. A table of cases pairs each input with a check. Skipped inputs
 * must return false and leave the event's type at None.
 */
#include "platform/sdl3/sdl3_platform.h"

#include <Halix/Window/Event.h>

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace Halix {
namespace {

SDL_Event sdlEvent(Uint32 type)
{
    SDL_Event event;
    // Zeroing the whole union makes every field a case does not set read as 0.
    std::memset(&event, 0, sizeof(event));
    event.type = type;
    return event;
}

SDL_Event keyEvent(bool down, SDL_Keycode key, SDL_Keymod mod, bool repeat)
{
    SDL_Event event = sdlEvent(down ? SDL_EVENT_KEY_DOWN : SDL_EVENT_KEY_UP);
    event.key.windowID = 7;
    event.key.key = key;
    event.key.scancode = SDL_SCANCODE_A;
    event.key.mod = mod;
    event.key.down = down;
    event.key.repeat = repeat;
    return event;
}

SDL_Event windowEvent(Uint32 type, Sint32 data1, Sint32 data2)
{
    SDL_Event event = sdlEvent(type);
    event.window.windowID = 3;
    event.window.data1 = data1;
    event.window.data2 = data2;
    return event;
}

// 40 bytes: "abc" then twelve three-byte code points ("€" is E2 82 AC) and a last "x".
const char* const longText = "abc\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC"
                             "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC"
                             "x";

// When delivered is false, check is nullptr and is never called.
struct TranslationCase
{
    const char* name;
    SDL_Event input;
    bool delivered;
    std::function<void(const Event&)> check;
};

TEST(EventTest, TranslatesSdlEvents)
{
    SDL_Event text = sdlEvent(SDL_EVENT_TEXT_INPUT);
    text.text.windowID = 4;
    text.text.text = longText;
    SDL_Event editing = sdlEvent(SDL_EVENT_TEXT_EDITING);
    editing.edit.windowID = 4;
    editing.edit.text = "\xC3\xA4";
    SDL_Event motion = sdlEvent(SDL_EVENT_MOUSE_MOTION);
    motion.motion.windowID = 2;
    motion.motion.which = 5;
    motion.motion.x = 10.5f;
    motion.motion.y = 20.0f;
    motion.motion.xrel = -1.0f;
    motion.motion.yrel = 2.0f;
    SDL_Event touchMotion = motion;
    // SDL's touch mouse id is translated to instance -1 instead of being copied.
    touchMotion.motion.which = SDL_TOUCH_MOUSEID;
    SDL_Event button = sdlEvent(SDL_EVENT_MOUSE_BUTTON_DOWN);
    button.button.windowID = 2;
    button.button.button = SDL_BUTTON_RIGHT;
    button.button.down = true;
    button.button.x = 3.0f;
    button.button.y = 4.0f;
    SDL_Event buttonUp = button;
    buttonUp.type = SDL_EVENT_MOUSE_BUTTON_UP;
    buttonUp.button.down = false;
    SDL_Event wheel = sdlEvent(SDL_EVENT_MOUSE_WHEEL);
    wheel.wheel.windowID = 2;
    wheel.wheel.x = 1.0f;
    wheel.wheel.y = -2.0f;
    wheel.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    SDL_Event flippedWheel = wheel;
    // With the FLIPPED direction, both wheel amounts come out negated: 1 and -2 become -1 and 2.
    flippedWheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    SDL_Event joystickAdded = sdlEvent(SDL_EVENT_JOYSTICK_ADDED);
    joystickAdded.jdevice.which = 42;
    SDL_Event joystickRemoved = sdlEvent(SDL_EVENT_JOYSTICK_REMOVED);
    joystickRemoved.jdevice.which = 42;
    SDL_Event audioAdded = sdlEvent(SDL_EVENT_AUDIO_DEVICE_ADDED);
    audioAdded.adevice.which = 9;

    const TranslationCase cases[] = {
        {"quit", sdlEvent(SDL_EVENT_QUIT), true, [](const Event& e) { EXPECT_EQ(e.type, Event::Quit); }},
        {"close request", windowEvent(SDL_EVENT_WINDOW_CLOSE_REQUESTED, 0, 0), true,
         [](const Event& e) {
             EXPECT_EQ(e.type, Event::Window);
             EXPECT_EQ(e.window.kind, 15);
             EXPECT_EQ(e.window.windowId, 3u);
         }},
        {"resize", windowEvent(SDL_EVENT_WINDOW_RESIZED, 800, 600), true,
         [](const Event& e) {
             EXPECT_EQ(e.window.kind, 5);
             EXPECT_EQ(e.window.data1, 800);
             EXPECT_EQ(e.window.data2, 600);
         }},
        {"pixel size change reads as resize", windowEvent(SDL_EVENT_WINDOW_PIXEL_SIZE_CHANGED, 1600, 1200), true,
         [](const Event& e) {
             // A pixel-size change is delivered as the same kind as a resize, with the pixel size
             // as its data.
             EXPECT_EQ(e.window.kind, 5);
             EXPECT_EQ(e.window.data1, 1600);
         }},
        {"focus lost", windowEvent(SDL_EVENT_WINDOW_FOCUS_LOST, 0, 0), true,
         [](const Event& e) { EXPECT_EQ(e.window.kind, 14); }},
        {"moved", windowEvent(SDL_EVENT_WINDOW_MOVED, 10, 20), true,
         [](const Event& e) {
             EXPECT_EQ(e.window.kind, 4);
             EXPECT_EQ(e.window.data2, 20);
         }},
        {"Escape press", keyEvent(true, SDLK_ESCAPE, SDL_KMOD_NONE, false), true,
         [](const Event& e) {
             EXPECT_EQ(e.type, Event::Keyboard);
             EXPECT_EQ(e.keyboard.kind, 1);
             // The SDL keycode passes through unchanged, and Escape's keycode is 27.
             EXPECT_EQ(e.keyboard.key, 27u);
             EXPECT_EQ(e.keyboard.windowId, 7u);
             EXPECT_TRUE(e.keyboard.pressed);
             EXPECT_FALSE(e.keyboard.repeat);
         }},
        {"Escape release", keyEvent(false, SDLK_ESCAPE, SDL_KMOD_NONE, false), true,
         [](const Event& e) {
             EXPECT_EQ(e.keyboard.key, 27u);
             EXPECT_FALSE(e.keyboard.pressed);
         }},
        {"key with Ctrl and Shift, repeated",
         keyEvent(true, SDLK_A, SDL_Keymod(SDL_KMOD_LCTRL | SDL_KMOD_RSHIFT), true), true,
         [](const Event& e) {
             EXPECT_EQ(e.keyboard.key, static_cast<KeyCode>(SDLK_A));
             EXPECT_EQ(e.keyboard.scancode, static_cast<KeyScancode>(SDL_SCANCODE_A));
             EXPECT_EQ(e.keyboard.modifiers, static_cast<uint32_t>(SDL_KMOD_LCTRL | SDL_KMOD_RSHIFT));
             // Left Ctrl with right Shift matches the rule for either Ctrl, but not the rule for
             // Alt.
             EXPECT_TRUE(keyModifiersMatchRules(e.keyboard.modifiers, SDL_KMOD_CTRL));
             EXPECT_FALSE(keyModifiersMatchRules(e.keyboard.modifiers, SDL_KMOD_ALT));
             EXPECT_TRUE(e.keyboard.repeat);
         }},
        {"text cut at 31 bytes on a code-point boundary", text, true,
         [](const Event& e) {
             EXPECT_EQ(e.keyboard.kind, 3);
             EXPECT_EQ(e.keyboard.windowId, 4u);
             // "abc" + 9 whole euro signs = 30 bytes; the tenth would end at byte 33.
             EXPECT_EQ(std::string(e.keyboard.text), std::string(longText, 30));
         }},
        {"text editing", editing, true,
         [](const Event& e) {
             EXPECT_EQ(e.keyboard.kind, 2);
             EXPECT_STREQ(e.keyboard.text, "\xC3\xA4");
         }},
        {"mouse motion", motion, true,
         [](const Event& e) {
             EXPECT_EQ(e.type, Event::Mouse);
             EXPECT_EQ(e.mouse.kind, 1);
             EXPECT_EQ(e.mouse.instanceId, 5);
             // Mouse coordinates and motion keep their fractions as floats.
             EXPECT_EQ(e.mouse.x, 10.5f);
             EXPECT_EQ(e.mouse.dx, -1.0f);
             EXPECT_EQ(e.mouse.dy, 2.0f);
         }},
        {"touch motion has instance -1", touchMotion, true, [](const Event& e) { EXPECT_EQ(e.mouse.instanceId, -1); }},
        {"button press", button, true,
         [](const Event& e) {
             EXPECT_EQ(e.mouse.kind, 2);
             // SDL numbers the right button 3, and the number is copied as it is.
             EXPECT_EQ(e.mouse.button, 3);
             EXPECT_TRUE(e.mouse.pressed);
             EXPECT_EQ(e.mouse.y, 4.0f);
         }},
        {"button release", buttonUp, true, [](const Event& e) { EXPECT_FALSE(e.mouse.pressed); }},
        {"wheel", wheel, true,
         [](const Event& e) {
             EXPECT_EQ(e.mouse.kind, 3);
             EXPECT_EQ(e.mouse.wheelX, 1.0f);
             EXPECT_EQ(e.mouse.wheelY, -2.0f);
         }},
        {"flipped wheel is un-flipped", flippedWheel, true,
         [](const Event& e) {
             EXPECT_EQ(e.mouse.wheelX, -1.0f);
             EXPECT_EQ(e.mouse.wheelY, 2.0f);
         }},
        {"device added", joystickAdded, true,
         [](const Event& e) {
             EXPECT_EQ(e.type, Event::Device);
             EXPECT_EQ(e.device.kind, 3);
             EXPECT_EQ(e.device.deviceId, 42);
         }},
        {"device removed", joystickRemoved, true, [](const Event& e) { EXPECT_EQ(e.device.kind, 4); }},
        {"audio device skipped", audioAdded, false, nullptr},
        {"window occluded skipped", windowEvent(SDL_EVENT_WINDOW_OCCLUDED, 0, 0), false, nullptr},
        {"finger event skipped", sdlEvent(SDL_EVENT_FINGER_DOWN), false, nullptr},
        {"clipboard update skipped", sdlEvent(SDL_EVENT_CLIPBOARD_UPDATE), false, nullptr},
    };
    for (const TranslationCase& c : cases) {
        SCOPED_TRACE(c.name);
        Event event;
        // Event starts default-constructed, and an undelivered input must leave its type at None.
        EXPECT_EQ(Sdl3::translateSdlEvent(c.input, event), c.delivered);
        if (c.delivered) {
            c.check(event);
        } else {
            EXPECT_EQ(event.type, Event::None);
        }
    }
}

TEST(EventTest, TextFactoryKeepsShortTextAndCutsLongText)
{
    EXPECT_STREQ(Event::text(1, "hello").keyboard.text, "hello");
    // A null text gives an empty string rather than failing.
    EXPECT_STREQ(Event::text(1, nullptr).keyboard.text, "");
    // 31 ASCII bytes fit exactly; the 32nd is cut.
    const std::string ascii(40, 'a');
    EXPECT_EQ(std::string(Event::text(1, ascii.c_str()).keyboard.text), std::string(31, 'a'));
    // A four-byte code point that would straddle the limit is dropped whole.
    const std::string straddling = std::string(29, 'a') + "\xF0\x9F\x98\x80";
    // Twenty-nine bytes plus the four-byte code point would end at byte 33, past 31, so the whole
    // code point is dropped.
    EXPECT_EQ(std::string(Event::text(1, straddling.c_str()).keyboard.text), std::string(29, 'a'));
}

} // namespace
} // namespace Halix
