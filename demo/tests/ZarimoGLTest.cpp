// The "zarimo.zarimo" part: its circling lights as the sea materials receive them, its fixed
// camera, the textures it takes from and gives back to the resource manager, the GL state it
// leaves, and its production's demo.

#include "PartHarness.h"
#include "support/CurrentProgram.h"
#include "support/ProductionDemo.h"
#include "support/ProductionSubjects.h"

#include <Halix/Gpu/ResourceManager.h>
#include <Halix/Render/RenderStats.h>
#include <Halix/System/Exceptions.h>
#include <Halix/Tavorin/Player/DemoPart.h>

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <string>

namespace Halix {
namespace {

const char* const seaEntry = R"({"name": "sea", "type": "zarimo.zarimo", "start": 0, "duration": 12,
                                  "params": {"ignored": [1, 2, 3]}})";

// The uniforms of the program left current: the second sea material's.
using CurrentProgram::uniform3f;
using CurrentProgram::uniformi;

void expectNear(const Vector3f& actual, const Vector3f& expected, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

TEST(ZarimoTest, ThePointLightsCircleAndTheCameraStays)
{
    PartHarness harness;
    harness.load(seaEntry);
    harness.create();
    struct Case {
        double seconds;
        Vector3f first;
        Vector3f second;
    };
    // 30 degrees per second: a quarter turn after 3 s.
    for (const Case& c : {Case{0.0, Vector3f(15, 10, 0), Vector3f(-20, 5, 0)},
                          Case{3.0, Vector3f(0, 10, 15), Vector3f(0, 5, -20)},
                          Case{6.0, Vector3f(-15, 10, 0), Vector3f(20, 5, 0)}}) {
        const std::string at = std::to_string(c.seconds) + " s";
        RenderStats::reset();
        harness.render(c.seconds);
        EXPECT_EQ(RenderStats::getDraws(), 2u) << at;
        EXPECT_EQ(uniformi("pointLightsCount"), 2) << at;
        EXPECT_EQ(uniformi("directionalLightsCount"), 1) << at;
        expectNear(uniform3f("pointLights[0].position"), c.first, "first light at " + at);
        expectNear(uniform3f("pointLights[1].position"), c.second, "second light at " + at);
        expectNear(uniform3f("directionalLights[0].direction"), Vector3f(1, -1, -1), "sun at " + at);
        expectNear(uniform3f("viewPos"), Vector3f(0, 17, 100), "camera at " + at);
    }
    EXPECT_TRUE(harness.gl().expectNoGlError());
}

TEST(ZarimoTest, CreateAfterDestroyStartsFromTheThreeLights)
{
    PartHarness harness;
    harness.load(seaEntry);
    EXPECT_THROW(harness.part().reset(harness.window()), AssertException);
    harness.create();
    EXPECT_THROW(harness.create(), AssertException);
    harness.destroy();
    harness.destroy();
    harness.create();
    harness.render(3.0);
    EXPECT_EQ(uniformi("pointLightsCount"), 2);
    EXPECT_EQ(uniformi("directionalLightsCount"), 1);
    expectNear(uniform3f("pointLights[0].position"), Vector3f(0, 10, 15), "first light");
    expectNear(uniform3f("pointLights[1].position"), Vector3f(0, 5, -20), "second light");
}

TEST(ZarimoTest, TheTexturesGoBackToTheResourceManager)
{
    PartHarness harness;
    ResourceManager& manager = harness.window().getResourceManager();
    const std::size_t before = manager.getTextureCount();
    harness.load(seaEntry);
    harness.create();
    // Surface, specular map and heightmap, shared by the two materials.
    EXPECT_EQ(manager.getTextureCount(), before + 3);
    harness.render(0.0);
    harness.destroy();
    EXPECT_EQ(manager.getTextureCount(), before);
    harness.create();
    EXPECT_EQ(manager.getTextureCount(), before + 3);
    harness.destroy();
    EXPECT_EQ(manager.getTextureCount(), before);
}

TEST(ZarimoTest, RenderLeavesTheDepthTestOnAndPolygonsFilled)
{
    PartHarness harness;
    harness.load(seaEntry);
    harness.create();
    glDisable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    harness.render(1.0);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    GLint depthFunc = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    EXPECT_EQ(depthFunc, GL_LEQUAL);
    GLint polygonMode[2] = {};
    glGetIntegerv(GL_POLYGON_MODE, polygonMode);
    EXPECT_EQ(polygonMode[0], GL_FILL);
    EXPECT_TRUE(harness.gl().expectNoGlError());

    // The sea covers the lower part of the frame; the part clears nothing above the horizon.
    const Pixel top = harness.gl().readPixel(80, 2);
    EXPECT_EQ(top.r + top.g + top.b, 0) << top;
    harness.gl().resetGlState();
}

// The sea under the bright sky is lit: on average brighter than the sun's ambient share alone
// makes its surface map.
TEST(ZarimoTest, TheProductionDemoRecordsThirtyFramesOfALitSea)
{
    TestAudio::expectRecordsThirtyFrames("zarimo", [](const Image& frame, int) {
        EXPECT_GT(ProductionSubjects::seaBrightness(frame), ProductionSubjects::seaFloor);
    });
}

} // namespace
} // namespace Halix
