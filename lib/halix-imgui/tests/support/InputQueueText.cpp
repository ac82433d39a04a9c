/*
 * Renders the input events an ImGui context has queued but not yet processed as one line of text,
 * for tests to compare. Each event is formatted by its type and the items are joined with "; ".
 * Floats go through number, mouse sources through sourceName, and any event type not handled here
 * comes out as "other". The queue can also be emptied without processing it.
 */
#include "InputQueueText.h"

#include <imgui_internal.h>

#include <cstdio>

namespace HalixTest {

namespace {

// An unknown source gives "?" so the text can still be compared.
const char* sourceName(ImGuiMouseSource source)
{
    switch (source) {
    case ImGuiMouseSource_Mouse:
        return "mouse";
    case ImGuiMouseSource_TouchScreen:
        return "touch";
    case ImGuiMouseSource_Pen:
        return "pen";
    default:
        return "?";
    }
}

std::string number(float value)
{
    char buffer[32];
    // %g drops trailing zeros: 2.0f gives "2" and -1.5f gives "-1.5".
    std::snprintf(buffer, sizeof(buffer), "%g", static_cast<double>(value));
    return buffer;
}

} // namespace

std::string describeInputQueue(ImGuiContext* context)
{
    std::string text;
    for (const ImGuiInputEvent& event : context->InputEventsQueue) {
        std::string item;
        switch (event.Type) {
        case ImGuiInputEventType_MousePos:
            item = "pos " + number(event.MousePos.PosX) + "," + number(event.MousePos.PosY) + " " +
                   sourceName(event.MousePos.MouseSource);
            break;
        case ImGuiInputEventType_MouseWheel:
            item = "wheel " + number(event.MouseWheel.WheelX) + "," + number(event.MouseWheel.WheelY) + " " +
                   sourceName(event.MouseWheel.MouseSource);
            break;
        case ImGuiInputEventType_MouseButton:
            item = "button " + std::to_string(event.MouseButton.Button) + (event.MouseButton.Down ? " down " : " up ") +
                   sourceName(event.MouseButton.MouseSource);
            break;
        case ImGuiInputEventType_Key:
            item = std::string("key ") + ImGui::GetKeyName(event.Key.Key) + (event.Key.Down ? " down" : " up");
            break;
        case ImGuiInputEventType_Text: {
            char buffer[16];
            // The code point is printed with at least four hex digits: 0xE9 gives "text U+00E9",
            // which fits in the 16-byte buffer.
            std::snprintf(buffer, sizeof(buffer), "text U+%04X", event.Text.Char);
            item = buffer;
            break;
        }
        case ImGuiInputEventType_Focus:
            item = std::string("focus ") + (event.AppFocused.Focused ? "1" : "0");
            break;
        default:
            item = "other";
            break;
        }
        // The separator goes only between items, so an empty queue gives an empty string.
        text += (text.empty() ? "" : "; ") + item;
    }
    return text;
}

void clearInputQueue(ImGuiContext* context)
{
    // The events are dropped unprocessed, leaving ImGui's processed input state as it was.
    context->InputEventsQueue.resize(0);
}

} // namespace HalixTest
