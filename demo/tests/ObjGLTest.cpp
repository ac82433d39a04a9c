// The OBJ model scene: no parameters, the reversed movement directions, still lights, the picture
// (only the model and the grid on grey), the lifecycle and the production's demo recording.

#include "druvo/Obj.h"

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
#include <string>
#include <vector>

namespace Halix {
namespace {

// Loads the OBJ scene into a 160 by 90 harness and checks it through its camera and light getters
// and through pixels read back from the frame. Each test loads the part from objEntry and then
// creates it. Keys go straight to the window's input controller and are read during the next
// render, while mouse events go through the harness's event handling. Reset is called between
// cases so that each starts from the same camera. The entry's params hold a key the part has no
// use for, and the load must still succeed.
const char* const objEntry = R"({ "name": "boat", "type": "druvo.obj", "start": 0, "duration": 10,
                               "params": { "anything": [1, 2, 3] } })";

// Modifier bits sent in key events; the case names treat them as Shift and Ctrl.
constexpr uint32_t modShift = 0x0001;
constexpr uint32_t modCtrl = 0x0040;

class ObjTest : public ::testing::Test {
protected:
    ProductionFolder folder{"druvo"};
    PartHarness harness{Vector2i(160, 90), folder.path()};

    Obj& load() { return static_cast<Obj&>(harness.load(objEntry)); }

    // Bypasses the harness, so the key state is read by the next render rather than handled as an
    // event; releases are sent with no modifiers.
    void press(KeyCode key, uint32_t modifiers, bool pressed)
    {
        harness.window().getInputController()->processEvent(
            Event::key(harness.window().getWindowId(), key, 0, modifiers, pressed, false));
    }
};

} // namespace

TEST_F(ObjTest, MovementDirectionsAreReversedInXAndZOnly)
{
    Obj& part = load();
    harness.create();
    const Vector3f start = part.getCamera().getPosition();
    const Vector3f front = part.getCamera().getFront();
    // right = normalize(front x up) with pitch 0: (-front.z, 0, front.x).
    const Vector3f right(-front.z, 0.0f, front.x);
    const float dt = 0.1f;
    // Speeds are 3 units per second with no modifier, 9 with Shift, and 18 with Ctrl or with both;
    // each move goes the opposite way to the usual one for its key in x and z.
    const struct {
        const char* name;
        KeyCode key;
        uint32_t modifiers;
        Vector3f expected; // right, up, forward
    } cases[] = {
        {"W moves back", 'w', modCtrl, Vector3f(0, 0, -18)},
        {"S moves forward", 's', 0, Vector3f(0, 0, 3)},
        {"A moves right", 'a', modShift, Vector3f(9, 0, 0)},
        {"D moves left", 'd', modCtrl | modShift, Vector3f(-18, 0, 0)},
        {"E moves up", 'e', 0, Vector3f(0, 3, 0)},
        {"Q moves down", 'q', modCtrl, Vector3f(0, -18, 0)},
    };
    for (const auto& c : cases) {
        // Every case starts from the reset camera, so each expectation is measured from start.
        harness.part().reset(harness.window());
        press(c.key, c.modifiers, true);
        harness.render(1.0, dt);
        press(c.key, 0, false);
        const Vector3f& e = c.expected;
        // Ctrl+W traced: e is (0, 0, -18) and dt is 0.1, so the camera ends 1.8 units behind start
        // along front, with y unchanged.
        const Vector3f expected(start.x + (right.x * e.x + front.x * e.z) * dt, start.y + e.y * dt,
                                start.z + (right.z * e.x + front.z * e.z) * dt);
        EXPECT_TRUE(vectorNear(part.getCamera().getPosition(), expected)) << c.name;
    }
}

TEST_F(ObjTest, ResetPlacesCameraAndThreeLightsThatStayStill)
{
    Obj& part = load();
    harness.create();
    // Reset puts the camera here, turned -40 in its first orientation component.
    EXPECT_TRUE(vectorNear(part.getCamera().getPosition(), Vector3f(7, 47, -7)));
    EXPECT_TRUE(vectorNear(part.getCamera().getOrientation(), Vector3f(-40, 0, 0)));
    ASSERT_EQ(part.getDirectionalLights().size(), 1u);
    const Vector3f expected[3] = {Vector3f(5, 10, 15), Vector3f(-10, 5, -15), Vector3f(10, 60, -15)};
    // The three point lights must keep the same positions at all three render times; nothing
    // orbits them.
    for (double t : {0.0, 3.0, 7.5}) {
        harness.render(t);
        ASSERT_EQ(part.getPointLights().size(), 3u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(vectorNear(part.getPointLights()[i].position, expected[i])) << "light " << i << " at " << t;
        }
    }
    // A horizontal move of 20 turns the first component by -2, which is 0.1 degree per unit of
    // motion, subtracted.
    harness.handleEvent(Event::mouseMotion(harness.window().getWindowId(), 0, 0, 20, 0), 1.0);
    EXPECT_TRUE(vectorNear(part.getCamera().getOrientation(), Vector3f(-42, 0, 0)));
    // At that rate a vertical move of 300 would turn 30 degrees, yet the orientation stays at -42.
    harness.handleEvent(Event::mouseMotion(harness.window().getWindowId(), 0, 0, 0, 300), 1.0);
    EXPECT_TRUE(vectorNear(part.getCamera().getOrientation(), Vector3f(-42, 0, 0)));
    // Reset undoes the mouse turn and restores -40.
    harness.part().reset(harness.window());
    EXPECT_TRUE(vectorNear(part.getCamera().getOrientation(), Vector3f(-40, 0, 0)));
}

TEST_F(ObjTest, FrameShowsOnlyTheModelAndTheGridOnGrey)
{
    load();
    harness.create();
    harness.render(1.0);
    harness.gl().savePng("ObjTest.frame.png");
    // The corners are the plain grey background (57 / 255): no sky box, desert or pyramid.
    for (const auto& corner : {std::pair<int, int>(2, 2), {157, 2}, {2, 87}, {157, 87}}) {
        // Each channel may be within 3 of 57.
        EXPECT_TRUE(harness.gl().expectPixel(corner.first, corner.second, Pixel{57, 57, 57, 255}, 3));
    }
    // The model is drawn: some pixels differ from the background outside the grid's grey.
    Image frame = harness.gl().readImage();
    int coloured = 0;
    const uint8_t* p = frame.getPixelData();
    for (int i = 0; i < 160 * 90; ++i) {
        const uint8_t* px = p + i * frame.getBytesPerPixel();
        // A grey pixel has equal first and third bytes, so only pixels where those bytes differ by
        // more than 12 are counted, such as the brown model's; the grey grid adds none.
        coloured += (std::abs(int(px[0]) - int(px[2])) > 12) ? 1 : 0;
    }
    EXPECT_GT(coloured, 20) << "the brown boat";
    EXPECT_TRUE(harness.gl().expectNoGlError());
}

TEST_F(ObjTest, CreateAfterDestroyStartsClean)
{
    Obj& part = load();
    ResourceManager& manager = harness.window().getResourceManager();
    const size_t texturesBefore = manager.getTextureCount();
    harness.create();
    // A second create without a destroy in between is refused with an AssertException.
    EXPECT_THROW(part.create(harness.window()), AssertException);
    harness.destroy();
    EXPECT_EQ(manager.getTextureCount(), texturesBefore) << "the model's texture included";
    // Destroying a part that is already destroyed is tolerated.
    harness.destroy();
    harness.create();
    harness.render(0.5);
    // A fresh create after destroy brings all three point lights back.
    EXPECT_EQ(part.getPointLights().size(), 3u);
    harness.destroy();
    EXPECT_EQ(manager.getTextureCount(), texturesBefore);
    // Reset on a destroyed part is refused.
    EXPECT_THROW(part.reset(harness.window()), AssertException);
    EXPECT_TRUE(harness.gl().expectNoGlError());
}

// The boat hangs in front of the start camera, brown on the grey.
TEST_F(ObjTest, ProductionDemoRecordsThirtyFramesShowingTheBoat)
{
    TestAudio::expectRecordsThirtyFrames("druvo", [](const Image& frame, int) {
        // In every recorded frame, more than half a percent of the pixels must pass the boat-wood
        // test.
        EXPECT_GT(ProductionSubjects::share(frame, ProductionSubjects::isBoatWood), 0.005);
    });
}

} // namespace Halix
