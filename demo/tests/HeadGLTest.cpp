// "tellvik.head" through the part harness: tone mapping, orientation and light without beats,
// the light uniforms, the camera travel and a model that does not load.

#include "halixdemo/Head.h"

#include "CapturedLog.h"
#include "support/FrameAllocations.h"
#include "support/TellvikFolder.h"
#include "support/UniformProbe.h"

#include "PartHarness.h"

#include <Halix/Render/Render.h>
#include <Halix/Tavorin/Beat/BeatClock.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace Halix {
namespace {

using UniformProbe::floatValue;
using UniformProbe::intValue;

std::string headEntry(const std::string& params)
{
    // Start 16 and duration 8 are why uTime is expected at 16 + seconds and why the camera reaches
    // its end at 8 s.
    return R"({"type": "tellvik.head", "start": 16, "duration": 8, "params": )" + params + "}";
}

// The expected model matrix, built factor by factor as the part documents it.
Matrix4x4f expectedModel(float yawDegrees, float pitchDegrees, float rollDegrees, const Vector3f& pivot)
{
    // Degrees to radians, pi / 180.
    const float toRadians = 0.017453292f;
    Matrix4x4f m = Matrix4x4f::Identity();
    // The three rotations, yaw about Y, pitch about X and roll about Z, then the translation by
    // minus the pivot, are applied in this call order to match the part's matrix.
    m.rotate(yawDegrees * toRadians, Vector3f(0, 1, 0));
    m.rotate(pitchDegrees * toRadians, Vector3f(1, 0, 0));
    m.rotate(rollDegrees * toRadians, Vector3f(0, 0, 1));
    m.translate(Vector3f(-pivot.x, -pivot.y, -pivot.z));
    return m;
}

class HeadTest : public ::testing::Test {
protected:
    // BeatClock is a single shared instance. Clearing it before and after each test keeps beats
    // left by other tests from turning the head.
    void SetUp() override { BeatClock::instance().clear(); }
    void TearDown() override { BeatClock::instance().clear(); }

    TellvikFolder folder;
};

TEST_F(HeadTest, TonemapNamesIgnoreLetterCase)
{
    struct Case {
        const char* params;
        int index;
    };
    // Case is ignored but spaces are not: "none " falls back like "", "filmic" or a number does.
    // Every fallback gives index 2, the same index as "aces" and as a missing key.
    const std::vector<Case> cases = {
        {"{}", 2},
        {R"({"tonemap": "none"})", 0},
        {R"({"tonemap": "NONE"})", 0},
        {R"({"tonemap": "NoNe"})", 0},
        {R"({"tonemap": "reinhard"})", 1},
        {R"({"tonemap": "REINHARD"})", 1},
        {R"({"tonemap": "aces"})", 2},
        {R"({"tonemap": "ACES"})", 2},
        {R"({"tonemap": ""})", 2},
        {R"({"tonemap": "none "})", 2},
        {R"({"tonemap": "filmic"})", 2},
        {R"({"tonemap": 1})", 2},
    };
    PartHarness h(Vector2i(16, 16), folder.path());
    for (const Case& c : cases) {
        EXPECT_EQ(dynamic_cast<const Head&>(h.load(headEntry(c.params))).getTonemap(), c.index) << c.params;
    }
    // Once created and rendered, the loaded "Reinhard" has to reach the shader as uTonemap 1.
    h.load(headEntry(R"({"tonemap": "Reinhard"})"));
    h.create();
    h.render(1.0);
    EXPECT_EQ(intValue("uTonemap"), 1);
}

TEST_F(HeadTest, WithoutBeatsOrientationAndLightStayPut)
{
    PartHarness h(Vector2i(160, 90), folder.path());
    // Only pivot and camera are set, so uNoise 0.4, uHarsh 0.9 and alpha 1 below come from
    // defaults.
    h.load(headEntry(R"({"pivot": [0, 0, 0], "cameraStart": [0, 0.05, 2.4], "cameraEnd": [0, 0, 1.6]})"));
    h.create();
    for (double seconds : {0.0, 3.0, 7.5}) {
        SCOPED_TRACE(seconds);
        h.render(seconds);
        // The default ranges at step 0: yaw u(1) x 55, pitch u(2) x 22, roll u(3) x 12.
        UniformProbe::expectMatrixNear(UniformProbe::matrix("model"),
                                       expectedModel(4.1101456f, -18.711882f, 10.679394f, Vector3f()), 1e-5f);
        const std::array<float, 3> light = UniformProbe::floats<3>("directionalLights[0].direction");
        EXPECT_NEAR(light[0], -0.6798712f, 1e-6f);
        EXPECT_NEAR(light[1], 0.7223029f, 1e-6f);
        EXPECT_NEAR(light[2], -0.45f, 1e-6f);
        EXPECT_EQ(intValue("directionalLightsCount"), 1);
        EXPECT_EQ(intValue("pointLightsCount"), 0);
        EXPECT_EQ(intValue("spotLightsCount"), 0);
        // E.g. rendering at 3 s sends uTime 19, the part's start of 16 plus 3.
        EXPECT_FLOAT_EQ(floatValue("uTime"), static_cast<float>(16.0 + seconds));
        EXPECT_FLOAT_EQ(floatValue("uNoise"), 0.4f);
        EXPECT_FLOAT_EQ(floatValue("uHarsh"), 0.9f);
        EXPECT_FLOAT_EQ(floatValue("alpha"), 1.0f);
    }
    // The camera glides from start to end without wobble: halfway is the midpoint.
    struct Case {
        double seconds;
        float z;
    };
    // z runs from 2.4 to 1.6 over the 8 s duration: 4 s is the midpoint 2.0. At 12 s, past the
    // end, z stays at 1.6 rather than moving on to 1.2.
    for (const Case& c : {Case{0.0, 2.4f}, Case{4.0, 2.0f}, Case{8.0, 1.6f}, Case{12.0, 1.6f}}) {
        h.render(c.seconds);
        EXPECT_NEAR(UniformProbe::floats<3>("viewPos")[2], c.z, 1e-5f) << "at " << c.seconds << " s";
    }

    // The head is drawn in the middle of the picture, over a cleared colour buffer.
    Render::clearScreen(RgbaColorf(0, 0, 0, 1), true, true);
    h.render(4.0);
    h.gl().savePng("HeadTest.frame.png");
    const Pixel centre = h.gl().readPixel(80, 45);
    EXPECT_GT(centre.r, 40) << centre;
    // A zero tolerance means the corner must stay exactly the cleared black.
    EXPECT_TRUE(h.gl().expectPixel(2, 2, Pixel{0, 0, 0, 255}, 0));
    // Rendering one more frame, at 5 s, must not allocate.
    EXPECT_EQ(allocationsOfOneFrame(h, 5.0), 0u);
    EXPECT_TRUE(h.gl().expectNoGlError());
}

TEST_F(HeadTest, TurnsWithTheBeatSteps)
{
    BeatState state;
    PartHarness h(Vector2i(16, 16), folder.path());
    // With two beats per turn the model matrix holds from beat 0 to beat 1 and changes at beat 2.
    // The light direction already moves at beat 1.
    const Head& head = dynamic_cast<const Head&>(h.load(headEntry(R"({"beatsPerTurn": 2})")));
    state.beatInBar = 0;
    const Matrix4x4f first = head.getModelMatrix(state);
    state.beatInBar = 1;
    EXPECT_EQ(head.getModelMatrix(state).m[0], first.m[0]);
    EXPECT_NE(head.getLightDirection(state).x, head.getLightDirection(BeatState()).x);
    state.beatInBar = 2;
    EXPECT_NE(head.getModelMatrix(state).m[0], first.m[0]);
    // beatsPerTurn 0 behaves as 1.
    const Head& every = dynamic_cast<const Head&>(h.load(headEntry(R"({"beatsPerTurn": 0})")));
    state.beatInBar = 1;
    EXPECT_NE(every.getModelMatrix(state).m[0], every.getModelMatrix(BeatState()).m[0]);
}

TEST_F(HeadTest, SetModelLightsSendsAtMostTwoDirectionalAndTenPointLights)
{
    PartHarness h(Vector2i(16, 16), folder.path());
    ShaderProgram shader;
    // Linking a real program from the engine's PBR vertex shader and the head fragment shader
    // gives the light uniforms somewhere to go.
    shader.createFromFiles(h.paths().pathShadersHalix() + "render/model/modelpbr3d.330.vert",
                           h.paths().pathShaders() + "head.330.frag", true);
    shader.linkProgram();
    shader.useProgram();

    // Three directional and twelve point lights are supplied, one more and two more than are sent.
    std::vector<DirectionalLight> directional(3);
    for (std::size_t i = 0; i < directional.size(); ++i) {
        const float v = static_cast<float>(i + 1);
        directional[i].direction = Vector3f(v, -v, 0.5f);
        directional[i].ambient = RgbaColorf(0.1f * v, 0.0f, 0.0f, 1.0f);
        directional[i].diffuse = RgbaColorf(0.0f, 0.2f * v, 0.0f, 1.0f);
        directional[i].specular = RgbaColorf(0.0f, 0.0f, 0.3f * v, 1.0f);
    }
    std::vector<PointLight> points(12);
    for (std::size_t i = 0; i < points.size(); ++i) {
        const float v = static_cast<float>(i);
        points[i].position = Vector3f(v, 2 * v, 3 * v);
        points[i].constant = 1.0f + v;
        points[i].linear = 0.1f * v;
        points[i].quadratic = 0.01f * v;
        points[i].ambient = RgbaColorf(0.01f * v, 0, 0, 1);
        points[i].diffuse = RgbaColorf(0, 0.02f * v, 0, 1);
        points[i].specular = RgbaColorf(0, 0, 0.03f * v, 1);
    }
    Head::setModelLights(shader, directional, points);

    // The checks below read the last kept index of each kind. Directional index 1 has v = 2:
    // direction (2, -2, 0.5), ambient red 0.2, diffuse green 0.4, specular blue 0.6.
    EXPECT_EQ(intValue("directionalLightsCount"), 2);
    EXPECT_EQ(intValue("pointLightsCount"), 10);
    EXPECT_EQ(intValue("spotLightsCount"), 0);
    const std::array<float, 3> direction = UniformProbe::floats<3>("directionalLights[1].direction");
    EXPECT_EQ(direction[0], 2.0f);
    EXPECT_EQ(direction[1], -2.0f);
    EXPECT_EQ(direction[2], 0.5f);
    EXPECT_FLOAT_EQ(UniformProbe::floats<3>("directionalLights[1].ambient")[0], 0.2f);
    EXPECT_FLOAT_EQ(UniformProbe::floats<3>("directionalLights[1].diffuse")[1], 0.4f);
    EXPECT_FLOAT_EQ(UniformProbe::floats<3>("directionalLights[1].specular")[2], 0.6f);
    // Point index 9 has v = 9: position (9, 18, 27), constant 10, linear 0.9, quadratic 0.09.
    const std::array<float, 3> position = UniformProbe::floats<3>("pointLights[9].position");
    EXPECT_EQ(position[0], 9.0f);
    EXPECT_EQ(position[1], 18.0f);
    EXPECT_EQ(position[2], 27.0f);
    EXPECT_FLOAT_EQ(floatValue("pointLights[9].constant"), 10.0f);
    EXPECT_FLOAT_EQ(floatValue("pointLights[9].linear"), 0.9f);
    EXPECT_FLOAT_EQ(floatValue("pointLights[9].quadratic"), 0.09f);
    EXPECT_FLOAT_EQ(UniformProbe::floats<3>("pointLights[9].ambient")[0], 0.09f);
    EXPECT_FLOAT_EQ(UniformProbe::floats<3>("pointLights[9].diffuse")[1], 0.18f);
    EXPECT_FLOAT_EQ(UniformProbe::floats<3>("pointLights[9].specular")[2], 0.27f);
    shader.destroy();
    EXPECT_TRUE(h.gl().expectNoGlError());
}

TEST_F(HeadTest, MissingModelIsLoggedAndNothingIsDrawn)
{
    PartHarness h(Vector2i(32, 18), folder.path());
    h.load(headEntry(R"({"model": "no-such-head.glb"})"));
    // The log is captured only around create, where the model is loaded.
    HalixTest::captureLog();
    h.create();
    const std::string log = HalixTest::capturedLog();
    const std::string path = h.paths().pathModels().c_str() + std::string("no-such-head.glb");
    EXPECT_NE(log.find("INFO [demo] Head failed to load model \"" + path + "\""), std::string::npos) << log;
    // A model that fails to load still leaves the part created.
    EXPECT_TRUE(h.part().isCreated());

    Render::clearScreen(RgbaColorf(0, 0, 1, 1), true, true);
    // Program 0 is set before rendering, so a current program of 0 afterwards shows the part bound
    // no shader.
    glUseProgram(0);
    h.render(2.0);
    // The centre pixel keeps the exact cleared blue: nothing was drawn.
    EXPECT_TRUE(h.gl().expectPixel(16, 9, Pixel{0, 0, 255, 255}, 0));
    GLint program = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_EQ(program, 0);
    EXPECT_EQ(glIsEnabled(GL_BLEND), GL_FALSE);
    h.destroy();
    // A second destroy must be harmless and still leave the part not created.
    h.destroy();
    EXPECT_FALSE(h.part().isCreated());
    EXPECT_TRUE(h.gl().expectNoGlError());
}

TEST_F(HeadTest, HalfTransparentHeadBlends)
{
    PartHarness h(Vector2i(32, 18), folder.path());
    // Start and end camera positions are equal, so the view stays fixed at z 2.4.
    h.load(headEntry(R"({"alpha": 0.5, "pivot": [0, 0, 0], "cameraStart": [0, 0, 2.4], "cameraEnd": [0, 0, 2.4]})"));
    h.create();
    Render::clearScreen(RgbaColorf(0, 0, 1, 1), true, true);
    h.render(1.0);
    EXPECT_FLOAT_EQ(floatValue("alpha"), 0.5f);
    // Blue shows through the middle of the head.
    const Pixel centre = h.gl().readPixel(16, 9);
    // Both a blue and a red floor at the centre show the head and the background mixing at alpha
    // 0.5.
    EXPECT_GT(centre.b, 60) << centre;
    EXPECT_GT(centre.r, 20) << centre;
}

} // namespace
} // namespace Halix
