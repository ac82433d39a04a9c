// The desert pyramid scene: parameters, the movement buttons (fastest speed per direction,
// directions independent), the mouse threshold, the light orbit, reset, the lifecycle, the
// picture and the production's demo recording.

#include "plintor/QuennetPyramid.h"

#include "PartHarness.h"
#include "support/ProductionDemo.h"
#include "support/ProductionFolder.h"
#include "support/ProductionSubjects.h"
#include "support/VectorNear.h"

#include <Halix/Gpu/ResourceManager.h>
#include <Halix/Input/InputController.h>
#include <Halix/System/Exceptions.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace Halix {
namespace {

// Tests the desert pyramid part in a 160 by 90 harness, through its getters and through pixels
// read back. Keys go to the window's input controller and are read during the next render, while
// mouse and wheel events go through the harness's event handling. Reset between cases returns the
// camera and lights to their start. load builds a new part from JSON each time it is called, by
// default from this entry, which has a 10 s timeline and no params.
const char* const quennetPyramidEntry =
    R"({ "name": "pyramid", "type": "plintor.quennetpyramid", "start": 0, "duration": 10 })";

// Modifier bits sent in key events; the case names treat them as Shift and Ctrl.
constexpr uint32_t modShift = 0x0001;
constexpr uint32_t modCtrl = 0x0040;
constexpr KeyCode keyW = 'w', keyS = 's', keyA = 'a', keyD = 'd', keyE = 'e', keyQ = 'q';

class QuennetPyramidTest : public ::testing::Test {
protected:
    ProductionFolder folder{"plintor"};
    PartHarness harness{Vector2i(160, 90), folder.path()};

    QuennetPyramid& load(const std::string& json = quennetPyramidEntry)
    {
        return static_cast<QuennetPyramid&>(harness.load(json));
    }

    // Presses carry the case's modifiers, while releases are sent with none.
    void press(KeyCode key, uint32_t modifiers, bool pressed)
    {
        harness.window().getInputController()->processEvent(
            Event::key(harness.window().getWindowId(), key, 0, modifiers, pressed, false));
    }
};

// Builds the camera's right vector as front × world up.
Vector3f cross(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

} // namespace

TEST_F(QuennetPyramidTest, CameraKeyframesAreReadAndKept)
{
    // Without the param, the keyframes are empty and the interpolation is Undefined.
    EXPECT_TRUE(load().getCameraKeyframes().data.empty());
    EXPECT_EQ(load().getCameraKeyframes().interpolationType, InterpolationType::Undefined);
    const QuennetPyramid& withKeys = load(R"({ "name": "p", "type": "plintor.quennetpyramid", "params": {
        "cameraKeyframes": [ { "time": 0, "position": [1, 2, 3], "direction": [0, 0, 2], "up": [0, 1, 0] },
                             { "time": 4, "position": [4, 5, 6], "direction": [1, 0, 0], "up": [0, 2, 0] } ] } })");
    ASSERT_EQ(withKeys.getCameraKeyframes().data.size(), 2u);
    // The stored direction is normalised, so (0, 0, 2) becomes (0, 0, 1).
    EXPECT_TRUE(vectorNear(withKeys.getCameraKeyframes().data[0].direction, Vector3f(0, 0, 1)));
    // A list holding a single keyframe is refused.
    EXPECT_THROW(load(R"({ "name": "p", "type": "plintor.quennetpyramid", "params": {
        "cameraKeyframes": [ { "time": 0, "position": [1, 2, 3], "direction": [0, 0, 1], "up": [0, 1, 0] } ] } })"),
                 IllegalFormatException);
}

TEST_F(QuennetPyramidTest, MovementButtonsTakeTheFastestHeldSpeedPerDirection)
{
    QuennetPyramid& part = load();
    harness.create();
    const Vector3f start = part.getCamera().getPosition();
    const Vector3f front = part.getCamera().getFront();
    // front × (0, 1, 0) is (-front.z, 0, front.x); its length is 1 only when front is level, hence
    // the division.
    Vector3f right = cross(front, Vector3f(0, 1, 0));
    const float length = std::sqrt(right.x * right.x + right.y * right.y + right.z * right.z);
    right = Vector3f(right.x / length, right.y / length, right.z / length);
    const float dt = 0.1f;

    // Camera-local moves (right, up, forward) in units per second.
    const struct {
        const char* name;
        std::vector<std::pair<KeyCode, uint32_t>> keys;
        Vector3f expected;
    } cases[] = {
        {"nothing held", {}, Vector3f(0, 0, 0)},
        {"W slow", {{keyW, 0}}, Vector3f(0, 0, 3)},
        {"Shift+W", {{keyW, modShift}}, Vector3f(0, 0, 9)},
        {"Ctrl+W", {{keyW, modCtrl}}, Vector3f(0, 0, 18)},
        {"Ctrl+Shift+W: fastest only", {{keyW, modCtrl | modShift}}, Vector3f(0, 0, 18)},
        {"S back", {{keyS, modShift}}, Vector3f(0, 0, -9)},
        {"A left", {{keyA, 0}}, Vector3f(-3, 0, 0)},
        {"D right", {{keyD, modCtrl}}, Vector3f(18, 0, 0)},
        {"E up", {{keyE, 0}}, Vector3f(0, 3, 0)},
        {"Q down", {{keyQ, modShift}}, Vector3f(0, -9, 0)},
        {"W and E: one move per group", {{keyW, modCtrl}, {keyE, modCtrl}}, Vector3f(0, 18, 18)},
        {"W and S cancel", {{keyW, 0}, {keyS, 0}}, Vector3f(0, 0, 0)},
    };
    for (const auto& c : cases) {
        harness.part().reset(harness.window());
        for (const auto& key : c.keys) {
            press(key.first, key.second, true);
        }
        harness.render(1.0, dt);
        for (const auto& key : c.keys) {
            press(key.first, 0, false);
        }
        const Vector3f& e = c.expected;
        // Ctrl+W traced: 18 units per second for 0.1 s moves the camera 1.8 units using front's x
        // and z parts; only e.y changes y.
        const Vector3f expected(start.x + (right.x * e.x + front.x * e.z) * dt, start.y + e.y * dt,
                                start.z + (right.z * e.x + front.z * e.z) * dt);
        EXPECT_TRUE(vectorNear(part.getCamera().getPosition(), expected)) << c.name;
    }
}

TEST_F(QuennetPyramidTest, MouseTurnsOnlyBelowTheThresholdAndTheWheelZooms)
{
    QuennetPyramid& part = load();
    harness.create();
    // From the reset (-50, 0, 0), motion turns the first component by -dx / 10 and the second by
    // +dy / 10, so (50, 20) gives (-55, 2, 0); a move whose x or y reaches 100 in size, as 100,
    // -100 or -150 do, leaves the orientation unchanged.
    const struct {
        float dx, dy;
        Vector3f orientation;
    } cases[] = {{50, 20, Vector3f(-55, 2, 0)},   {99, -99, Vector3f(-59.9f, -9.9f, 0)},
                 {100, 0, Vector3f(-50, 0, 0)},   {0, -100, Vector3f(-50, 0, 0)},
                 {-150, 5, Vector3f(-50, 0, 0)}};
    for (const auto& c : cases) {
        harness.part().reset(harness.window());
        harness.handleEvent(Event::mouseMotion(harness.window().getWindowId(), 10, 10, c.dx, c.dy), 1.0);
        EXPECT_TRUE(vectorNear(part.getCamera().getOrientation(), c.orientation)) << c.dx << ", " << c.dy;
    }
    const Matrix4x4f before = part.getCamera().getProjectionMatrix();
    harness.handleEvent(Event::mouseWheel(harness.window().getWindowId(), 30, 0), 1.0);
    // Element (1, 1) of a perspective projection grows as the field of view narrows.
    EXPECT_GT(part.getCamera().getProjectionMatrix()(1, 1), before(1, 1)) << "narrower field of view";
    // A key sent as an event through handleEvent moves nothing, so the camera stays at its reset
    // position.
    harness.handleEvent(Event::key(harness.window().getWindowId(), keyW, 0, 0, true, false), 1.0);
    EXPECT_TRUE(vectorNear(part.getCamera().getPosition(), Vector3f(-5, 47, 5))) << "keys are not events here";
}

TEST_F(QuennetPyramidTest, PointLightsOrbitAndResetRestoresTheScene)
{
    QuennetPyramid& part = load();
    harness.create();
    ASSERT_EQ(part.getDirectionalLights().size(), 1u);
    ASSERT_EQ(part.getPointLights().size(), 2u);
    // These are the lights' spots after create and before any render; reset puts them back here.
    EXPECT_TRUE(vectorNear(part.getPointLights()[0].position, Vector3f(5, 10, 15)));
    EXPECT_TRUE(vectorNear(part.getPointLights()[1].position, Vector3f(-10, 5, -15)));

    // At t 0 the lights move to radius 15 and 20 in x and z and keep their heights.
    harness.render(0.0, 0.0);
    EXPECT_TRUE(vectorNear(part.getPointLights()[0].position, Vector3f(15, 10, 0)));
    EXPECT_TRUE(vectorNear(part.getPointLights()[1].position, Vector3f(-20, 5, 0)));
    harness.render(3.0);
    // By 3 s each has turned a quarter turn from its t 0 spot, both the same way.
    EXPECT_TRUE(vectorNear(part.getPointLights()[0].position, Vector3f(0, 10, 15)));
    EXPECT_TRUE(vectorNear(part.getPointLights()[1].position, Vector3f(0, 5, -20)));
    EXPECT_FLOAT_EQ(part.getPointLights()[1].quadratic, 0.0075f);

    press(keyW, modCtrl, true);
    harness.render(3.5, 0.5);
    press(keyW, 0, false);
    harness.handleEvent(Event::mouseMotion(harness.window().getWindowId(), 0, 0, 40, 40), 3.5);
    // Reset undoes the key move, the mouse turn and the orbit.
    harness.part().reset(harness.window());
    EXPECT_TRUE(vectorNear(part.getCamera().getPosition(), Vector3f(-5, 47, 5)));
    EXPECT_TRUE(vectorNear(part.getCamera().getOrientation(), Vector3f(-50, 0, 0)));
    EXPECT_TRUE(vectorNear(part.getPointLights()[0].position, Vector3f(5, 10, 15)));
    EXPECT_EQ(part.getPointLights().size(), 2u);
}

TEST_F(QuennetPyramidTest, LifecycleIsCleanAndRepeatable)
{
    QuennetPyramid& part = load();
    ResourceManager& manager = harness.window().getResourceManager();
    const size_t texturesBefore = manager.getTextureCount();
    // A destroy before create is tolerated, but a reset before create is refused.
    part.destroy();
    EXPECT_THROW(part.reset(harness.window()), AssertException);
    harness.create();
    EXPECT_TRUE(part.isCreated());
    // Create loads textures, and every destroy below must give all of them back.
    EXPECT_GT(manager.getTextureCount(), texturesBefore);
    EXPECT_THROW(part.create(harness.window()), AssertException);
    harness.destroy();
    // A second destroy is tolerated.
    harness.destroy();
    EXPECT_FALSE(part.isCreated());
    EXPECT_EQ(manager.getTextureCount(), texturesBefore);
    harness.create();
    harness.render(1.0);
    EXPECT_TRUE(harness.gl().expectNoGlError());
    harness.destroy();
    EXPECT_EQ(manager.getTextureCount(), texturesBefore);
}

TEST_F(QuennetPyramidTest, FrameShowsSkyDesertPyramidAndSphere)
{
    load();
    harness.create();
    // The start camera faces the pyramid (at (15, 0, -15)); look down at it by 40 degrees.
    harness.part().reset(harness.window());
    // Twenty moves of -20, each under the threshold, turn the second component by -2 each, -40 in
    // all.
    for (int i = 0; i < 20; ++i) {
        harness.handleEvent(Event::mouseMotion(harness.window().getWindowId(), 0, 0, 0, -20), 0.0);
    }
    harness.render(2.0);
    harness.gl().savePng("QuennetPyramidTest.frame.png");
    // The top corner is night sky (blue above red and green), the acid-green sphere hangs above
    // the pyramid in the middle of the top edge, the lit sandstone fills the lower middle.
    const auto sky = harness.gl().readPixel(3, 3);
    EXPECT_GT(int(sky.b), int(sky.g));
    EXPECT_GT(int(sky.b), int(sky.r));
    const auto sphere = harness.gl().readPixel(80, 3);
    EXPECT_GT(int(sphere.g), int(sphere.b) + 20);
    const auto stone = harness.gl().readPixel(80, 60);
    EXPECT_GT(int(stone.r), int(stone.b) + 20);
    EXPECT_GT(int(stone.r) + int(stone.g) + int(stone.b), 60);
    EXPECT_TRUE(harness.gl().expectNoGlError());
}

// The start camera faces the pyramid: its gold-tinted sandstone fills a good part of the frame.
TEST_F(QuennetPyramidTest, ProductionDemoRecordsThirtyFramesShowingThePyramid)
{
    TestAudio::expectRecordsThirtyFrames("plintor", [](const Image& frame, int) {
        // In every recorded frame, more than 3 percent of the pixels must pass the gold sandstone
        // test.
        EXPECT_GT(ProductionSubjects::share(frame, ProductionSubjects::isGoldSandstone), 0.03);
    });
}

} // namespace Halix
