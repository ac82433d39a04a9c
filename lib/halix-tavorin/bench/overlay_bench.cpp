// One frame of the editor overlay at 1280x720 in the editor view (menu bar, main view, controls,
// right panel and the timeline): a demo of 2,000 parts against a demo of one part, in the same
// run. glFinish ends every iteration, so the figures include the GPU's work.
//
// Runs headless (SDL's offscreen driver unless SDL_VIDEO_DRIVER says otherwise).

#include <Halix/Input/InputManager.h>
#include <Halix/System/File.h>
#include <Halix/Tavorin/DemoPlayer.h>
#include <Halix/Tavorin/TavorinUi.h>

#include "support/OverlayFakes.h"

#include <GlHarness.h>
#include <benchmark/benchmark.h>
#include <imgui.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

using namespace Halix;

namespace {

const Vector2i resolution(1280, 720);

struct Context {
    Context()
    {
        setenv("SDL_VIDEO_DRIVER", "offscreen", 0);
        setenv("HALIX_NO_MSGBOX", "1", 0);
        harness = std::make_unique<GlHarness>(resolution);
        InputManager::instance().create();
        folder = std::filesystem::path(File::getBasePath().c_str()) / "data" /
                 ("overlay-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
    }
    ~Context()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // A demo of `parts` one-second parts one after the other, named relative to the base path.
    std::string writeDemo(int parts)
    {
        const std::string name = "demo-" + std::to_string(parts) + ".json";
        std::ofstream out(folder / name);
        out << "{ \"format\": \"Tavorin04\", \"general\": { \"duration\": " << parts << " },\n"
            << "  \"paths\": { \"gui\": \"../gui\", \"guiFonts\": \"../gui/fonts\", \"guiIcons\": \"../gui/icons\","
            << " \"guiStyles\": \"../gui/styles\" },\n  \"demoparts\": [\n";
        for (int i = 0; i < parts; ++i) {
            out << "    { \"name\": \"part " << i << "\", \"type\": \"halix.clearscreen\", \"start\": " << i
                << ", \"duration\": 1 }" << (i + 1 < parts ? ",\n" : "\n");
        }
        out << "  ]\n}\n";
        return "data/" + folder.filename().string() + "/" + name;
    }

    std::unique_ptr<GlHarness> harness;
    std::filesystem::path folder;
};

Context& context()
{
    static Context instance;
    return instance;
}

void overlayFrame(benchmark::State& state)
{
    Context& c = context();
    const int parts = static_cast<int>(state.range(0));
    DemoPlayer player;
    player.createFromFile(c.writeDemo(parts).c_str());
    HalixTest::FakeApp app;
    TavorinUi ui(app, player);
    WindowOpengl& window = c.harness->getWindow();
    ui.create(window);
    // The whole demo in view: every bar is drawn.
    TavorinUi::viewWidthSeconds = static_cast<float>(parts) * 1.15f;
    FrameTimestamp time;
    for (int i = 0; i < 3; ++i) {
        c.harness->bindTarget();
        ui.render(window, time);
    }
    glFinish();
    for (auto _ : state) {
        c.harness->bindTarget();
        ui.render(window, time);
        glFinish();
    }
    ImGui::SetCurrentContext(ui.getImGuiContext());
    state.counters["vertices"] = static_cast<double>(ImGui::GetDrawData()->TotalVtxCount);
    ui.destroy();
    player.destroy();
}

} // namespace

BENCHMARK(overlayFrame)->Arg(1)->Arg(2000)->Unit(benchmark::kMillisecond);
