// The parts with a free-flying camera over textured cubes (corvodrift.tunnel,
// experiments.gltftest, experiments.somecubes) through the part harness: what they create, what
// they draw, their camera controls and their moves.

#include "PartHarness.h"

#include "corvodrift/Tunnel.h"
#include "experiments/GltfTest.h"
#include "experiments/SomeCubes.h"

#include <Halix/Input/InputController.h>
#include <Halix/Render/RenderStats.h>
#include <Halix/System/Exceptions.h>
#include <Halix/System/File.h>
#include <Halix/System/JSON.h>
#include <Halix/System/JSONValue.h>
#include <Halix/Window/Event.h>

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace Halix {
namespace {

// The tunnel entry carries an unused "ignored" parameter and must still load.
const char* const tunnelEntry = R"({"type": "corvodrift.tunnel", "params": {"ignored": 1}})";
const char* const gltfEntry = R"({"type": "experiments.gltftest"})";
const char* const cubesEntry = R"({"type": "experiments.somecubes"})";

// The "model" uniform the current program holds, row by row.
Matrix4x4f currentModelMatrix()
{
    // Reads "model" from whatever program is current. If that program has no such uniform, the
    // result is the zero matrix.
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    const GLint location = glGetUniformLocation(static_cast<GLuint>(program), "model");
    float columns[16] = {};
    if (location >= 0) {
        glGetUniformfv(static_cast<GLuint>(program), location, columns);
    }
    Matrix4x4f matrix;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            // glGetUniformfv returns the matrix column-major, so element (row, column) sits at
            // column x 4 + row.
            matrix(row, column) = columns[column * 4 + row];
        }
    }
    return matrix;
}

void expectMatrixNear(const Matrix4x4f& actual, const Matrix4x4f& expected, float tolerance, const std::string& where)
{
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << where << " element " << i;
    }
}

void pressKey(PartHarness& h, KeyCode key, bool pressed)
{
    // The key event goes straight to the window's input controller, not through the harness's
    // event handler. Parts see it only through controller state on the next render.
    h.window().getInputController()->processEvent(Event::key(h.window().getWindowId(), key, 0, 0, pressed, false));
}

bool differs(const Pixel& a, const Pixel& b, int tolerance)
{
    // Pixels differ when any one channel is off by more than the tolerance.
    return std::abs(a.r - b.r) > tolerance || std::abs(a.g - b.g) > tolerance || std::abs(a.b - b.b) > tolerance;
}

TEST(TunnelTest, CreateDrawsSixRandomValuesPerSpriteAndScattersThem)
{
    PartHarness h;
    Tunnel& tunnel = dynamic_cast<Tunnel&>(h.load(tunnelEntry));
    // Two runs show that create after destroy repeats the same work.
    for (int run = 0; run < 2; ++run) {
        std::srand(7);
        h.create();
        const int afterCreate = std::rand();
        std::srand(7);
        for (int i = 0; i < 300; ++i) {
            std::rand();
        }
        // After srand(7), the value drawn right after create equals the 301st draw from the same
        // seed. So create took exactly 300 values, 6 for each of the 50 sprites.
        EXPECT_EQ(afterCreate, std::rand()) << "run " << run;
        ASSERT_EQ(tunnel.getSprites().size(), 50u);
        EXPECT_EQ(tunnel.getCubePositions().size(), 10u);
        for (const Sprite3d& sprite : tunnel.getSprites()) {
            for (float c : {sprite.position.x, sprite.position.y, sprite.position.z}) {
                EXPECT_GE(c, -500.0f);
                EXPECT_LT(c, 500.0f);
            }
        }
        // destroy empties both lists, and the second destroy must be harmless.
        h.destroy();
        EXPECT_TRUE(tunnel.getSprites().empty());
        EXPECT_TRUE(tunnel.getCubePositions().empty());
        h.destroy();
    }
    // Seeded alike, two creates place the sprites alike; the last value drawn is x.
    std::srand(11);
    h.create();
    const Vector3f first = tunnel.getSprites()[0].position;
    h.destroy();
    std::srand(11);
    for (int i = 0; i < 5; ++i) {
        std::rand();
    }
    // Five draws are skipped, so sprite 0's x comes from the sixth value: rand / 2^31 x 1000 -
    // 500. A draw of 0 would give -500.
    EXPECT_FLOAT_EQ(first.x, static_cast<float>(std::rand()) * (1.0f / 2147483648.0f) * 1000.0f - 500.0f);
}

TEST(TunnelTest, RingRadiiShrinkOverAFiveSecondCycle)
{
    struct Case {
        float seconds;
        float ring0;
        float ring9;
    };
    // Ring radius = 0.005 - 0.001 x (seconds mod 5) - 0.001 x ring. At 7.25 s, ring 0 is 0.005 -
    // 0.00225 = 0.00275 and ring 9 is 0.009 less, -0.00625.
    for (const Case& c : {Case{0.0f, 0.005f, -0.004f}, Case{4.5f, 0.0005f, -0.0085f}, Case{5.0f, 0.005f, -0.004f},
                          Case{7.25f, 0.00275f, -0.00625f}}) {
        EXPECT_NEAR(Tunnel::ringRadius(0, c.seconds), c.ring0, 1e-7f) << c.seconds;
        EXPECT_NEAR(Tunnel::ringRadius(9, c.seconds), c.ring9, 1e-7f) << c.seconds;
    }
}

TEST(TunnelTest, FrameIsPinkWithSpritesRingsAndCubes)
{
    PartHarness h(Vector2i(160, 90));
    h.load(tunnelEntry);
    h.create();
    // Resetting the counters first makes getDraws count only this frame.
    RenderStats::reset();
    h.render(1.0);
    // 50 sprites, 10 rings of 50 quads, 10 cubes and the textured mesh.
    EXPECT_EQ(RenderStats::getDraws(), 50u + 500u + 10u + 1u);
    h.gl().savePng("TunnelTest.frame.png");
    // The cubes fill much of the view; the pink clear shows between them.
    const Pixel pink{255, 105, 181};
    const Image frame = h.gl().readImage();
    int pinkPixels = 0;
    for (int y = 0; y < 90; ++y) {
        for (int x = 0; x < 160; ++x) {
            const RgbaColorf c = frame.getPixel(x, y);
            // readImage gives float channels, which are rounded to 0..255 for the comparison.
            const Pixel p{int(std::lround(c.r * 255)), int(std::lround(c.g * 255)), int(std::lround(c.b * 255))};
            pinkPixels += differs(p, pink, 2) ? 0 : 1;
        }
    }
    // More than a tenth of the 14400 pixels, over 1440, must be within 2 of pink.
    EXPECT_GT(pinkPixels, 160 * 90 / 10);
    EXPECT_TRUE(differs(h.gl().readPixel(80, 45), pink, 10)) << "the centre cube covers the middle";
    GLboolean depthTest = GL_FALSE;
    glGetBooleanv(GL_DEPTH_TEST, &depthTest);
    EXPECT_EQ(depthTest, GL_TRUE);
    EXPECT_TRUE(h.gl().expectNoGlError());
}

TEST(TunnelTest, CameraWobblesOncePerFrameUntilReset)
{
    PartHarness h;
    Tunnel& tunnel = dynamic_cast<Tunnel&>(h.load(tunnelEntry));
    h.create();
    h.render(0.0);
    // Both frames are at 0 s, so the change in orientation comes from the number of frames, not
    // from elapsed time.
    h.render(0.0);
    EXPECT_NEAR(tunnel.getCamera().getOrientation().x, -90.0f, 1e-4f);
    EXPECT_NEAR(tunnel.getCamera().getOrientation().y, 0.8f, 1e-5f);
    // reset returns the y orientation to 0.
    tunnel.reset(h.window());
    EXPECT_FLOAT_EQ(tunnel.getCamera().getOrientation().y, 0.0f);
}

// Each part's move of every movement button for one step of 0.5 s from (0, 0, 3) looking along -z.
TEST(FpsCubePartTest, MovementButtonsMoveTheCameraPerPart)
{
    // The key order matches the columns of moved.
    const KeyCode keys[6] = {'w', 's', 'a', 'd', 'e', 'q'};
    struct Case {
        const char* entry;
        Vector3f moved[6];
    };
    // One 0.5 s step moves 1.5 units, which is 3 units a second. gltftest runs w/s and a/d the
    // other way from the other two parts; e and q move up and down the same in all three.
    const Case cases[] = {
        {tunnelEntry, {{0, 0, 4.5f}, {0, 0, 1.5f}, {1.5f, 0, 3}, {-1.5f, 0, 3}, {0, 1.5f, 3}, {0, -1.5f, 3}}},
        {cubesEntry, {{0, 0, 4.5f}, {0, 0, 1.5f}, {1.5f, 0, 3}, {-1.5f, 0, 3}, {0, 1.5f, 3}, {0, -1.5f, 3}}},
        {gltfEntry, {{0, 0, 1.5f}, {0, 0, 4.5f}, {-1.5f, 0, 3}, {1.5f, 0, 3}, {0, 1.5f, 3}, {0, -1.5f, 3}}},
    };
    PartHarness h;
    for (const Case& c : cases) {
        FpsCubePart& part = dynamic_cast<FpsCubePart&>(h.load(c.entry));
        h.create();
        for (int button = 0; button < 6; ++button) {
            // reset before each button puts the camera back at (0, 0, 3).
            part.reset(h.window());
            pressKey(h, keys[button], true);
            // The key stays down through one 0.5 s step and is released afterwards.
            h.render(1.0, 0.5);
            pressKey(h, keys[button], false);
            const Vector3f p = part.getCamera().getPosition();
            const std::string where = std::string(c.entry) + " button " + std::to_string(button + 1);
            EXPECT_NEAR(p.x, c.moved[button].x, 1e-4f) << where;
            EXPECT_NEAR(p.y, c.moved[button].y, 1e-4f) << where;
            EXPECT_NEAR(p.z, c.moved[button].z, 1e-4f) << where;
        }
        // Buttons 1 and 2 together: both moves, which cancel out.
        part.reset(h.window());
        pressKey(h, 'w', true);
        pressKey(h, 's', true);
        h.render(1.0, 0.5);
        pressKey(h, 'w', false);
        pressKey(h, 's', false);
        EXPECT_NEAR(part.getCamera().getPosition().z, 3.0f, 1e-4f) << c.entry;
    }
}

TEST(FpsCubePartTest, MouseMotionBelowOneHundredTurnsAndTheWheelZooms)
{
    PartHarness h;
    FpsCubePart& part = dynamic_cast<FpsCubePart&>(h.load(cubesEntry));
    h.create();
    const uint32_t id = h.window().getWindowId();
    // Motion of exactly 100 on an axis is ignored. 99.9 is accepted and turns 0.1 degree per unit,
    // so 99.9 gives 9.99 degrees. Negative vertical motion raises y.
    h.handleEvent(Event::mouseMotion(id, 0, 0, 100.0f, 0.0f), 0.0);
    h.handleEvent(Event::mouseMotion(id, 0, 0, 0.0f, -100.0f), 0.0);
    EXPECT_FLOAT_EQ(part.getCamera().getOrientation().x, -90.0f);
    EXPECT_FLOAT_EQ(part.getCamera().getOrientation().y, 0.0f);
    h.handleEvent(Event::mouseMotion(id, 0, 0, 99.9f, -99.9f), 0.0);
    EXPECT_NEAR(part.getCamera().getOrientation().x, -90.0f + 9.99f, 1e-4f);
    EXPECT_NEAR(part.getCamera().getOrientation().y, 9.99f, 1e-4f);
    // A key event must leave the orientation alone.
    h.handleEvent(Event::key(id, 'w', 0, 0, true, false), 0.0);
    EXPECT_NEAR(part.getCamera().getOrientation().y, 9.99f, 1e-4f);

    // The wheel's horizontal amount narrows the field of view: the projection's (1,1) grows.
    const float before = part.getCamera().getProjectionMatrix()(1, 1);
    // A horizontal wheel amount of 30 is sent; the vertical amount is 0.
    h.handleEvent(Event::mouseWheel(id, 30.0f, 0.0f), 0.0);
    EXPECT_GT(part.getCamera().getProjectionMatrix()(1, 1), before);
}

TEST(GltfTestTest, ModelTurnsAFullCircleInTwelveSeconds)
{
    PartHarness h(Vector2i(160, 90));
    h.load(gltfEntry);
    h.create();
    Matrix4x4f scale = Matrix4x4f::Identity();
    scale.scale(1.5f);
    // At 0 s and 12 s the model is only scaled by 1.5. At 3 s, a quarter of a 12 s turn, it is
    // rotated 90 degrees about spinAxis; 0.017453292 converts degrees to radians.
    for (double seconds : {0.0, 12.0}) {
        h.render(seconds);
        expectMatrixNear(currentModelMatrix(), scale, 1e-4f, "at " + std::to_string(seconds));
    }
    h.render(3.0);
    Matrix4x4f quarter = Matrix4x4f::Identity();
    quarter.scale(1.5f);
    quarter.rotate(90.0f * 0.017453292f, FpsCubePart::spinAxis);
    expectMatrixNear(currentModelMatrix(), quarter, 1e-4f, "at 3 s");

    // The glTF cube lies in the middle, in front of a cleared background.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    h.render(1.0);
    h.gl().savePng("GltfTestTest.frame.png");
    EXPECT_TRUE(differs(h.gl().readPixel(80, 45), Pixel{0, 0, 0}, 10));
    EXPECT_TRUE(h.gl().expectPixel(2, 2, Pixel{0, 0, 0}, 1));
    EXPECT_TRUE(h.gl().expectNoGlError());
}

TEST(SomeCubesTest, TenCubesPerFrameEachTurningInPlace)
{
    PartHarness h(Vector2i(160, 90));
    SomeCubes& cubes = dynamic_cast<SomeCubes&>(h.load(cubesEntry));
    h.create();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    RenderStats::reset();
    h.render(12.0);
    EXPECT_EQ(RenderStats::getDraws(), 10u);
    // Ten draws of 36 vertices each.
    EXPECT_EQ(RenderStats::getVertices(), 10u * 36u);
    // After the cubes the extra matrix is set, and nothing is drawn with it.
    Matrix4x4f extra = Matrix4x4f::Identity();
    extra.scale(1.5f);
    extra.translate(Vector3f(-2.0f, 0.0f, 0.0f));
    // The model uniform left after the frame is the extra matrix, scaled by 1.5 and translated by
    // (-2, 0, 0).
    expectMatrixNear(currentModelMatrix(), extra, 1e-4f, "extra matrix at 12 s");
    // At 0 s and 12 s a cube is axis-aligned: its matrix is scale and translation alone.
    Matrix4x4f aligned = Matrix4x4f::Identity();
    aligned.scale(1.5f);
    aligned.translate(Vector3f(0.5f, -0.5f, -3.0f));
    for (double seconds : {0.0, 12.0}) {
        const FrameTimestamp time(0, 0, Timestamp::seconds(0.0), Timestamp::seconds(seconds), Timestamp::seconds(0.0),
                                  0.0);
        // For cubes[1], spinMatrix at 0 s and at 12 s must equal the aligned matrix, with no
        // rotation left in it.
        expectMatrixNear(FpsCubePart::spinMatrix(cubes.getCubePositions()[1], FpsCubePart::spinRadians(time),
                                                 FpsCubePart::spinAxis),
                         aligned, 1e-4f, "cube 2 at " + std::to_string(seconds));
    }
    h.gl().savePng("SomeCubesTest.frame.png");
    EXPECT_TRUE(differs(h.gl().readPixel(80, 45), Pixel{0, 0, 0}, 10));
    EXPECT_TRUE(h.gl().expectNoGlError());
}

TEST(FpsCubePartTest, CreateTwiceAssertsAndDestroyIsRepeatable)
{
    struct Case {
        const char* entry;
        const char* component;
    };
    PartHarness h;
    // Each part's assertions must name its own component.
    for (const Case& c : {Case{tunnelEntry, "Tunnel"}, Case{gltfEntry, "GltfTest"}, Case{cubesEntry, "SomeCubes"}}) {
        FpsCubePart& part = dynamic_cast<FpsCubePart&>(h.load(c.entry));
        // destroy right after load, before any create, is allowed.
        h.destroy();
        EXPECT_FALSE(part.isCreated());
        try {
            // reset before create throws AssertException with the message checked below.
            part.reset(h.window());
            ADD_FAILURE() << "reset before create";
        } catch (const AssertException& e) {
            EXPECT_EQ(e.getComponent(), c.component);
            EXPECT_EQ(e.getMessage(), "DemoPart must be created before calling reset()");
        }
        h.create();
        try {
            h.create();
            ADD_FAILURE() << "second create";
        } catch (const AssertException& e) {
            EXPECT_EQ(e.getComponent(), c.component);
            EXPECT_EQ(e.getMessage(), "Already created!");
        }
        h.destroy();
        h.destroy();
        // destroy clears the cube positions, and a new create fills them again with 10.
        EXPECT_TRUE(part.getCubePositions().empty());
        h.create();
        EXPECT_EQ(part.getCubePositions().size(), 10u);
    }
}

TEST(FpsCubePartTest, MovedPartsKeepTheirMeshOnTheirOwnTexture)
{
    PartHarness h(Vector2i(64, 64));
    Tunnel& source = dynamic_cast<Tunnel&>(h.load(tunnelEntry));
    h.create();
    // The mesh holds a pointer to its texture. After the move that pointer must lead to the moved
    // part's own texture, and the source no longer counts as created.
    Tunnel moved(std::move(source));
    EXPECT_FALSE(source.isCreated());
    ASSERT_TRUE(moved.isCreated());
    ASSERT_EQ(moved.getCubeMesh().getTextures().size(), 1u);
    EXPECT_EQ(moved.getCubeMesh().getTextures()[0], &moved.getMeshTexture());
    EXPECT_TRUE(moved.getMeshTexture().isCreated());

    // Move assignment onto a created part releases the target's own resources first.
    std::unique_ptr<JSONValue> document(JSON::Parse(cubesEntry));
    const JsonPath entry(document.get(), "demoparts[0]", "test.json");
    // Both parts are built straight from the parsed entry, outside the harness, with the harness's
    // paths.
    SomeCubes assigned(&h.paths(), entry, 0, 0.0, 0);
    SomeCubes cubes(&h.paths(), entry, 0, 0.0, 0);
    assigned.create(h.window());
    cubes.create(h.window());
    // Move assignment over a created target leaves the source uncreated and the target's mesh
    // pointing at its own texture.
    assigned = std::move(cubes);
    EXPECT_FALSE(cubes.isCreated());
    ASSERT_EQ(assigned.getCubeMesh().getTextures().size(), 1u);
    EXPECT_EQ(assigned.getCubeMesh().getTextures()[0], &assigned.getMeshTexture());
    EXPECT_EQ(assigned.getCubePositions().size(), 10u);
    moved.destroy();
}

} // namespace
} // namespace Halix

namespace Halix {
namespace {

// A demo folder with the build's textures and shaders and a glTF cube of its own that is not one
// (which wins over the program's model of that name).
class GltfTestWithBrokenModel : public ::testing::Test
{
protected:
    std::filesystem::path folder;

    void SetUp() override
    {
        const std::filesystem::path data = std::filesystem::path(File::getBasePath().c_str()) / "data";
        // The process id in the name keeps parallel runs from sharing a folder.
        folder = data / ("gltftest-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        // Textures and shaders are links to the build's data, so only the model differs.
        std::filesystem::create_directory_symlink(data / "textures", folder / "textures");
        std::filesystem::create_directory_symlink(data / "shaders", folder / "shaders");
        std::filesystem::create_directories(folder / "models" / "tmp" / "gltf" / "Cube");
        // The Cube.glt file holds plain text, so loading it fails with IllegalFormatException.
        std::ofstream((folder / "models" / "tmp" / "gltf" / "Cube" / "Cube.glt").string()) << "not a model\n";
    }

    void TearDown() override
    {
        std::error_code ignored;
        // remove_all with an error_code cannot throw in TearDown.
        std::filesystem::remove_all(folder, ignored);
    }
};

TEST_F(GltfTestWithBrokenModel, FailedCreateReleasesWhatItMadeAndMayRunAgain)
{
    PartHarness h(Vector2i(64, 64), folder.string() + "/");
    FpsCubePart& part = dynamic_cast<FpsCubePart&>(h.load(gltfEntry));
    // Two attempts show that a failed create releases its textures, cube positions and mesh
    // textures, and that the same failure repeats.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_THROW(h.create(), IllegalFormatException) << "attempt " << attempt;
        EXPECT_FALSE(part.isCreated());
        EXPECT_FALSE(part.getTexture().isCreated());
        EXPECT_FALSE(part.getMeshTexture().isCreated());
        EXPECT_TRUE(part.getCubePositions().empty());
        EXPECT_TRUE(part.getCubeMesh().getTextures().empty());
    }
    EXPECT_TRUE(h.gl().expectNoGlError());
}

} // namespace
} // namespace Halix
