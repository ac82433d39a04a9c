// The post-processing graph at 1280x720: one frame of a four-node graph (an inverting node on the
// scene, a node mixing it with the feedback image, a node writing beat and custom uniforms, a
// copy node as output; six full-screen draws with the final and feedback copies) against one
// full-screen pass-through copy. glFinish ends every iteration, so the figures include the GPU's
// work. The allocation counter must stay at zero in the timed loop: a frame that allocates fails.
//
// Runs headless (SDL's offscreen driver unless SDL_VIDEO_DRIVER says otherwise).

#include <Halix/Gpu/Fbo.h>
#include <Halix/Gpu/ResourceManager.h>
#include <Halix/Gpu/Texture.h>
#include <Halix/Gpu/TextureParameters.h>
#include <Halix/Render/ShaderAttribute.h>
#include <Halix/Render/ShaderProgram.h>
#include <Halix/Render/Vao.h>
#include <Halix/System/File.h>
#include <Halix/Tavorin/PostFx/PostProcessGraph.h>
#include <Halix/Tavorin/Settings/DemoPaths.h>

#include "support/AllocationCounter.h"

#include <GlHarness.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

using namespace Halix;

namespace {

const Vector2i resolution(1280, 720);

TextureParameters colorParameters()
{
    return TextureParameters("iChannel0", TexturePixelFormat::Rgb, MinFilter::Linear, MagFilter::Linear,
                             WrapStyle::ClampToEdge, WrapStyle::ClampToEdge, false);
}

// One window and one scene buffer for the whole run.
struct Context {
    Context()
    {
        setenv("SDL_VIDEO_DRIVER", "offscreen", 0);
        setenv("HALIX_NO_MSGBOX", "1", 0);
        harness = std::make_unique<GlHarness>(resolution);
        window = &harness->getWindow();
        scene = window->getResourceManager().createFbo(window, "bench/scene");
        scene->createColorTexture(colorParameters(), 0, 0);
        target = window->getResourceManager().createFbo(window, "bench/target");
        target->createColorTexture(colorParameters(), 0, 0);
        const std::filesystem::path base(File::getBasePath().c_str());
        paths.shadersHalix = "data/shaders/halix/";
        paths.shaders = UString(
            (std::filesystem::relative(std::string(HALIX_TEST_DATA_DIR) + "/shaders/postfx", base).string() + "/")
                .c_str());
    }

    std::unique_ptr<GlHarness> harness;
    IWindowOpengl* window = nullptr;
    Fbo* scene = nullptr;
    Fbo* target = nullptr;
    DemoPaths paths;
};

Context& context()
{
    static Context instance;
    return instance;
}

PostFxNodeParam node(const char* name, const char* frag, std::initializer_list<const char*> inputs)
{
    PostFxNodeParam result;
    result.name = name;
    result.frag = frag;
    for (const char* input : inputs) {
        result.inputs.emplace_back(input);
    }
    return result;
}

void reportAllocations(benchmark::State& state, const HalixTest::AllocationCounter& counter)
{
    const std::size_t allocations = counter.count();
    state.counters["allocations"] = static_cast<double>(allocations);
    if (allocations != 0) {
        state.SkipWithError("the frame path allocated");
    }
}

void BM_GraphFourNodes(benchmark::State& state)
{
    Context& c = context();
    PostFxParam param;
    PostFxNodeParam tinted = node("c", "beat-uniforms.frag", {});
    tinted.uniforms = {{"uTint", {0.1f, 0.2f, 0.3f}}};
    param.nodes = {node("a", "invert.frag", {"demo"}), node("b", "mix-feedback.frag", {"a", "feedback"}), tinted,
                   node("d", "", {"b"})};
    param.output = "d";
    PostProcessGraph graph;
    graph.create(*c.window, param, &c.paths);
    // The first frame settles the programs' uniform caches.
    graph.apply(*c.window, *c.scene, 0.0f);
    glFinish();

    float time = 0.0f;
    const HalixTest::AllocationCounter counter;
    for (auto _ : state) {
        time += 1.0f / 60.0f;
        graph.apply(*c.window, *c.scene, time);
        glFinish();
    }
    reportAllocations(state, counter);
    graph.destroy();
}
BENCHMARK(BM_GraphFourNodes)->Unit(benchmark::kMicrosecond);

// What the graph's copy passes cost each: the engine's pass-through program drawing the scene into
// another buffer once.
void BM_SinglePassthroughCopy(benchmark::State& state)
{
    Context& c = context();
    Vao quad("bench/quad");
    const float positions[] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
    const float uvs[] = {0, 0, 1, 0, 1, 1, 0, 1};
    const uint32_t indices[] = {0, 1, 2, 0, 2, 3};
    quad.create(PrimitiveType::Triangles);
    quad.appendDataf(ShaderAttribute::Position, positions, 4, 3);
    quad.appendDataf(ShaderAttribute::Uv, uvs, 4, 2);
    quad.appendIndices(indices, 6);
    quad.applyAppendedData(GL_STATIC_DRAW);
    ShaderProgram passthrough;
    passthrough.createFromFiles(c.paths.pathShadersHalix() + "render/postfx/postfx.330.vert",
                                c.paths.pathShadersHalix() + "render/postfx/passthrough.330.frag", true);
    passthrough.linkProgram();
    const UString resolutionName("iResolution");
    const UString channelName("iChannel0");
    const auto copy = [&]() {
        c.target->bind();
        c.target->applyViewport();
        passthrough.useProgram();
        passthrough.setUniformf(resolutionName, static_cast<float>(resolution.x), static_cast<float>(resolution.y),
                                false);
        passthrough.setUniformi(channelName, 0, false);
        c.window->setActiveTextureUnit(0);
        c.scene->getColorReadTexture(0, 0)->bind();
        quad.render();
        c.target->unbind();
        glFinish();
    };
    copy();

    const HalixTest::AllocationCounter counter;
    for (auto _ : state) {
        copy();
    }
    reportAllocations(state, counter);
}
BENCHMARK(BM_SinglePassthroughCopy)->Unit(benchmark::kMicrosecond);

} // namespace
