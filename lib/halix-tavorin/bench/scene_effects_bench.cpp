// One frame of each built-in scene effect at 1280x720: image viewer, random background, 3D object
// (cube, sphere, glTF model), heightmap, CPU particles and the GPU fountain. Each benchmark builds
// its part through the factory in a hidden window (the part harness), renders a few frames to
// warm up, then times frames at advancing part times; glFinish ends every iteration, so the
// figures include the GPU's work. The "allocations" counter gives the allocations per frame of
// the part's render path with the harness's own steps (which allocate nothing).
//
// Runs headless (SDL's offscreen driver unless SDL_VIDEO_DRIVER says otherwise).

#include <Halix/Tavorin/Player/DemoPart.h>

#include "PartHarness.h"
#include "support/AllocationCounter.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <string>

using namespace Halix;

namespace {

const Vector2i resolution(1280, 720);

void renderFrames(benchmark::State& state, const std::string& entry)
{
    setenv("SDL_VIDEO_DRIVER", "offscreen", 0);
    setenv("HALIX_NO_MSGBOX", "1", 0);
    PartHarness harness(resolution);
    harness.load(entry);
    harness.create();
    double seconds = 0.0;
    for (int i = 0; i < 5; ++i) {
        harness.render(seconds);
        seconds += 1.0 / 60.0;
    }
    glFinish();
    std::size_t allocations = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        const HalixTest::AllocationCounter counter;
        harness.render(seconds);
        glFinish();
        allocations += counter.count();
        seconds += 1.0 / 60.0;
        ++frames;
    }
    state.counters["allocations"] = frames > 0 ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
}

void BM_ImageViewer(benchmark::State& state)
{
    renderFrames(state, R"({"type": "halix.imageviewer", "params": {"texture": {"source": "acid.png"},
        "angle": {"interpolationType": "Linear", "keyframes": [{"time": 0, "value": 0}, {"time": 10, "value": 360}]}}})");
}
BENCHMARK(BM_ImageViewer)->Unit(benchmark::kMicrosecond);

void BM_RandomBackground(benchmark::State& state)
{
    renderFrames(state, R"({"type": "halix.randombackground", "params": {"sourcePath": "crate"}})");
}
BENCHMARK(BM_RandomBackground)->Unit(benchmark::kMicrosecond);

void BM_Object3dCube(benchmark::State& state)
{
    renderFrames(state, R"({"type": "halix.object3d", "params": {"rotation": {"interpolationType": "Linear",
        "keyframes": [{"time": 0, "value": [0, 0, 0]}, {"time": 10, "value": [360, 720, 0]}]}}})");
}
BENCHMARK(BM_Object3dCube)->Unit(benchmark::kMicrosecond);

void BM_Object3dSphere(benchmark::State& state)
{
    renderFrames(state, R"({"type": "halix.object3d", "params": {"shape": "sphere", "size": [1.5, 1.5, 1.5]}})");
}
BENCHMARK(BM_Object3dSphere)->Unit(benchmark::kMicrosecond);

void BM_Object3dModel(benchmark::State& state)
{
    renderFrames(state, R"({"type": "halix.object3d", "params": {"model": "tmp/gltf/Cube/Cube.glt",
        "textureSwaps": [{"time": 0, "source": "acid.png"}]}})");
}
BENCHMARK(BM_Object3dModel)->Unit(benchmark::kMicrosecond);

void BM_Heightmap(benchmark::State& state)
{
    renderFrames(state, R"({"type": "halix.heightmap", "params": {"gridSize": {"x": 64, "y": 64}}})");
}
BENCHMARK(BM_Heightmap)->Unit(benchmark::kMicrosecond);

void BM_Particles(benchmark::State& state)
{
    renderFrames(state, R"({"type": "halix.particles", "params": {"particles": {"maxParticles": 10000},
        "sequencer": {"type": "Constant", "rate": 5000}}})");
}
BENCHMARK(BM_Particles)->Unit(benchmark::kMicrosecond);

void BM_GpuParticles(benchmark::State& state)
{
    renderFrames(state, R"({"type": "halix.gpuparticles", "params": {"clear": {"color": [0, 0, 0, 1]}}})");
}
BENCHMARK(BM_GpuParticles)->Unit(benchmark::kMicrosecond);

} // namespace
