#include <Halix/Tavorin/PostFx/PostProcessGraph.h>

#include <Halix/Gpu/Fbo.h>
#include <Halix/Gpu/ResourceManager.h>
#include <Halix/Gpu/TextureParameters.h>
#include <Halix/System/Exceptions.h>
#include <Halix/System/File.h>
#include <Halix/Tavorin/Beat/BeatClock.h>
#include <Halix/Tavorin/Settings/DemoPaths.h>

#include "support/AllocationCounter.h"

#include <GlHarness.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

using namespace Halix;

namespace {

// The scene the player would have rendered: four quadrants of different colours, so that a pass
// that flips or shifts the picture shows.
const std::array<Pixel, 4> sceneColors = {
    Pixel{51, 102, 153, 255},  // top left
    Pixel{204, 51, 102, 255},  // top right
    Pixel{0, 255, 128, 255},   // bottom left
    Pixel{255, 204, 0, 255},   // bottom right
};

Pixel inverted(const Pixel& p) { return Pixel{255 - p.r, 255 - p.g, 255 - p.b, 255}; }

std::array<Pixel, 4> each(const std::array<Pixel, 4>& pixels, Pixel (*change)(const Pixel&))
{
    std::array<Pixel, 4> result;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        result[i] = change(pixels[i]);
    }
    return result;
}

Pixel same(const Pixel& p) { return p; }

PostFxNodeParam node(const char* name, const char* frag, std::vector<const char*> inputs)
{
    PostFxNodeParam result;
    result.name = name;
    result.frag = frag;
    for (const char* input : inputs) {
        result.inputs.emplace_back(input);
    }
    return result;
}

PostFxParam graphOf(std::vector<PostFxNodeParam> nodes, const char* output)
{
    PostFxParam param;
    param.nodes = std::move(nodes);
    param.output = output;
    return param;
}

class PostProcessGraphGLTest : public GlTest {
protected:
    static void SetUpTestSuite()
    {
        suiteResolution = Vector2i(32, 32);
        GlTest::SetUpTestSuite();
    }

    void SetUp() override
    {
        GlTest::SetUp();
        window = &harness().getWindow();
        scene = window->getResourceManager().createFbo(window, "test/scene");
        scene->createColorTexture(TextureParameters("iChannel0", TexturePixelFormat::Rgb, MinFilter::Linear,
                                                    MagFilter::Linear, WrapStyle::ClampToEdge,
                                                    WrapStyle::ClampToEdge, false),
                                  0, 0);
        // The getters put the program's folder in front of every member.
        const std::filesystem::path base(File::getBasePath().c_str());
        paths.shadersHalix = "data/shaders/halix/";
        paths.shaders = UString(
            (std::filesystem::relative(std::string(HALIX_TEST_DATA_DIR) + "/shaders/postfx", base).string() + "/")
                .c_str());
        fboCountBefore = window->getResourceManager().getFboCount();
    }

    void TearDown() override
    {
        graph.destroy();
        EXPECT_EQ(window->getResourceManager().getFboCount(), fboCountBefore) << "buffers left behind";
        BeatClock::instance().clear();
        // Failed tests save the scene buffer's picture.
        scene->bind();
        GlTest::TearDown();
        window->getResourceManager().destroyFbo(scene);
    }

    // Draws the four quadrants into the scene buffer and leaves it unbound, as the player does.
    void renderScene()
    {
        scene->bind();
        scene->applyViewport();
        glEnable(GL_SCISSOR_TEST);
        for (std::size_t i = 0; i < sceneColors.size(); ++i) {
            // GL counts rows from the bottom: the top quadrants start at row 16.
            glScissor(i % 2 == 0 ? 0 : 16, i < 2 ? 16 : 0, 16, 16);
            glClearColor(sceneColors[i].r / 255.0f, sceneColors[i].g / 255.0f, sceneColors[i].b / 255.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        scene->unbind();
    }

    // Checks the middle of every quadrant of the frame the graph hands on.
    void expectScene(const std::array<Pixel, 4>& expected, int tolerance = 2)
    {
        expectBuffer(graph.getFrame(*scene), expected, tolerance);
    }

    void expectBuffer(Fbo& buffer, const std::array<Pixel, 4>& expected, int tolerance = 2)
    {
        buffer.bind();
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const int x = i % 2 == 0 ? 8 : 24;
            const int y = i < 2 ? 8 : 24;
            EXPECT_TRUE(harness().expectPixel(x, y, expected[i], tolerance)) << "quadrant " << i;
        }
        buffer.unbind();
    }

    void expectUniform(const Pixel& expected, int tolerance = 2)
    {
        expectScene({expected, expected, expected, expected}, tolerance);
    }

    IWindowOpengl* window = nullptr;
    Fbo* scene = nullptr;
    DemoPaths paths;
    PostProcessGraph graph;
    std::size_t fboCountBefore = 0;
};

} // namespace

TEST_F(PostProcessGraphGLTest, InvertedChainWithFeedbackOverTwoFrames)
{
    // a = 1 - scene; b = a / 2 + previous result / 2.
    graph.create(*window,
                 graphOf({node("a", "invert.frag", {"demo"}), node("b", "mix-feedback.frag", {"a", "feedback"})}, "b"),
                 &paths);
    ASSERT_TRUE(graph.isCreated());
    // Two node buffers, the feedback buffer and the two outputs.
    EXPECT_EQ(window->getResourceManager().getFboCount(), fboCountBefore + 5);

    const auto scaled = [](const std::array<Pixel, 4>& pixels, float factor) {
        std::array<Pixel, 4> result;
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            result[i] = Pixel{static_cast<int>(std::lround(pixels[i].r * factor)),
                              static_cast<int>(std::lround(pixels[i].g * factor)),
                              static_cast<int>(std::lround(pixels[i].b * factor)), 255};
        }
        return result;
    };
    const std::array<Pixel, 4> negative = each(sceneColors, inverted);

    // The feedback buffer starts black.
    renderScene();
    graph.apply(*window, *scene, 0.0f);
    expectScene(scaled(negative, 0.5f));

    renderScene();
    graph.apply(*window, *scene, 1.0f / 60.0f);
    expectScene(scaled(negative, 0.75f), 3);
}

TEST_F(PostProcessGraphGLTest, ImageOfOneFrame)
{
    const std::array<Pixel, 4> scenePicture = each(sceneColors, same);
    const std::array<Pixel, 4> negative = each(sceneColors, inverted);
    PostFxNodeParam late = node("b", "invert.frag", {"a"});
    late.start = 10.0f;
    late.end = 20.0f;
    PostFxNodeParam atEnd = late;
    atEnd.end = 5.0f;
    atEnd.start = 4.0f;

    struct Case {
        const char* name;
        PostFxParam param;
        std::array<Pixel, 4> expected;
    };
    const std::vector<Case> cases = {
        // Order a, b (a cycle runs in list order): a reads the scene where b is expected, b reads a.
        {"CycleOutputSecond", graphOf({node("a", "invert.frag", {"b"}), node("b", "invert.frag", {"a"})}, "b"),
         scenePicture},
        {"CycleOutputFirst", graphOf({node("a", "invert.frag", {"b"}), node("b", "invert.frag", {"a"})}, "a"),
         negative},
        {"NodeReadingItself", graphOf({node("a", "invert.frag", {"a"})}, "a"), negative},
        {"InputNamingNoNodeReadsScene", graphOf({node("a", "invert.frag", {"nothing"})}, "a"), negative},
        // b runs first although listed second, so a inverts b's negative.
        {"DependencyBeatsListOrder", graphOf({node("a", "invert.frag", {"b"}), node("b", "invert.frag", {"demo"})}, "a"),
         scenePicture},
        // Inactive at time 5, b copies a's negative instead of inverting it.
        {"InactiveNodeCopiesItsInput", graphOf({node("a", "invert.frag", {"demo"}), late}, "b"), negative},
        {"ActiveAtItsEnd", graphOf({node("a", "invert.frag", {"demo"}), atEnd}, "b"), scenePicture},
        {"NodeWithoutShaderCopiesFirstInput", graphOf({node("a", "invert.frag", {"demo"}), node("b", "", {"a", "demo"})}, "b"),
         negative},
        {"NodeWithoutShaderOrInputsCopiesScene", graphOf({node("a", "", {})}, "a"), scenePicture},
        {"OutputNamingNothingKeepsScene", graphOf({node("a", "invert.frag", {"demo"})}, "nowhere"), scenePicture},
        {"OutputDemoKeepsScene", graphOf({node("a", "invert.frag", {"demo"})}, "demo"), scenePicture},
        // A node named "demo" replaces the scene image for later readers and for the output.
        {"NodeNamedDemoWithInput", graphOf({node("demo", "invert.frag", {"demo"}), node("z", "", {"demo"})}, "z"),
         negative},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        graph.create(*window, c.param, &paths);
        ASSERT_TRUE(graph.isCreated());
        renderScene();
        Fbo& frame = graph.apply(*window, *scene, 5.0f);
        EXPECT_EQ(&frame, &graph.getFrame(*scene));
        expectScene(c.expected);
        // The scene stays what the parts drew: the next frame's parts draw over it, not over the result.
        expectBuffer(*scene, scenePicture);
        graph.destroy();
        EXPECT_EQ(window->getResourceManager().getFboCount(), fboCountBefore);
    }
}

// A frame read back while the next one is drawn must not change under it: the next frame goes to
// the other output buffer. A frame that is the scene itself (output "demo") is not kept.
TEST_F(PostProcessGraphGLTest, TheLastFrameStaysAsItWasWhileTheNextIsMade)
{
    graph.create(*window, graphOf({node("a", "invert.frag", {"demo"})}, "a"), &paths);
    renderScene();
    Fbo& first = graph.apply(*window, *scene, 0.0f);
    EXPECT_TRUE(graph.keepsFrameThroughNextApply(*scene));
    scene->bind();
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    scene->unbind();
    Fbo& second = graph.apply(*window, *scene, 1.0f / 60.0f);
    EXPECT_NE(&first, &second);
    const Pixel black{0, 0, 0, 255};
    expectBuffer(second, {black, black, black, black});
    expectBuffer(first, each(sceneColors, inverted));

    graph.create(*window, graphOf({node("a", "invert.frag", {"demo"})}, "demo"), &paths);
    graph.apply(*window, *scene, 0.0f);
    EXPECT_FALSE(graph.keepsFrameThroughNextApply(*scene));
}

TEST_F(PostProcessGraphGLTest, BeatAndCustomUniforms)
{
    // 120 BPM from 0 s with a full-strength kick at beat 3 (1.5 s); at 1.625 s the beat is a
    // quarter through: pulse = exp(-3.5 / 4).
    BeatClock::instance().load((std::string(HALIX_TEST_DATA_DIR) + "/grid120.beats.json").c_str());
    BeatClock::instance().update(1.625, 0.0);
    const float pulse = BeatClock::instance().state().pulse;
    ASSERT_NEAR(pulse, std::exp(-3.5 / 4.0), 1e-4);

    PostFxNodeParam beat = node("beat", "beat-uniforms.frag", {});
    // Five numbers make no GLSL type: a mistake of the file, and nothing is built.
    beat.uniforms = {{"uTint", {0.9f, 0.25f, 0.5f}}, {"uIgnored", {0.5f, 0.5f, 0.5f, 0.5f, 0.5f}}};
    EXPECT_THROW(graph.create(*window, graphOf({beat}, "beat"), &paths), IllegalFormatException);
    EXPECT_FALSE(graph.isCreated());
    beat.uniforms.pop_back();
    graph.create(*window, graphOf({beat}, "beat"), &paths);
    renderScene();
    graph.apply(*window, *scene, 1.625f);
    expectUniform(Pixel{static_cast<int>(std::lround(pulse * 255)), 64, 128, 255});

    // Without a beats file every beat uniform rests at 0.
    BeatClock::instance().clear();
    BeatClock::instance().update(1.625, 0.0);
    renderScene();
    graph.apply(*window, *scene, 1.625f);
    expectUniform(Pixel{0, 64, 128, 255});
}

TEST_F(PostProcessGraphGLTest, NotCreatedGraphLeavesSceneUntouched)
{
    graph.create(*window, graphOf({node("a", "invert.frag", {"demo"})}, ""), &paths);
    EXPECT_FALSE(graph.isCreated());
    EXPECT_EQ(window->getResourceManager().getFboCount(), fboCountBefore);
    renderScene();
    graph.apply(*window, *scene, 0.0f);
    expectScene(sceneColors);
}

TEST_F(PostProcessGraphGLTest, MissingShaderThrowsNamingThePath)
{
    const UString missing = paths.pathShaders() + "missing.frag";
    try {
        graph.create(*window, graphOf({node("a", "invert.frag", {"demo"}), node("b", "missing.frag", {"a"})}, "b"),
                     &paths);
        FAIL() << "no exception";
    } catch (const FileNotFoundException& e) {
        EXPECT_NE(e.getResources().find(missing.c_str()), std::string::npos) << e.what();
    }
    EXPECT_FALSE(graph.isCreated());
    EXPECT_EQ(window->getResourceManager().getFboCount(), fboCountBefore);
}

TEST_F(PostProcessGraphGLTest, CreatedAgainAfterDestroyAndResized)
{
    const PostFxParam param = graphOf({node("a", "invert.frag", {"demo", "feedback"})}, "a");
    graph.create(*window, param, &paths);
    graph.destroy();
    EXPECT_FALSE(graph.isCreated());
    graph.create(*window, param, &paths);
    // Creating a created graph replaces it instead of adding buffers.
    graph.create(*window, param, &paths);
    EXPECT_EQ(window->getResourceManager().getFboCount(), fboCountBefore + 4);
    graph.onResize();
    renderScene();
    graph.apply(*window, *scene, 0.0f);
    expectScene(each(sceneColors, inverted));
}

TEST_F(PostProcessGraphGLTest, ApplyAllocatesNothing)
{
    PostFxNodeParam tinted = node("c", "beat-uniforms.frag", {});
    tinted.uniforms = {{"uTint", {0.1f, 0.2f, 0.3f}}};
    graph.create(*window,
                 graphOf({node("a", "invert.frag", {"demo"}), node("b", "mix-feedback.frag", {"a", "feedback"}),
                          tinted, node("d", "", {"b"})},
                         "d"),
                 &paths);
    renderScene();
    graph.apply(*window, *scene, 0.0f);
    const HalixTest::AllocationCounter counter;
    for (int frame = 1; frame <= 5; ++frame) {
        graph.apply(*window, *scene, frame / 60.0f);
    }
    EXPECT_EQ(counter.count(), 0u);
}
