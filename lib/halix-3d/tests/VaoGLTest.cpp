/*
 * Builds and draws vertex arrays through Vao and VaoGenerator on a small offscreen frame, then
 * checks the pixels, the draw statistics and the built streams. Before each render, useLines loads
 * model, view and projection into the engine's debug-lines program, and every test that draws
 * calls it first. A shape is either built straight into a Vao or appended as pending data that
 * applyAppendedData uploads in one go. Uploads of equal content are shared between Vaos and freed
 * with their last user. Bad arguments, stray indices and a refused GPU allocation are expected as
 * exceptions, and each test ends with no GL error left.
 */
#include <Halix/Camera/CameraTarget.h>
#include <Halix/Render/Render.h>
#include <Halix/Render/RenderStats.h>
#include <Halix/Render/ShaderProgram.h>
#include <Halix/Render/Vao.h>
#include <Halix/Render/VaoGenerator.h>
#include <Halix/System/Exceptions.h>

#include "RefusedGlAllocation.h"
#include "support/RenderFixture.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

using namespace Halix;

namespace {

class VaoTest : public RenderFixture {
protected:
    // 160 by 90 pixels: (80, 45) is the frame's middle, and (40, 45) and (120, 45) are the middles
    // of its left and right halves, the points the tests probe.
    static void SetUpTestSuite() { suiteResolution = Vector2i(160, 90); }

    // Pixel-space orthographic projection: x 0..160, y 0..90, view z 0.1..100 to -1..1.
    static Matrix4x4f pixelProjection()
    {
        const float w = 160.0f, h = 90.0f, n = 0.1f, f = 100.0f;
        Matrix4x4f p;
        // The 2 / 160 scale and -1 shift send pixel 0 to -1, 80 to 0 and 160 to 1; y works the
        // same way with 90.
        p(0, 0) = 2.0f / w;
        p(0, 3) = -1.0f;
        p(1, 1) = 2.0f / h;
        p(1, 3) = -1.0f;
        // z becomes (2z - 100.1) / 99.9, which is -1 at z = 0.1 and 1 at z = 100.
        p(2, 2) = 2.0f / (f - n);
        p(2, 3) = -(f + n) / (f - n);
        // Row 3 ends up as (0, 0, 0, 1), so w is 1 for every point and there is no perspective
        // divide.
        p(3, 3) = 1.0f;
        return p;
    }

    // The debug-lines program draws the colour stream.
    void useLines(const Matrix4x4f& view, const Matrix4x4f& projection)
    {
        // The program comes from Render, which RenderFixture::SetUp creates; with model always
        // identity, positions go only through view and projection.
        ShaderProgram& lines = *Render::getLinesProgram();
        lines.setUniform("model", Matrix4x4f::Identity(), true);
        lines.setUniform("view", view, true);
        lines.setUniform("projection", projection, true);
    }
};

} // namespace

TEST_F(VaoTest, CameraAtThreeShowsAQuadAtZeroThroughThePixelProjection)
{
    CameraTarget camera;
    camera.create(&harness().getWindow(), "test/camera", false);
    // The camera is at z = 3, looks at the origin with +y up, and only its view matrix is used
    // below.
    camera.reset(Vector3f(0, 0, 3), Vector3f(0, 0, 0), Vector3f(0, 1, 0));
    Vao quad("test/quad");
    // Size 80 x 45 centred on (80, 45): x runs 80 ± 40 = 40..120 and y runs 45 ± 22.5, which
    // litBox should report as x 40, width 80, y 22, height 45, each within one pixel.
    VaoGenerator::quad2d(quad, Vector2f(80, 45), Vector2f(80, 45), 1 | 8, RgbaColorf(1, 0, 0, 1), false);
    useLines(camera.getViewMatrix(), pixelProjection());
    quad.render();
    // Written as VaoTest.<test name>.quad.png so a failing frame can be looked at.
    saveFrame("quad");
    // The 80 x 45 quad around pixel (80, 45): rows 22..67 from the top.
    const Rect<int> box = litBox();
    EXPECT_NEAR(box.x, 40, 1);
    EXPECT_NEAR(box.y, 22, 1);
    EXPECT_NEAR(box.width, 80, 1);
    EXPECT_NEAR(box.height, 45, 1);
    EXPECT_TRUE(harness().expectPixel(80, 45, Pixel{255, 0, 0, 255}, 8));
}

TEST_F(VaoTest, RenderBindsItsOwnArray)
{
    Vao left("test/left");
    Vao right("test/right");
    // With identity view and projection these are NDC: the left quad spans x -0.75..-0.25 around
    // pixel 40, the right one 0.25..0.75 around pixel 120.
    VaoGenerator::quad2d(left, Vector2f(0.5f, 1.0f), Vector2f(-0.5f, 0), 1 | 8, RgbaColorf(0, 1, 0, 1), false);
    VaoGenerator::quad2d(right, Vector2f(0.5f, 1.0f), Vector2f(0.5f, 0), 1 | 8, RgbaColorf(0, 0, 1, 1), false);
    useLines(Matrix4x4f::Identity(), Matrix4x4f::Identity());
    RenderStats::reset();
    // Binding the right array first checks that render() binds its own array: the left quad must
    // appear and the right half must stay black.
    right.bind();
    left.render();
    EXPECT_TRUE(harness().expectPixel(40, 45, Pixel{0, 255, 0, 255}, 8));
    EXPECT_TRUE(harness().expectPixel(120, 45, Pixel{0, 0, 0, 255}, 8));
    EXPECT_EQ(RenderStats::getDraws(), 1u);
    // One indexed quad is 2 triangles, counted as 6 vertices.
    EXPECT_EQ(RenderStats::getVertices(), 6u);
    EXPECT_EQ(RenderStats::toString(), "draws 1, vertices 6");

    // Ranges are clamped to what exists.
    right.render(3, 100);
    EXPECT_EQ(RenderStats::getVertices(), 9u);
    // A start of 10 is past the end, so nothing is drawn and the draw count stays at 2.
    right.render(10, 5);
    EXPECT_EQ(RenderStats::getDraws(), 2u);
}

TEST_F(VaoTest, GeneratorsBuildTheirShapes)
{
    const RgbaColorf white(1, 1, 1, 1);
    Vao cube;
    VaoGenerator::cube3d(cube, Vector3f(2, 2, 2), Vector3f(0, 0, 0), 31, white, false);
    // Four vertices per face give each face its own normal: 6 * 4 = 24 vertices and 6 * 2 * 3 = 36
    // indices.
    EXPECT_EQ(cube.getVertexCount(), 24);
    EXPECT_EQ(cube.getIndexCount(), 36);
    ASSERT_EQ(cube.getNormals().size(), 24u);
    for (size_t v = 0; v < 24; ++v) {
        // Outward: the normal points the way of the position from the centre.
        const Vector3f& p = cube.getPositions()[v];
        const Vector3f& n = cube.getNormals()[v];
        EXPECT_GT(p.x * n.x + p.y * n.y + p.z * n.z, 0.0f) << v;
    }

    Vao sphere;
    VaoGenerator::sphere3d(sphere, 10.0f, 8, 6, Vector3f(0, 0, 0), 7);
    // 8 slices and 6 stacks give (8 + 1) * (6 + 1) = 63 vertices; vertex 20 must lie on radius 10,
    // a squared length of 100.
    EXPECT_EQ(sphere.getVertexCount(), 9 * 7);
    EXPECT_NEAR(sphere.getPositions()[20].x * sphere.getPositions()[20].x +
                    sphere.getPositions()[20].y * sphere.getPositions()[20].y +
                    sphere.getPositions()[20].z * sphere.getPositions()[20].z,
                100.0f, 1e-3f);

    Vao grid;
    VaoGenerator::gridPlane3d(grid, Vector2f(1, 2), Vector2i(4, 3), Vector2f(2, 1.5f), Vector3f(0, -1, 0), 1 | 2, white);
    // 4 x 3 cells need 5 x 4 corner vertices and 4 * 3 cells * 2 triangles * 3 = 72 indices.
    EXPECT_EQ(grid.getVertexCount(), 5 * 4);
    EXPECT_EQ(grid.getIndexCount(), 4 * 3 * 6);
    // The first vertex is the corner at x -2, z -3 and height -1, which matches 4 cells of 1
    // across x and 3 cells of 2 across z centred on x 0, z 0.
    EXPECT_FLOAT_EQ(grid.getPositions()[0].x, -2.0f);
    EXPECT_FLOAT_EQ(grid.getPositions()[0].z, -3.0f);
    EXPECT_FLOAT_EQ(grid.getPositions()[0].y, -1.0f);

    // Appended shapes share one upload, their indices offset; room reserved up front (here less
    // than the shapes need, and for streams the shapes never fill) changes nothing of it.
    for (const int reserved : {0, 20}) {
        Vao stones;
        stones.reservePending(reserved, reserved);
        VaoGenerator::quad2d(stones, Vector2f(1, 1), Vector2f(0, 0), 1, white, true);
        VaoGenerator::cube3d(stones, Vector3f(1, 1, 1), Vector3f(3, 0, 0), 1, white, true);
        // The final true appends instead of building, so nothing is uploaded until
        // applyAppendedData and the count is still 0.
        EXPECT_EQ(stones.getVertexCount(), 0);
        stones.applyAppendedData();
        // 4 quad vertices + 24 cube vertices = 28, and 6 + 36 = 42 indices, with the cube's
        // indices offset by the quad's 4 vertices.
        EXPECT_EQ(stones.getVertexCount(), 28) << reserved;
        EXPECT_EQ(stones.getIndexCount(), 42) << reserved;
        // Vertex 4 is the cube's first: centre 3 plus half of size 1 gives 3.5.
        EXPECT_FLOAT_EQ(stones.getPositions()[4].x, 3.5f) << reserved << ": the cube follows the quad";
        // With attribute set 1, unlike the 31 used above, the normal stream stays empty.
        EXPECT_TRUE(stones.getNormals().empty()) << reserved;
    }
    Vao refused("test/refused");
    // A negative reservation is refused right away.
    EXPECT_THROW(refused.reservePending(-1, 0), IllegalParametersException);

    // A diamond drawn partially: a segment, a triangle, the loop.
    Vao diamond;
    VaoGenerator::diamond2d(diamond, Vector2f(1, 1), Vector2f(0, 0), 1, white);
    EXPECT_EQ(diamond.getVertexCount(), 4);
    EXPECT_EQ(diamond.getPrimitiveType(), PrimitiveType::LineLoop);

    // Lambdas that capture nothing convert to the plain function pointers this table holds; every
    // entry must make its generator throw.
    const struct {
        const char* name;
        void (*make)(Vao&);
    } bad[] = {
        {"no position", [](Vao& v) { VaoGenerator::quad2d(v, Vector2f(1, 1), Vector2f(0, 0), 6, RgbaColorf(), false); }},
        {"slices 2", [](Vao& v) { VaoGenerator::sphere3d(v, 1, 2, 8, Vector3f(), 1); }},
        {"stacks 1025", [](Vao& v) { VaoGenerator::sphere3d(v, 1, 8, 1025, Vector3f(), 1); }},
        {"grid 0", [](Vao& v) { VaoGenerator::gridPlane3d(v, Vector2f(1, 1), Vector2i(0, 4), Vector2f(), Vector3f(), 1, RgbaColorf()); }},
        {"grid 4097", [](Vao& v) { VaoGenerator::gridPlane3d(v, Vector2f(1, 1), Vector2i(4, 4097), Vector2f(), Vector3f(), 1, RgbaColorf()); }},
    };
    for (const auto& c : bad) {
        Vao vao("test/bad");
        EXPECT_THROW(c.make(vao), IllegalParametersException) << c.name;
    }
    EXPECT_TRUE(harness().expectNoGlError());
}

TEST_F(VaoTest, UnevenStreamsAndStrayIndicesAreRefused)
{
    Vao vao("test/uneven");
    vao.create(PrimitiveType::Triangles);
    const float three[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const float twoUvs[4] = {0, 0, 1, 1};
    vao.appendDataf(ShaderAttribute::Position, three, 3, 3);
    vao.appendDataf(ShaderAttribute::Uv, twoUvs, 2, 2);
    // Three positions against two UVs: streams with unequal vertex counts are refused at upload,
    // not when they are appended.
    EXPECT_THROW(vao.applyAppendedData(), IllegalParametersException);

    Vao indexed("test/indices");
    indexed.create(PrimitiveType::Triangles);
    indexed.appendDataf(ShaderAttribute::Position, three, 3, 3);
    const uint32_t indices[3] = {0, 1, 3};
    indexed.appendIndices(indices, 3);
    // Index 3 points past the 3 vertices 0..2.
    EXPECT_THROW(indexed.applyAppendedData(), IllegalParametersException);
    // These counts are refused as soon as they are appended, unlike the uneven streams above.
    EXPECT_THROW(indexed.appendDataf(ShaderAttribute::Color, three, 1, 5), IllegalParametersException);

    // Moving hands over the created array, and the moved-from Vao then reports not created.
    Vao moved(std::move(indexed));
    EXPECT_TRUE(moved.isCreated());
    EXPECT_FALSE(indexed.isCreated());
    EXPECT_TRUE(harness().expectNoGlError());
}

// Buffers the driver refuses (GL_OUT_OF_MEMORY) are the memory error naming the vertex array (the
// model it draws), and nothing is uploaded: the data stays pending, as for a refused shape.
TEST_F(VaoTest, BuffersTheDriverRefusesAreTheMemoryErrorNamingTheArray)
{
    Vao vao("test/model.obj");
    vao.create(PrimitiveType::Triangles);
    const float three[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    vao.appendDataf(ShaderAttribute::Position, three, 3, 3);
    try {
        // The guard lives only inside the try, so allocation is refused just for this upload and
        // is back to normal before the checks below.
        const HalixTest::RefusedGlAllocation refused;
        vao.applyAppendedData();
        ADD_FAILURE() << "uploaded";
    } catch (const MemoryAllocationFailedException& e) {
        EXPECT_EQ(e.getMessage(),
                  "Not enough memory to make the buffers of 3 vertices (the graphics driver refused it)");
        EXPECT_EQ(e.getResources(), "test/model.obj");
    }
    // After the refusal no upload exists and the 3 vertices are still pending.
    EXPECT_EQ(vao.getUpload(), nullptr);
    EXPECT_EQ(vao.getPendingVertexCount(), 3);
    EXPECT_TRUE(harness().expectNoGlError());
}

// Grids of the same arguments share one upload; it stays while any Vao draws it, and a Vao that
// builds something else leaves the other users' picture alone.
TEST_F(VaoTest, IdenticalGridsShareOneUploadThatOutlivesEachUser)
{
    // The grid's x and z (-1..1) onto the frame's x and y.
    Matrix4x4f xzToFrame;
    // Row 0 takes x, row 1 takes z and row 3 keeps w = 1, so a grid point (x, 0, z) lands at NDC
    // (x, z).
    xzToFrame(0, 0) = 1.0f;
    xzToFrame(1, 2) = 1.0f;
    xzToFrame(3, 3) = 1.0f;
    const auto makeGrid = [](Vao& vao, const RgbaColorf& colour) {
        // 2 x 2 cells of 1 centred on the origin span -1..1, which fills the frame through
        // xzToFrame; this gives 2 * 2 * 6 = 24 indices.
        VaoGenerator::gridPlane3d(vao, Vector2f(1, 1), Vector2i(2, 2), Vector2f(1, 1), Vector3f(0, 0, 0), 1 | 8,
                                  colour);
    };
    const auto drawsRed = [&](Vao& vao) {
        // Clearing to black first means a red reading can only come from this draw.
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        useLines(Matrix4x4f::Identity(), xzToFrame);
        vao.render();
        // The middle pixel and one near the corner are both checked, so the grid must cover the
        // whole frame.
        return harness().expectPixel(80, 45, Pixel{255, 0, 0, 255}, 8) &&
               harness().expectPixel(5, 5, Pixel{255, 0, 0, 255}, 8);
    };
    const RgbaColorf red(1, 0, 0, 1);

    Vao first("test/first");
    Vao second("test/second");
    makeGrid(first, red);
    makeGrid(second, red);
    ASSERT_NE(first.getUpload(), nullptr);
    // The same arguments give the very same shared upload object.
    EXPECT_EQ(first.getUpload(), second.getUpload());
    EXPECT_EQ(second.getIndexCount(), 24);
    Vao blue("test/blue");
    makeGrid(blue, RgbaColorf(0, 0, 1, 1));
    EXPECT_NE(blue.getUpload(), first.getUpload()) << "other arguments, another grid";

    // A weak_ptr watches the upload without keeping it alive, so expired() shows later when its
    // last user has let go.
    const std::weak_ptr<const VaoUpload> shared = first.getUpload();
    first.destroy();
    EXPECT_TRUE(drawsRed(second)) << "the buffers outlive the first user";
    // Another shape in the second Vao replaces its use of the grid only.
    Vao third("test/third");
    makeGrid(third, red);
    EXPECT_EQ(third.getUpload(), shared.lock());
    // second now builds a quad and drops its share of the grid, while third still draws the grid.
    VaoGenerator::quad2d(second, Vector2f(1, 1), Vector2f(0, 0), 1, red, false);
    EXPECT_TRUE(drawsRed(third));
    third.destroy();
    // first destroyed, second rebuilt and third destroyed leave no user, so the upload is freed.
    EXPECT_TRUE(shared.expired()) << "freed with its last user";

    Vao again("test/again");
    // With the old upload gone, the same arguments build new buffers.
    makeGrid(again, red);
    EXPECT_EQ(again.getIndexCount(), 24);
    EXPECT_TRUE(drawsRed(again)) << "built anew";
    EXPECT_TRUE(harness().expectNoGlError());
}

// A large shape identical to one uploaded before (same streams, indices and usage) is drawn from
// that upload, which stays while either draws it; any other content gets its own.
TEST_F(VaoTest, IdenticalLargeShapesAreUploadedOnce)
{
    // 2,000 overlapping cubes filling the frame: 48,000 vertices of 16 floats.
    const auto stones = [](Vao& vao, float lastX, uint32_t usage) {
        // 2000 cubes * 24 vertices = 48,000; only the last cube moves to lastX, so one changed
        // cube out of 2000 is enough to make the content differ.
        for (int i = 0; i < 2000; ++i) {
            VaoGenerator::cube3d(vao, Vector3f(2, 2, 2), Vector3f(i == 1999 ? lastX : 0.0f, 0, 0), 31,
                                 RgbaColorf(1, 0, 0, 1), true);
        }
        // All the cubes are uploaded in one go with the given usage, and the usage must match too
        // for an upload to be shared.
        vao.applyAppendedData(usage);
    };
    Vao first("test/first");
    Vao second("test/second");
    Vao moved("test/moved");
    Vao dynamic("test/dynamic");
    stones(first, 0.0f, GL_STATIC_DRAW);
    stones(second, 0.0f, GL_STATIC_DRAW);
    stones(moved, 0.5f, GL_STATIC_DRAW);
    stones(dynamic, 0.0f, GL_DYNAMIC_DRAW);
    ASSERT_NE(first.getUpload(), nullptr);
    EXPECT_EQ(second.getUpload(), first.getUpload());
    EXPECT_NE(moved.getUpload(), first.getUpload()) << "one cube elsewhere";
    EXPECT_NE(dynamic.getUpload(), first.getUpload()) << "another usage";
    EXPECT_EQ(second.getPositions().size(), 48000u);

    // Destroying first must not free the buffers that second still draws.
    first.destroy();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    useLines(Matrix4x4f::Identity(), Matrix4x4f::Identity());
    second.render();
    EXPECT_TRUE(harness().expectPixel(80, 45, Pixel{255, 0, 0, 255}, 8)) << "drawn after the first let go";
    EXPECT_TRUE(harness().expectNoGlError());
}
