#pragma once

#include <Halix/Gui/GuiExport.h>
#include <Halix/Math/Rect.h>
#include <Halix/Window/Event.h>
#include <Halix/Window/FrameTimestamp.h>

#include <string>

struct ImFont;
struct ImGuiContext;

namespace Halix {

class IWindowOpengl;
class UString;

// One Dear ImGui context bound to one window, with the window library's platform backend
// (imgui_impl_halix) and Dear ImGui's OpenGL 3 renderer installed on it. Each user (the setup
// window, the editor overlay, a running "halix.imguitest" part) owns its own instance; several can
// share a window. ImGui's current context is global, so every operation first makes its own
// context current; ImGui calls of the caller between newFrame and render reach this context.
//
// Per frame: handleEvent for every window event, newFrame, the caller's widgets, render. A caller
// that themes its windows does so after create with getContext() made current, and adds fonts
// through addFont. Fonts are read by Dear ImGui's FreeType loader, unhinted (as they looked
// before ImGui read fonts with FreeType, and no program of the font file runs).
// The window and its OpenGL context must outlive the created state (destroy frees the window's
// cursors and GL objects); the OpenGL context must be current for create, render and destroy.
//
// handleEvent (false), newFrame and render do nothing on an idle helper.
// Not copyable; a move hands the context over and leaves the source idle.
class HALIX_GUI_API ImGuiHelper
{
public:
    ImGuiHelper();
    ~ImGuiHelper();
    ImGuiHelper(ImGuiHelper&& other) noexcept;
    ImGuiHelper& operator=(ImGuiHelper&& other) noexcept;
    ImGuiHelper(const ImGuiHelper&) = delete;
    ImGuiHelper& operator=(const ImGuiHelper&) = delete;

    // Builds the context for the window and leaves it current; false (and nothing changed) when
    // already created. `saveSettings` keeps ImGui's settings file ("imgui.ini") on; false (what
    // every caller passes) switches it off.
    bool create(IWindowOpengl& window, bool saveSettings);
    // True when ImGui took the event. Only the event is used.
    bool handleEvent(const IWindowOpengl& window, const FrameTimestamp& time, const Event& event);
    // Starts a frame. The arguments are not used: the frame time comes from the platform counter.
    void newFrame(IWindowOpengl& window, const FrameTimestamp& time, bool unused);
    // Ends the frame and draws it into the bound frame buffer with a viewport of ImGui's display
    // size. Clear colour, depth and blend state are the caller's. The arguments are not used.
    void render(const IWindowOpengl& window, const Rect<int>& viewport);
    // Releases the context; nothing when not created.
    void destroy();

    // Adds the font file at `sizePixels` to this context's font atlas (the first font added is
    // the context's default). The file is read and checked with FreeType first (FontFile); null
    // with `error` set when it cannot be read, the check refuses it, or ImGui does not take it.
    // Leaves the context current.
    ImFont* addFont(const UString& path, float sizePixels, std::string& error);

    // Text input stays on while no field wants it (ImGui_ImplHalix_SetTextInputKept); nothing on
    // an idle helper.
    void setTextInputKept(bool kept);

    // Null before create.
    ImGuiContext* getContext() const;
    bool isCreated() const;

private:
    bool created = false;
    ImGuiContext* context = nullptr;
};

} // namespace Halix
