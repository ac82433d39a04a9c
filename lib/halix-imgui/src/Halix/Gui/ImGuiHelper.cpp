/*
 * Gives each instance its own Dear ImGui context and drives it through the Halix platform backend
 * and the OpenGL 3 renderer. create builds and configures the context. Every later operation first
 * makes that context current, so helpers that interleave on one thread never act on each other's
 * context. destroy takes down what create set up, and the created flag guards every call.
 */
#include <Halix/Gui/ImGuiHelper.h>

#include <Halix/Font/FontFile.h>
#include <Halix/Gui/imgui_impl_halix.h>
#include <Halix/System/UString.h>
#include <Halix/Window/IWindowOpengl.h>

#include <epoxy/gl.h>
#include <imgui.h>
#include <imgui_freetype.h>
#include <imgui_impl_opengl3.h>

#include <vector>

#include <utility>

namespace Halix {

ImGuiHelper::ImGuiHelper() = default;

ImGuiHelper::~ImGuiHelper()
{
    destroy();
}

// std::exchange leaves the source idle, so its destructor's destroy returns at once and the
// context is released only once.
ImGuiHelper::ImGuiHelper(ImGuiHelper&& other) noexcept
    : created(std::exchange(other.created, false))
    , context(std::exchange(other.context, nullptr))
{
}

ImGuiHelper& ImGuiHelper::operator=(ImGuiHelper&& other) noexcept
{
    if (this != &other) {
        // The context held so far is released before the other's is taken, so it needs the OpenGL
        // context current just as destroy does.
        destroy();
        created = std::exchange(other.created, false);
        context = std::exchange(other.context, nullptr);
    }
    return *this;
}

bool ImGuiHelper::create(IWindowOpengl& window, bool saveSettings)
{
    if (created) {
        return false;
    }
    IMGUI_CHECKVERSION();
    // CreateContext leaves an earlier current context current: make the new one current before
    // configuring, so another helper's context is never touched.
    context = ImGui::CreateContext();
    ImGui::SetCurrentContext(context);

    ImGuiIO& io = ImGui::GetIO();
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard | ImGuiConfigFlags_NavEnableGamepad;
    // This is set before any font is added, so every font of this atlas loads unhinted.
    io.Fonts->FontLoaderFlags |= ImGuiFreeTypeLoaderFlags_NoHinting;
    ImGui::StyleColorsDark();
    ImGui_ImplHalix_InitForOpenGL(window, nullptr);
    const UString glslVersion = window.getGlslVersionText();
    ImGui_ImplOpenGL3_Init(glslVersion.c_str());
    if (!saveSettings) {
        // With a null IniFilename, ImGui neither loads nor saves a settings file.
        io.IniFilename = nullptr;
    }
    created = true;
    return true;
}

bool ImGuiHelper::handleEvent(const IWindowOpengl&, const FrameTimestamp&, const Event& event)
{
    if (!created) {
        return false;
    }
    ImGui::SetCurrentContext(context);
    return ImGui_ImplHalix_ProcessEvent(event);
}

void ImGuiHelper::newFrame(IWindowOpengl&, const FrameTimestamp&, bool)
{
    if (!created) {
        return;
    }
    ImGui::SetCurrentContext(context);
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplHalix_NewFrame();
    ImGui::NewFrame();
}

void ImGuiHelper::render(const IWindowOpengl&, const Rect<int>&)
{
    if (!created) {
        return;
    }
    ImGui::SetCurrentContext(context);
    ImGui::Render();
    // The viewport comes from DisplaySize, which ImGui_ImplHalix_NewFrame took from the window,
    // not from the viewport argument, and it stays set after the call.
    const ImVec2 size = ImGui::GetIO().DisplaySize;
    glViewport(0, 0, static_cast<GLsizei>(size.x), static_cast<GLsizei>(size.y));
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void ImGuiHelper::setTextInputKept(bool kept)
{
    if (!created) {
        return;
    }
    ImGui::SetCurrentContext(context);
    ImGui_ImplHalix_SetTextInputKept(kept);
}

void ImGuiHelper::destroy()
{
    if (!created) {
        return;
    }
    ImGui::SetCurrentContext(context);
    // The atlas is cleared while the backends are still installed; then the renderer's GL objects
    // go, and last the platform backend's data.
    ImGui::GetIO().Fonts->Clear();
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplHalix_Shutdown();
    ImGui::DestroyContext(context);
    context = nullptr;
    created = false;
}

ImFont* ImGuiHelper::addFont(const UString& path, float sizePixels, std::string& error)
{
    if (!created) {
        error = "no ImGui context";
        return nullptr;
    }
    ImGui::SetCurrentContext(context);
    std::vector<uint8_t> bytes;
    // On failure, error is left as FontFile::read or FontFile::check set it.
    if (!FontFile::read(path, bytes, error) || !FontFile::check(bytes, error)) {
        return nullptr;
    }
    ImFontConfig config;
    // ImGui keeps a copy of its own.
    config.FontDataOwnedByAtlas = false;
    // bytes is a local that is freed on return, which is why the atlas must not take ownership of
    // it.
    ImFont* font = ImGui::GetIO().Fonts->AddFontFromMemoryTTF(bytes.data(), int(bytes.size()), sizePixels, &config);
    if (font == nullptr) {
        error = "Dear ImGui's FreeType loader refused it";
    }
    return font;
}

ImGuiContext* ImGuiHelper::getContext() const
{
    return context;
}

bool ImGuiHelper::isCreated() const
{
    return created;
}

} // namespace Halix
