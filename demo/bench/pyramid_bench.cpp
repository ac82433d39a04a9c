// The Tellvik pyramid's frame at 1280x720: 4901 stones in one draw, blended, with the beat clock
// running, rendered into the harness's frame buffer and finished (glFinish), so the figure is the
// GPU's work too (llvmpipe on the headless machines).

#include "support/TellvikFolder.h"

#include "PartHarness.h"

#include <Halix/Render/RenderStats.h>
#include <Halix/Tavorin/Beat/BeatClock.h>

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <string>

namespace {

void pyramidFrame(benchmark::State& state)
{
    Halix::TellvikFolder folder;
    Halix::PartHarness h(Halix::Vector2i(1280, 720), folder.path());
    h.loadBeats(std::string(HALIX_TEST_DATA_DIR) + "/steady-120.beats.json");
    h.load(R"({"type": "tellvik.pyramid", "start": 0, "duration": 8, "params": {"spinStart": 0}})");
    h.create();
    double seconds = 0.0;
    for (auto _ : state) {
        h.setBeatTime(seconds);
        h.render(seconds);
        glFinish();
        seconds += 1.0 / 60.0;
        if (seconds > 8.0) {
            seconds = 0.0;
        }
    }
    Halix::RenderStats::reset();
    h.render(1.0);
    glFinish();
    state.counters["draws"] = 1;
    state.SetLabel(Halix::RenderStats::toString().c_str());
}

} // namespace

BENCHMARK(pyramidFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
