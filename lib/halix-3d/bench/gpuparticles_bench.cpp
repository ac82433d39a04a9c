// GPU particles: one update and one render of 100,000 particles at 320 x 180 (llvmpipe headless:
// run with SDL_VIDEO_DRIVER=offscreen). glFinish makes each iteration include the GPU's work.

#include <Halix/Camera/CameraTarget.h>
#include <Halix/Particle/GpuParticleSystem.h>
#include <Halix/Render/Render.h>

#include "GlHarness.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

namespace {

void BM_GpuParticlesUpdateRender100k(benchmark::State& state)
{
    // The harness supplies the GL window on which Render, the camera and the particle system are
    // all created, so it is built first.
    Halix::GlHarness harness(Halix::Vector2i(320, 180));
    Halix::Render::create(harness.getWindow(), HALIX_ENGINE_SHADER_DIR, HALIX_ENGINE_SHADER_DIR);
    Halix::CameraTarget camera;
    camera.create(&harness.getWindow(), "bench/camera", false);
    camera.setProjectionPerspective(60.0f, Halix::Range<float>(0.1f, 100.0f));
    // Eye at (0, 1.5, 5) looking along -z at (0, 1.5, 0), with y up, under the perspective of 60
    // and depth range 0.1 to 100 set above.
    camera.reset(Halix::Vector3f(0, 1.5f, 5), Halix::Vector3f(0, 1.5f, 0), Halix::Vector3f(0, 1, 0));
    Halix::GpuParticleParams params;
    params.maxParticles = 100000;
    Halix::GpuParticleSystem fountain;
    fountain.create(harness.getWindow(), params, Halix::Render::getEngineShaderFolder(), "");
    // Time advances one 60 Hz step per iteration, so after 60 iterations update sees t = 1.
    float t = 0.0f;
    for (auto _ : state) {
        t += 1.0f / 60.0f;
        glClear(GL_COLOR_BUFFER_BIT);
        fountain.update(1.0f / 60.0f, t, params);
        fountain.render(harness.getWindow(), camera, params);
        glFinish();
    }
    fountain.destroy();
    camera.destroy();
    Halix::Render::destroy();
}
// UseRealTime measures wall-clock time rather than CPU time, so the GPU work awaited in glFinish
// counts.
BENCHMARK(BM_GpuParticlesUpdateRender100k)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
