// The ferry on the sea: sprite fields and light positions at chosen part times, the GL state after
// render, the textures handed back, a fresh light list on every create, the attachments after a
// move, and the production's demo recording.

#include "kostrel/Brigga.h"

#include "PartHarness.h"
#include "support/ProductionDemo.h"
#include "support/ProductionSubjects.h"
#include "support/VectorNear.h"

#include <Halix/Gpu/ResourceManager.h>
#include <Halix/System/Exceptions.h>

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace Halix {
namespace {

// params holds only a key the part does not use, and load must accept it.
const char* const briggaEntry = R"({ "name": "ferry", "type": "kostrel.brigga", "start": 0, "duration": 10,
                               "params": { "ignored": true } })";

class BriggaTest : public ::testing::Test {
protected:
    // folder is declared before harness, so it is built first and its path is ready when harness
    // is initialised.
    ProductionFolder folder{"kostrel"};
    PartHarness harness{Vector2i(160, 90), folder.path()};

    // The entry's type is kostrel.brigga, so the loaded part is a Brigga and static_cast is
    // enough.
    Brigga& load() { return static_cast<Brigga&>(harness.load(briggaEntry)); }
};

} // namespace

TEST_F(BriggaTest, SpritesAndOverlaysFollowThePartTime)
{
    Brigga& part = load();
    harness.create();
    // atan(1) is π/4, so at the second time both sin and cos are about 0.707.
    const double quarterPi = std::atan(1.0);
    const struct {
        double t;
        float ferryY, ferryPitch, capPitch, smokePitch;
        Vector3f shadow, sun;
    } cases[] = {
        {0.0, 5.0f, 0.0f, 5.0f, -10.0f, Vector3f(1.005f, 0.0f, 0), Vector3f(1.01f, -0.01f, 0)},
        {quarterPi, 20.0f, float(5.0 * std::sin(quarterPi)), 12.0f, 0.0f,
         Vector3f(1.005f + 0.005f * float(std::sin(quarterPi)), 0.01f * float(std::cos(quarterPi)) - 0.01f, 0),
         Vector3f(1.005f + 0.005f * float(std::cos(quarterPi)), 0.01f * float(std::sin(quarterPi)) - 0.01f, 0)},
    };
    // At t = 0 the formulas give shadow (1.005, 0, 0) and sun (1.01, -0.01, 0). Shadow and sun
    // move on the same ellipse, centred at (1.005, -0.01) with radii 0.005 and 0.01, with sine and
    // cosine swapped, and the ferry's pitch is 5 sin t.
    for (const auto& c : cases) {
        harness.render(c.t, 0.0);
        const Sprite3d& ferry = part.getFerrySprite();
        EXPECT_TRUE(vectorNear(ferry.position, Vector3f(0, c.ferryY, 0), 1e-5f)) << c.t;
        EXPECT_NEAR(ferry.pitch, c.ferryPitch, 1e-5) << c.t;
        EXPECT_EQ(ferry.relSize.x, 100.0f);
        EXPECT_EQ(ferry.relOffset.y, 0.0f);
        // The cap and smoke positions stay fixed over time; only their pitches change.
        EXPECT_TRUE(vectorNear(part.getCapSprite().position, Vector3f(-0.2f, 0.15f, 0)));
        EXPECT_NEAR(part.getCapSprite().pitch, c.capPitch, 1e-5) << c.t;
        EXPECT_EQ(part.getCapSprite().relOffset.y, -0.5f);
        EXPECT_EQ(part.getCapSprite().relSize.x, 0.5f);
        EXPECT_TRUE(vectorNear(part.getSmokeSprite().position, Vector3f(0.1f, 0.35f, 0)));
        EXPECT_NEAR(part.getSmokeSprite().pitch, c.smokePitch, 1e-5) << c.t;
        EXPECT_EQ(part.getSmokeSprite().relSize.y, 0.3f);
        EXPECT_TRUE(vectorNear(part.getShadowPosition(), c.shadow, 1e-6f)) << c.t;
        EXPECT_TRUE(vectorNear(part.getSunPosition(), c.sun, 1e-6f)) << c.t;
    }
}

TEST_F(BriggaTest, PointLightsCircleThirtyDegreesPerSecond)
{
    Brigga& part = load();
    harness.create();
    ASSERT_EQ(part.getDirectionalLights().size(), 1u);
    ASSERT_EQ(part.getPointLights().size(), 2u);
    // Before the first render, the first light is still at its create position (5, 10, 15).
    EXPECT_TRUE(vectorNear(part.getPointLights()[0].position, Vector3f(5, 10, 15)));
    harness.render(0.0, 0.0);
    EXPECT_TRUE(vectorNear(part.getPointLights()[0].position, Vector3f(15, 10, 0), 1e-3f));
    EXPECT_TRUE(vectorNear(part.getPointLights()[1].position, Vector3f(-20, 5, 0), 1e-3f));
    // Three seconds at 30 degrees a second is a quarter turn about y. (15, 10, 0) goes to (0, 10,
    // 15), and (-20, 5, 0) goes to (0, 5, -20).
    harness.render(3.0);
    EXPECT_TRUE(vectorNear(part.getPointLights()[0].position, Vector3f(0, 10, 15), 1e-3f));
    EXPECT_TRUE(vectorNear(part.getPointLights()[1].position, Vector3f(0, 5, -20), 1e-3f));
    EXPECT_TRUE(vectorNear(part.getCamera3d().getPosition(), Vector3f(0, 17, 100)));
}

TEST_F(BriggaTest, RenderLeavesBlendingTranscluentAndTheDepthTestOn)
{
    load();
    harness.create();
    // Blending, depth test, depth function and polygon mode are first set to other values, so the
    // checks below see only what render itself sets.
    glDisable(GL_BLEND);
    glDepthFunc(GL_ALWAYS);
    glDisable(GL_DEPTH_TEST);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    harness.render(1.0);
    harness.gl().savePng("BriggaTest.frame.png");
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLint value = 0;
    glGetIntegerv(GL_BLEND_SRC_RGB, &value);
    EXPECT_EQ(value, GL_SRC_ALPHA);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &value);
    EXPECT_EQ(value, GL_ONE_MINUS_SRC_ALPHA);
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &value);
    EXPECT_EQ(value, GL_FUNC_ADD);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    glGetIntegerv(GL_DEPTH_FUNC, &value);
    EXPECT_EQ(value, GL_LEQUAL);
    GLint modes[2] = {0, 0};
    glGetIntegerv(GL_POLYGON_MODE, modes);
    EXPECT_EQ(modes[0], GL_FILL);
    // The corner picture's frame sits in the lower right corner (a light sand colour).
    const auto frame = harness.gl().readPixel(150, 84);
    EXPECT_GT(frame.r, 150);
    EXPECT_TRUE(harness.gl().expectNoGlError());
}

TEST_F(BriggaTest, TexturesGoBackAndCreateAfterDestroyStartsFromEmptyLightLists)
{
    Brigga& part = load();
    ResourceManager& manager = harness.window().getResourceManager();
    const size_t before = manager.getTextureCount();
    part.destroy();
    // destroy on a part that was never created is allowed and frees nothing.
    EXPECT_EQ(manager.getTextureCount(), before) << "never created: nothing released";
    harness.create();
    // Six sprite and overlay textures plus the sea material's three maps.
    EXPECT_EQ(manager.getTextureCount(), before + 9);
    // A second create on a part that is already created throws AssertException.
    EXPECT_THROW(part.create(harness.window()), AssertException);
    harness.destroy();
    EXPECT_EQ(manager.getTextureCount(), before);
    // destroy also empties the ferry's attachment list.
    EXPECT_TRUE(part.getFerrySprite().attached.empty());
    // A second destroy in a row is allowed.
    harness.destroy();
    EXPECT_EQ(part.getPointLights().size(), 2u) << "destroy keeps the lists";
    harness.create();
    // After a new create there are again one directional and two point lights, not twice as many,
    // so create rebuilds the lists from empty.
    EXPECT_EQ(part.getDirectionalLights().size(), 1u);
    EXPECT_EQ(part.getPointLights().size(), 2u);
    harness.render(2.0);
    harness.destroy();
    EXPECT_EQ(manager.getTextureCount(), before);
    // reset on a destroyed part throws AssertException.
    EXPECT_THROW(part.reset(harness.window()), AssertException);
}

TEST_F(BriggaTest, MovingKeepsTheAttachmentsOnTheMovedSprites)
{
    Brigga& part = load();
    const size_t before = harness.window().getResourceManager().getTextureCount();
    harness.create();
    // Moving carries the created state over. The moved-from part then reports not created, and its
    // ferry has no attachments.
    Brigga moved(std::move(part));
    ASSERT_TRUE(moved.isCreated());
    EXPECT_FALSE(part.isCreated());
    ASSERT_EQ(moved.getFerrySprite().attached.size(), 2u);
    // The moved ferry's attachments point at the moved part's own cap and smoke, not at the old
    // object's.
    EXPECT_EQ(moved.getFerrySprite().attached[0], &moved.getCapSprite());
    EXPECT_EQ(moved.getFerrySprite().attached[1], &moved.getSmokeSprite());
    EXPECT_TRUE(part.getFerrySprite().attached.empty());

    Brigga assigned(std::move(moved));
    // Self move-assignment must leave the attachments intact.
    assigned = std::move(assigned);
    ASSERT_EQ(assigned.getFerrySprite().attached.size(), 2u);
    EXPECT_EQ(assigned.getFerrySprite().attached[0], &assigned.getCapSprite());
    // bindTarget comes first because render is called on the part directly rather than through the
    // harness.
    harness.gl().bindTarget();
    assigned.render(harness.window(), FrameTimestamp());
    assigned.destroy();
    // destroy on the twice-moved part gives back every texture taken since the count was read.
    EXPECT_EQ(harness.window().getResourceManager().getTextureCount(), before);
    EXPECT_TRUE(harness.gl().expectNoGlError());
}

// The 3D camera looks from (0, 17, 100) towards the origin, where the ferry bobs: its hull and
// its cap are in the frame (above the sea during the first second).
TEST_F(BriggaTest, ProductionDemoRecordsThirtyFramesShowingTheFerry)
{
    // Each of the thirty recorded frames must show over 0.3 % hull and over 0.2 % cap-red in the
    // share ProductionSubjects measures.
    TestAudio::expectRecordsThirtyFrames("kostrel", [](const Image& frame, int) {
        EXPECT_GT(ProductionSubjects::share(frame, ProductionSubjects::isFerryHull), 0.003);
        EXPECT_GT(ProductionSubjects::share(frame, ProductionSubjects::isCapRed), 0.002);
    });
}

} // namespace Halix
