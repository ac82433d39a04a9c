// The frostane311.egajs part at its default 320 x 200 framebuffer: one render, that is the script
// call, the palette expansion into the texture's CPU copy, the upload and the sprite draw (160 x 90
// target), with glFinish so the GPU's share is included. Two scripts: one that writes nothing
// (the part's own cost) and one that writes every index from a row table (a full-frame effect).
// The counter "allocations" counts C++ allocations in the timed loop; it must stay at zero.
//
// Runs headless (SDL's offscreen driver unless SDL_VIDEO_DRIVER says otherwise).

#include <Halix/System/File.h>
#include <Halix/Tavorin/Player/DemoPart.h>

#include "PartHarness.h"
#include "support/AllocationCounter.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

using namespace Halix;

namespace {

const char* const emptyScript = "function (t, fb, first) {}";
const char* const fullFrameScript = R"(function (t, fb, first) {
    var k = Math.floor(t * 60), o = 0;
    for (var y = 0; y < 200; y++) {
        var c = (y + k) & 15;
        for (var x = 0; x < 320; x++) fb[o++] = (c + (x >> 4)) & 15;
    }
})";

void renderFrames(benchmark::State& state, const char* scriptText)
{
    setenv("SDL_VIDEO_DRIVER", "offscreen", 0);
    setenv("HALIX_NO_MSGBOX", "1", 0);
    const std::string name = "egajs-bench-" + std::to_string(getpid()) + ".js";
    const std::filesystem::path script = std::filesystem::path(File::getBasePath().c_str()) / "data" / "js" / name;
    std::filesystem::create_directories(script.parent_path());
    std::ofstream(script, std::ios::binary) << scriptText;
    {
        PartHarness harness;
        harness.load(R"({"name": "ega", "type": "frostane311.egajs", "start": 0, "duration": 10,
                         "params": {"source": ")" + name + "\"}}");
        harness.create();
        harness.render(0.0);
        glFinish();

        double time = 0.0;
        const HalixTest::AllocationCounter counter;
        for (auto _ : state) {
            time += 1.0 / 60.0;
            const FrameTimestamp frame(0, 0, Timestamp::microseconds(16667),
                                       Timestamp::microseconds(static_cast<int64_t>(time * 1e6)),
                                       Timestamp::microseconds(16667), 1.0 / 60.0);
            harness.part().render(harness.window(), frame);
            glFinish();
        }
        const std::size_t allocations = counter.count();
        state.counters["allocations"] = static_cast<double>(allocations);
        if (allocations != 0) {
            state.SkipWithError("the frame path allocated");
        }
    }
    std::filesystem::remove(script);
}

void BM_EgaJsRenderEmptyScript(benchmark::State& state)
{
    renderFrames(state, emptyScript);
}
BENCHMARK(BM_EgaJsRenderEmptyScript)->Unit(benchmark::kMicrosecond);

void BM_EgaJsRenderFullFrameScript(benchmark::State& state)
{
    renderFrames(state, fullFrameScript);
}
BENCHMARK(BM_EgaJsRenderFullFrameScript)->Unit(benchmark::kMicrosecond);

} // namespace
