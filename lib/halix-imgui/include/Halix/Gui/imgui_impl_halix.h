#pragma once

// Dear ImGui platform backend for the window library's IWindowOpengl and Event (in the style of
// Dear ImGui's own platform backends; use it with the OpenGL 3 renderer backend).
//
// Implemented features:
//  [X] Platform: display size, framebuffer scale and frame time from the window and the platform's
//      performance counter.
//  [X] Platform: mouse position, buttons (left, right, middle, two extra), wheel, touch as mouse
//      source; a pointer leaving the window takes effect at the next frame start (when no button
//      is held), so a leave followed by an enter within one frame is no leave.
//  [X] Platform: keyboard keys (keypad told apart by scancode), modifiers, text input, focus.
//  [X] Platform: mouse cursor shape and visibility (io.ConfigFlags |= NoMouseCursorChange opts out).
//  [X] Platform: clipboard, IME text-input area (text input kept on if asked), opening links.
//  [X] Platform: pointer warp when ImGui asks for it (io.WantSetMousePos).
// Missing features:
//  [ ] Platform: gamepad input (the mode is recorded, nothing reads it; HasGamepad is never set).
//  [ ] Platform: multiple viewports, global mouse position, mouse capture.
//
// Every function needs a current ImGui context; all but InitForOpenGL need this backend installed
// on it. One backend instance per context, bound to one window.

#include <Halix/Gui/GuiExport.h>
#include <Halix/Window/Event.h>

#include <imgui.h>

struct SDL_Gamepad;

namespace Halix {
class IWindowOpengl;
} // namespace Halix

enum ImGui_ImplHalix_GamepadMode
{
    ImGui_ImplHalix_GamepadMode_AutoFirst,
    ImGui_ImplHalix_GamepadMode_AutoAll,
    ImGui_ImplHalix_GamepadMode_Manual
};

// Installs the backend on the current context for `window` (which must outlive it); always true.
// The second argument (an OpenGL context) is not used.
HALIX_GUI_API bool ImGui_ImplHalix_InitForOpenGL(Halix::IWindowOpengl& window, void* glContext);
// Frees the window's cursors and the backend data and clears the backend's flags.
HALIX_GUI_API void ImGui_ImplHalix_Shutdown();
// Display size, frame time, a pending pointer leave, pointer warp and cursor; before ImGui::NewFrame.
HALIX_GUI_API void ImGui_ImplHalix_NewFrame();
// Feeds one window event to ImGui; true when it was fed (device events count as fed). Events of
// other windows and kinds not translated return false and leave ImGui untouched.
HALIX_GUI_API bool ImGui_ImplHalix_ProcessEvent(const Halix::Event& event);
// The ImGui key of a key event: keypad keys by scancode, everything else by key code;
// ImGuiKey_None when unlisted.
HALIX_GUI_API ImGuiKey ImGui_ImplHalix_KeyEventToImGuiKey(Halix::KeyCode keyCode, Halix::KeyScancode scancode);
// Kept, the window takes text input also while no ImGui field wants it, so that the keys typed
// before a field takes the keyboard (a popup that opens a few frames after the key that asked for
// it) come with their text: a caller that holds input back until the field is there (the editor
// overlay's paced input) gives the field what was typed for it. Not kept (the start), text input
// is on only while a field wants it.
HALIX_GUI_API void ImGui_ImplHalix_SetTextInputKept(bool kept);
// Records the mode; the gamepads and their count are ignored (no gamepad input is fed).
HALIX_GUI_API void ImGui_ImplHalix_SetGamepadMode(ImGui_ImplHalix_GamepadMode mode,
                                                       SDL_Gamepad** manualGamepadsArray = nullptr,
                                                       int manualGamepadsCount = -1);
