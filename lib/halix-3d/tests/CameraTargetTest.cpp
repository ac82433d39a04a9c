/*
 * Tests CameraTarget and its Arcball and Chase subclasses through their matrices: the view puts
 * what the camera faces at positive view z, degenerate aims still give a finite unit basis,
 * orthographic projections follow bounds, zoom and rotation, perspective maps near and far to NDC
 * z -1 and 1, and set samples a CameraParam. Points go through HalixTest::transform for view space
 * or toNdc for normalized device coordinates, so each expectation is a concrete coordinate.
 */
#include <Halix/Camera/CameraArcball.h>
#include <Halix/Camera/CameraChase.h>
#include <Halix/Camera/CameraTarget.h>

#include "support/MatrixProbe.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Halix;
using HalixTest::toNdc;
using HalixTest::transform;

namespace {

// Component-wise comparison with a 1e-5 tolerance, labelled by the check.
void expectNearTarget(const Vector3f& actual, const Vector3f& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

// Only x, y and z of the transformed point are kept for comparison.
Vector3f viewOf(const ICamera& camera, const Vector3f& p)
{
    const Vector4<float> v = transform(camera.getViewMatrix(), p);
    return Vector3f(v.x, v.y, v.z);
}

} // namespace

TEST(CameraTargetTest, ViewSpaceLooksAlongPlusZ)
{
    CameraTarget camera;
    // A null window is passed; these checks only read matrices.
    camera.create(nullptr, "test/camera", false);
    // From z 3 looking at the origin, the origin is 3 ahead, and world x and y stay view x and y.
    camera.reset(Vector3f(0, 0, 3), Vector3f(0, 0, 0), Vector3f(0, 1, 0));
    expectNearTarget(viewOf(camera, Vector3f(0, 0, 0)), Vector3f(0, 0, 3), "origin in front");
    expectNearTarget(viewOf(camera, Vector3f(1, 2, 0)), Vector3f(1, 2, 3), "x right, y up");

    // Seen from +x looking back at the origin: world -z is on the right.
    camera.reset(Vector3f(5, 0, 0), Vector3f(0, 0, 0), Vector3f(0, 1, 0));
    // Facing -x with up +y, right is forward × up = (0, 0, -1), so the point (0, 0, -1) is 1 to
    // the right and 5 ahead.
    expectNearTarget(viewOf(camera, Vector3f(0, 0, -1)), Vector3f(1, 0, 5), "side view");
}

TEST(CameraTargetTest, DegenerateAimKeepsAValidBasis)
{
    // Each case breaks the plain cross-product basis: up parallel to the view, a zero up, or no
    // view direction at all.
    const struct {
        const char* name;
        Vector3f position;
        Vector3f target;
        Vector3f up;
    } cases[] = {
        {"up parallel to the view", Vector3f(0, 5, 0), Vector3f(0, 0, 0), Vector3f(0, 1, 0)},
        {"zero up", Vector3f(0, 0, 5), Vector3f(0, 0, 0), Vector3f(0, 0, 0)},
        {"position on target", Vector3f(1, 1, 1), Vector3f(1, 1, 1), Vector3f(0, 1, 0)},
    };
    for (const auto& c : cases) {
        CameraTarget camera;
        camera.reset(c.position, c.target, c.up);
        const Matrix4x4f view = camera.getViewMatrix();
        for (int r = 0; r < 3; ++r) {
            // The first three rows are the camera axes; each must have unit length, so no fallback
            // may leave a zero or scaled axis.
            const float length = std::sqrt(view(r, 0) * view(r, 0) + view(r, 1) * view(r, 1) + view(r, 2) * view(r, 2));
            EXPECT_NEAR(length, 1.0f, 1e-5f) << c.name << " row " << r;
        }
        for (float value : view.m) {
            EXPECT_TRUE(std::isfinite(value)) << c.name;
        }
    }
    // Moving onto the target keeps the last direction.
    CameraTarget camera;
    camera.reset(Vector3f(0, 0, 3), Vector3f(0, 0, 0), Vector3f(0, 1, 0));
    // With position on the target there is no direction, so the earlier forward along -z is kept
    // and a point 2 further along stays 2 ahead.
    camera.setPosition(Vector3f(0, 0, 0));
    expectNearTarget(viewOf(camera, Vector3f(0, 0, -2)), Vector3f(0, 0, 2), "previous forward kept");
}

TEST(CameraTargetTest, OrthographicBoxZoomAndRotation)
{
    const struct {
        const char* name;
        float zoom;
        float rotation;
        Vector3f world;
        Vector3f ndc;
    } cases[] = {
        {"box corner", 1.0f, 0.0f, Vector3f(1, -1, 0), Vector3f(1, -1, 0)},
        {"zoom 2 doubles", 2.0f, 0.0f, Vector3f(0.5f, 0.25f, 0), Vector3f(1, 0.5f, 0)},
        {"rotation turns counter-clockwise", 1.0f, 90.0f, Vector3f(0.5f, 0, 0), Vector3f(0, 0.5f, 0)},
    };
    // The box is the default -1 to 1 square; zoom 2 halves it so 0.5 reaches the edge, and
    // rotation 90 turns +x into +y.
    for (const auto& c : cases) {
        CameraTarget camera;
        camera.reset(Vector3f(0, 0, 3), Vector3f(0, 0, 0), Vector3f(0, 1, 0));
        camera.setProjectionOrthographic(Range<float>(1.0f, 5.0f));
        camera.setOrthographicZoomLevel(c.zoom);
        camera.setOrthographicRotation(c.rotation);
        const Vector3f ndc = toNdc(camera.getProjectionMatrix() * camera.getViewMatrix(), c.world);
        EXPECT_NEAR(ndc.x, c.ndc.x, 1e-5f) << c.name;
        EXPECT_NEAR(ndc.y, c.ndc.y, 1e-5f) << c.name;
        // View z 3 of [1, 5] is the middle of the depth range.
        EXPECT_NEAR(ndc.z, 0.0f, 1e-5f) << c.name;
    }
    CameraTarget camera;
    camera.setProjectionOrthographic(Range<float>(1.0f, 5.0f));
    // Projection only, no view: bounds 0 to 4 by 0 to 2, and z 1 is the near distance, so the
    // corner (4, 2, 1) maps to (1, 1, -1).
    camera.setOrthographicBounds(0.0f, 4.0f, 0.0f, 2.0f);
    const Vector3f ndc = toNdc(camera.getProjectionMatrix(), Vector3f(4, 2, 1));
    expectNearTarget(ndc, Vector3f(1, 1, -1), "bounds");
}

TEST(CameraTargetTest, PerspectiveMapsNearAndFar)
{
    CameraTarget camera;
    // With fovY 90 the half-height at distance d is d, and aspect 1 makes the width match, so
    // (0.5, 0.5) at the near distance 0.5 hits the corner, and distance 50 is the far plane at z
    // 1.
    camera.setProjectionPerspective(90.0f, Range<float>(0.5f, 50.0f));
    expectNearTarget(toNdc(camera.getProjectionMatrix(), Vector3f(0.5f, 0.5f, 0.5f)), Vector3f(1, 1, -1),
                     "near corner");
    EXPECT_NEAR(toNdc(camera.getProjectionMatrix(), Vector3f(0, 0, 50)).z, 1.0f, 1e-5f);
}

TEST(CameraTargetTest, SetSamplesTheDescription)
{
    CameraParam param;
    param.projection = ProjectionType::Orthographic;
    param.position = Vector3fKeyframes(Vector3f(0, 0, 2));
    param.zoom = FloatKeyframes(2.0f);
    param.nearFar = Range<float>(0.5f, 3.5f);
    param.left = -2.0f;
    param.stretch = true;

    CameraArcball arcball;
    CameraChase chase;
    // Both subclasses are driven through the CameraTarget interface, so set, create and destroy
    // are checked the same way for each.
    for (CameraTarget* camera : {static_cast<CameraTarget*>(&arcball), static_cast<CameraTarget*>(&chase)}) {
        camera->create(nullptr, "cam", true);
        camera->set(param, 0.0f);
        EXPECT_TRUE(camera->isCreated());
        // Box (-2, 1, -1, 1) at zoom 2: x from -1 to 0.5.
        const Vector3f ndc = toNdc(camera->getProjectionMatrix() * camera->getViewMatrix(), Vector3f(0.5f, 0.5f, 0));
        // y spans -0.5 to 0.5 after zoom, and distance 2 is the middle of near 0.5 and far 3.5,
        // hence z 0.
        expectNearTarget(ndc, Vector3f(1, 1, -0.0f), "sampled orthographic");
        expectNearTarget(camera->getPosition(), Vector3f(0, 0, 2), "position");
        camera->destroy();
        EXPECT_FALSE(camera->isCreated());
    }

    // Unset keeps the projection the camera had.
    CameraTarget camera;
    camera.setProjectionPerspective(90.0f, Range<float>(0.5f, 50.0f));
    param.projection = ProjectionType::Unset;
    camera.set(param, 0.0f);
    // fovY 90 at aspect 1 gives an x scale of 1 / tan 45 = 1, showing the earlier perspective was
    // kept.
    EXPECT_NEAR(camera.getProjectionMatrix()(0, 0), 1.0f, 1e-5f);
}
