#pragma once

// Test support: turns the layer's Event records back into platform events and queues them, so that
// WindowOpengl::pollEvent runs the real translation on them.

#include <Halix/Window/Event.h>

#include <deque>
#include <string>

namespace Halix {

class EventInjector
{
public:
    // Starts video on demand.
    EventInjector();

    // Queues the event, stamped with its key's time or else now; false when the platform refused it.
    bool push(const Event& event);
    // Key press (and release) with the modifier bits held, stamped `timestamp` (ns; 0: now).
    bool pushKey(uint32_t windowId, KeyCode key, uint32_t modifiers, bool pressed, bool repeat = false,
                 uint64_t timestamp = 0);
    // A key's press as the platform reads it from the keyboard: followed by its text only while the
    // window takes text input (the platform makes a key's text when it reads the press, and none
    // while text input is off).
    bool pushTypedKey(uint32_t windowId, KeyCode key, uint32_t modifiers, const char* text, uint64_t timestamp = 0);
    // Removes every queued event.
    void flush();

private:
    // Texts of queued text events: the queue refers to them until they are polled.
    std::deque<std::string> texts;
};

} // namespace Halix
