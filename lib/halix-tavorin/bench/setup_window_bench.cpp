// One ImGui frame of the setup window (new frame, the window's widgets, render) in a 400 x 445
// window with the project's font and a 350 x 175 logo, as the setup window shows them. glFinish
// ends every iteration, so the figure includes the GPU's (llvmpipe's) work.
//
// Runs headless (SDL's offscreen driver unless SDL_VIDEO_DRIVER says otherwise).

#include <Halix/Gpu/Texture.h>
#include <Halix/Gpu/TextureParameters.h>
#include <Halix/Image/Image.h>
#include <Halix/Render/Render.h>
#include <Halix/Tavorin/Settings/TavorinSetupDialogSettings.h>
#include <Halix/Tavorin/Setup/TavorinSetupDialog.h>

#include <GlHarness.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <imgui.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace Halix {

// Reaches the dialog's setup-window steps (a friend of the dialog).
class TavorinSetupDialogTest {
public:
    TavorinSetupDialogTest()
    {
        setenv("SDL_VIDEO_DRIVER", "offscreen", 0);
        setenv("SDL_AUDIO_DRIVER", "dummy", 0);
        setenv("HALIX_NO_MSGBOX", "1", 0);
        harness = std::make_unique<GlHarness>(Vector2i(400, 445));
        dialog.init();
        dialog.processArgs({"setup_window_bench", "-w"});
        look.importJson(JsonPath());
        look.startButtonText = "Start";
        look.quitButtonText = "Cancel";

        WindowOpengl& window = harness->getWindow();
        dialog.windowSize = Vector2i(400, 445);
        dialog.imguiHelper.create(window, false);
        ImGui::SetCurrentContext(dialog.imguiHelper.getContext());
        look.style.applyStyleToImGui();
        dialog.fontDefault = ImGui::GetIO().Fonts->AddFontFromFileTTF(HALIX_FONT_FILE, 18.0f);
        dialog.fontLarge = ImGui::GetIO().Fonts->AddFontFromFileTTF(HALIX_FONT_FILE, 28.0f);
        Image logo;
        logo.create(1000, 500, true, AspectRatio(), RgbaColorf(0.9f, 0.5f, 0.1f, 1.0f));
        dialog.logoTexture = std::make_unique<Texture>();
        dialog.logoTexture->createFromImage(window, logo, TextureParameters());
        dialog.logoSize = Vector2f(350.0f, 175.0f);
        ImGui::GetIO().ConfigNavCursorVisibleAlways = true;
    }

    ~TavorinSetupDialogTest()
    {
        harness->bindTarget();
        dialog.logoTexture.reset();
        dialog.imguiHelper.destroy();
    }

    void frame()
    {
        WindowOpengl& window = harness->getWindow();
        harness->bindTarget();
        dialog.imguiHelper.newFrame(window, FrameTimestamp(), false);
        glDisable(GL_BLEND);
        glBlendEquation(GL_FUNC_ADD);
        bool quitted = false;
        bool continueStart = false;
        dialog.runSetupGui(quitted, continueStart, look);
        Render::clearScreen(look.backgroundColor, true, true);
        dialog.imguiHelper.render(window, window.getDrawableViewporti());
        glFinish();
    }

private:
    std::unique_ptr<GlHarness> harness;
    TavorinSetupDialog dialog{"data/tavorin.json", "Tavorin"};
    TavorinSetupDialogSettings look;
};

} // namespace Halix

namespace {

void BM_SetupWindowFrame(benchmark::State& state)
{
    Halix::TavorinSetupDialogTest setup;
    // The first frames build the font atlas and the renderer's objects.
    for (int i = 0; i < 3; ++i) {
        setup.frame();
    }
    for (auto _ : state) {
        setup.frame();
    }
}
BENCHMARK(BM_SetupWindowFrame)->Unit(benchmark::kMicrosecond);

} // namespace
