// One frame of each text and sprite part at 1280x720, built from an inline entry through the part
// harness (hidden window, render target of that size): the frame is the player's update and
// render at an advancing part time, with glFinish at the end of every iteration so the figures
// include the GPU's work. The allocation counter reports whether the frame path allocated.
//
// Runs headless (SDL's offscreen driver unless SDL_VIDEO_DRIVER says otherwise).

#include "PartHarness.h"
#include "support/AllocationCounter.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <memory>
#include <string>

using namespace Halix;

namespace {

void runPart(benchmark::State& state, const char* entry, double start, double period)
{
    setenv("SDL_VIDEO_DRIVER", "offscreen", 0);
    setenv("HALIX_NO_MSGBOX", "1", 0);
    PartHarness h(Vector2i(1280, 720));
    h.load(entry);
    h.create();
    // A few frames first: programs, buffers and the text copies reach their size.
    double t = start;
    for (int i = 0; i < 3; ++i) {
        h.render(t + period);
        h.render(t);
    }
    glFinish();
    const HalixTest::AllocationCounter counter;
    for (auto _ : state) {
        t += 1.0 / 60.0;
        if (t > start + period) {
            t = start;
        }
        h.render(t);
        glFinish();
    }
    state.counters["allocations"] = static_cast<double>(counter.count());
    h.destroy();
}

void BM_TextDefaultBlock(benchmark::State& state)
{
    runPart(state, R"({"type": "halix.text", "params": {"relativeCharacterSize": [0.03, 0.03]}})", 0.0, 10.0);
}
BENCHMARK(BM_TextDefaultBlock)->Unit(benchmark::kMicrosecond);

void BM_TextReveal(benchmark::State& state)
{
    runPart(state,
            R"({"type": "halix.text", "params": {"relativeCharacterSize": [0.03, 0.03],
                "revealCharactersPerSecond": 40}})",
            0.0, 4.0);
}
BENCHMARK(BM_TextReveal)->Unit(benchmark::kMicrosecond);

void BM_SimpleScrollerDefault(benchmark::State& state)
{
    runPart(state, R"({"type": "halix.simplescroller"})", 2.5, 100.0);
}
BENCHMARK(BM_SimpleScrollerDefault)->Unit(benchmark::kMicrosecond);

void BM_TruetypeDefault(benchmark::State& state)
{
    runPart(state, R"({"type": "halix.truetype"})", 0.0, 10.0);
}
BENCHMARK(BM_TruetypeDefault)->Unit(benchmark::kMicrosecond);

void BM_TruetypeRevealOutline(benchmark::State& state)
{
    runPart(state,
            R"({"type": "halix.truetype", "params": {"style": "fillOutline", "revealCharactersPerSecond": 4,
                "text": "Halix demo toolkit\nTrueType text", "relativeCharacterSize": [0.06, 0.06]}})",
            0.0, 10.0);
}
BENCHMARK(BM_TruetypeRevealOutline)->Unit(benchmark::kMicrosecond);

void BM_Sprites3dThree(benchmark::State& state)
{
    runPart(state,
            R"({"type": "halix.sprites3d", "params": {"camera": {"position": [0, 0, 2]}, "sprites3d": [
                {"texture": {"source": "acid.png"}, "blend": "None", "position": [-0.5, 0, 0], "yaw": 20},
                {"texture": {"source": "crate/crate-diffuse.png"}, "blend": "Additive", "position": [0, 0, 0.1]},
                {"texture": {"source": "fallback.png"}, "blend": "Transcluent", "alpha": 0.5,
                 "position": [0.5, 0, 0.2], "roll": {"interpolationType": "Linear",
                 "keyframes": [{"time": 0, "value": 0}, {"time": 10, "value": 360}]}}]}})",
            0.0, 10.0);
}
BENCHMARK(BM_Sprites3dThree)->Unit(benchmark::kMicrosecond);

} // namespace
