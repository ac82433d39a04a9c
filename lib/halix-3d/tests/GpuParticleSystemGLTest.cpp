// The GPU fountain: particles rise above the emitter after a second of steps, bad counts are
// refused, and a system that is not created ignores update and render.

#include <Halix/Camera/CameraTarget.h>
#include <Halix/Particle/GpuParticleSystem.h>
#include <Halix/Render/Render.h>
#include <Halix/System/Exceptions.h>

#include "support/RenderFixture.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

using namespace Halix;

namespace {

// gtest calls SetUpTestSuite once before the suite's first test; here it sets the resolution to
// 160 by 90.
class GpuParticleSystemTest : public RenderFixture {
protected:
    static void SetUpTestSuite() { suiteResolution = Vector2i(160, 90); }
};

} // namespace

TEST_F(GpuParticleSystemTest, FountainRisesAboveTheEmitter)
{
    fresh();
    CameraTarget camera;
    camera.create(&harness().getWindow(), "test/fountain", false);
    camera.setProjectionPerspective(60.0f, Range<float>(0.1f, 100.0f));
    // The emitter at the origin sits at the bottom quarter of the picture.
    camera.reset(Vector3f(0, 1.5f, 5), Vector3f(0, 1.5f, 0), Vector3f(0, 1, 0));
    GpuParticleParams params;
    params.maxParticles = 4096;
    GpuParticleSystem fountain;
    ASSERT_TRUE(fountain.create(harness().getWindow(), params, Render::getEngineShaderFolder(), ""));
    EXPECT_EQ(fountain.getCapacity(), 4096);
    // Sixty steps of 1/60 s simulate one second, with the running time passed as the second
    // argument.
    for (int step = 1; step <= 60; ++step) {
        fountain.update(1.0f / 60.0f, float(step) / 60.0f, params);
    }
    fountain.render(harness().getWindow(), camera, params);
    saveFrame("fountain");
    const Rect<int> box = litBox(40);
    ASSERT_GT(box.width, 0) << "something was drawn";
    // The emitter projects to row 90 * (0.5 + 1.5 / (2 * 5 * tan 30)) = about 68.
    EXPECT_LT(box.y, 50) << "particles above the emitter";
    // Rasterizer discard must be off after render, or later drawing would leave no pixels.
    GLboolean discard = GL_TRUE;
    glGetBooleanv(GL_RASTERIZER_DISCARD, &discard);
    EXPECT_FALSE(discard);
    fountain.destroy();
    camera.destroy();
    // Blending is switched off so later tests do not draw with it on.
    glDisable(GL_BLEND);
    EXPECT_TRUE(harness().expectNoGlError());
}

TEST_F(GpuParticleSystemTest, BadCountsAreRefusedAndUncreatedSystemsDoNothing)
{
    // Zero, a negative and an oversized count each throw IllegalParametersException carrying the
    // count as text, and leave the system not created.
    for (int count : {0, -5, 2000000}) {
        GpuParticleParams params;
        params.maxParticles = count;
        GpuParticleSystem system;
        try {
            system.create(harness().getWindow(), params, Render::getEngineShaderFolder(), "");
            ADD_FAILURE() << count;
        } catch (const IllegalParametersException& e) {
            EXPECT_EQ(e.getResources(), std::to_string(count));
        }
        EXPECT_FALSE(system.isCreated());
    }
    fresh();
    GpuParticleSystem idle;
    CameraTarget camera;
    camera.create(&harness().getWindow(), "test/idle", false);
    const GpuParticleParams params;
    // Never created: update and render must draw nothing, so litBox(1) finds no pixel.
    idle.update(0.1f, 1.0f, params);
    idle.render(harness().getWindow(), camera, params);
    EXPECT_EQ(litBox(1).width, 0);
    camera.destroy();
    EXPECT_TRUE(harness().expectNoGlError());
}
