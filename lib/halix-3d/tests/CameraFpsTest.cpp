/*
 * Exercises CameraFps through its vectors and matrices: the yaw and pitch passed to reset set the
 * front and view, movePosition moves along camera axes, mouse movement turns with pitch clamped
 * only when constrained, scrolling changes the perspective field of view within limits, and set
 * aims at a CameraParam target. View checks push a point through HalixTest::transform, and a point
 * ahead of the camera comes out with positive view z.
 */
#include <Halix/Camera/CameraFps.h>

#include "support/MatrixProbe.h"

#include <gtest/gtest.h>

using namespace Halix;
using HalixTest::transform;

namespace {

// Component-wise comparison with a 1e-4 tolerance for trigonometric rounding; the label tells
// which check failed.
void expectNearFps(const Vector3f& actual, const Vector3f& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

} // namespace

TEST(CameraFpsTest, YawMinus90LooksAlongMinusZ)
{
    CameraFps camera;
    // Yaw -90 makes the front -z, so a point 5 ahead and 1 to the right lands at view (1, 0, 5).
    camera.reset(Vector3f(0, 0, 0), Vector3f(0, 1, 0), -90.0f, 0.0f);
    expectNearFps(camera.getFront(), Vector3f(0, 0, -1), "front");
    const Vector4<float> v = transform(camera.getViewMatrix(), Vector3f(1, 0, -5));
    expectNearFps(Vector3f(v.x, v.y, v.z), Vector3f(1, 0, 5), "view of a point ahead and right");
}

TEST(CameraFpsTest, MovesInCameraSpace)
{
    CameraFps camera;
    camera.reset(Vector3f(0, 0, 0), Vector3f(0, 1, 0), -90.0f, 0.0f);
    // The direction is (right, up, forward) in camera axes times the amount: forward 2 along -z
    // gives z -2.
    camera.movePosition(Vector3f(0, 0, 1), 2.0f);
    expectNearFps(camera.getPosition(), Vector3f(0, 0, -2), "forward");
    camera.movePosition(Vector3f(1, 1, 0), 0.5f);
    expectNearFps(camera.getPosition(), Vector3f(0.5f, 0.5f, -2), "right and up");
}

TEST(CameraFpsTest, MouseTurnsAndZooms)
{
    CameraFps camera;
    camera.reset(Vector3f(0, 0, 0), Vector3f(0, 1, 0), -90.0f, 80.0f);
    // The offsets are scaled by 0.1: yaw -90 + 10 = -80 and pitch 80 + 20 = 100, clamped to 89
    // because constrained is true.
    camera.processMouseMovement(100.0f, 200.0f, true);
    expectNearFps(camera.getOrientation(), Vector3f(-80.0f, 89.0f, 0.0f), "pitch constrained");
    // Unconstrained, pitch may pass the limit: 89 + 20 = 109.
    camera.processMouseMovement(0.0f, 200.0f, false);
    EXPECT_NEAR(camera.getOrientation().y, 109.0f, 1e-4f);

    camera.setProjectionPerspective(60.0f, Range<float>(0.1f, 100.0f));
    const struct {
        float amount;
        float fov;
    } scrolls[] = {{10.0f, 50.0f}, {100.0f, 1.0f}, {-500.0f, 120.0f}};
    for (const auto& s : scrolls) {
        camera.processMouseScroll(s.amount);
        // The x scale of a perspective matrix with aspect 1 is 1 / tan(fov / 2).
        EXPECT_NEAR(camera.getProjectionMatrix()(0, 0), 1.0f / std::tan(s.fov * 0.5f * 3.14159265f / 180.0f), 1e-3f)
            << s.amount;
    }
}

// set samples position and target at time 0; aiming along +x gives yaw 0 and pitch 0, and a point
// 13 along x is 13 ahead in view space.
TEST(CameraFpsTest, SetAimsAtTheTarget)
{
    CameraParam param;
    param.position = Vector3fKeyframes(Vector3f(0, 10, 0));
    param.target = Vector3fKeyframes(Vector3f(10, 10, 0));
    CameraFps camera;
    camera.set(param, 0.0f);
    expectNearFps(camera.getOrientation(), Vector3f(0, 0, 0), "yaw 0 looks along +x");
    const Vector4<float> v = transform(camera.getViewMatrix(), Vector3f(13, 10, 0));
    expectNearFps(Vector3f(v.x, v.y, v.z), Vector3f(0, 0, 13), "target ahead");
}
