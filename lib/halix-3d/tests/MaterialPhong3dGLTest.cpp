// The Phong materials on real geometry: the lit face of a cube is brighter, apply leaves the depth
// test on with GL_LEQUAL, a lightmaps material shows its maps' colours whatever its preset, a white
// heightmap raises the grid against a black one, and missing textures fall back with false.

#include <Halix/Camera/CameraTarget.h>
#include <Halix/Gpu/ResourceManager.h>
#include <Halix/Material/MaterialColorPhong3d.h>
#include <Halix/Material/MaterialLightmapsPhong3d.h>
#include <Halix/Material/MaterialLightmapsPhong3d_GridHeightmapDisplacement.h>
#include <Halix/Material/MaterialLightmapsPhong3d_GridHeightmapDisplacement_SinWave.h>
#include <Halix/Material/MaterialTexturePhong3d.h>
#include <Halix/Render/Vao.h>
#include <Halix/Render/VaoGenerator.h>

#include "support/RenderFixture.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace Halix;

namespace {

// Draws Phong materials on generated geometry through a perspective CameraTarget and reads the
// framebuffer back. SetUp clears the frame with fresh and creates the camera. Each test resets the
// camera, then calls the material's apply, updateModelMatrix and the Vao's render in that order,
// and saves the frame before sampling pixels. writeGrey writes one-grey PNGs to the temp folder,
// which the tests pass as texture and map paths and remove at the end. The fixture's light lists
// hold one directional light and no point or spot lights.
class MaterialPhong3dTest : public RenderFixture {
protected:
    // The pixel columns and rows used below (70, 80, 90 and row 45) assume this 160 by 90 frame.
    static void SetUpTestSuite() { suiteResolution = Vector2i(160, 90); }

    void SetUp() override
    {
        RenderFixture::SetUp();
        fresh();
        camera.create(&harness().getWindow(), "test/material", false);
        camera.setProjectionPerspective(45.0f, Range<float>(0.1f, 100.0f));
    }
    void TearDown() override
    {
        camera.destroy();
        RenderFixture::TearDown();
    }

    int brightness(int x, int y)
    {
        const auto p = harness().readPixel(x, y);
        // Sums the three channels, so the result runs from 0 to 765.
        return int(p.r) + int(p.g) + int(p.b);
    }

    // Topmost row with a lit pixel in column x, or -1.
    int topLitRow(int x)
    {
        for (int y = 0; y < harness().getResolution().y; ++y) {
            // A sum of 30 out of 765 is the threshold, so the cleared background does not count as
            // lit.
            if (brightness(x, y) > 30) {
                return y;
            }
        }
        return -1;
    }

    std::string writeGrey(const char* name, float level)
    {
        // Each test passes its own file name, so files written by different tests stay apart.
        const std::string path = (std::filesystem::temp_directory_path() / name).string();
        Image image;
        // A 16 by 16 opaque image of one grey. A level of 0.7 is stored as about 179 per channel
        // (0.7 × 255 = 178.5).
        image.create(16, 16, false, AspectRatio(), RgbaColorf(level, level, level, 1.0f));
        image.saveToFile(path.c_str(), ImageSaveFormat::Png, false);
        return path;
    }

    CameraTarget camera;
    // Light travelling along -x, that is from +x: a dim 0.05 ambient, full white diffuse and no
    // specular.
    const std::vector<DirectionalLight> fromPlusX{{Vector3f(-1, 0, 0), {0.05f, 0.05f, 0.05f, 1}, {1, 1, 1, 1}, {0, 0, 0, 1}}};
    const std::vector<PointLight> noPoints;
    const std::vector<SpotLight> noSpots;
};

} // namespace

TEST_F(MaterialPhong3dTest, CubeIsBrighterOnTheLitFaceAndDepthTestStaysOn)
{
    Vao cube("test/cube");
    // A 1 by 1 by 1 cube at the origin with white vertices.
    VaoGenerator::cube3d(cube, Vector3f(1, 1, 1), Vector3f(0, 0, 0), 7, RgbaColorf(1, 1, 1, 1), false);
    MaterialColorPhong3d material;
    ASSERT_TRUE(material.create(harness().getWindow(), PhongMaterialParam::whiteRubber(), "", "", ""));
    // From (3, 0, 3) the camera sees the +x and +z faces at equal angles, split about the centre
    // column 80.
    camera.reset(Vector3f(3, 0.0f, 3), Vector3f(0, 0, 0), Vector3f(0, 1, 0));
    // Depth testing is switched off and set to GL_ALWAYS before apply, so the checks below show
    // that apply itself turned it on with GL_LEQUAL.
    glDisable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);
    material.apply(harness().getWindow(), FrameTimestamp(), camera, fromPlusX, noPoints, noSpots);
    material.updateModelMatrix(Matrix4x4f::Identity());
    cube.render();
    saveFrame("cube");

    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    GLint func = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &func);
    EXPECT_EQ(func, GL_LEQUAL);
    // Seen from (+x, +z): the +z face on the left, the lit +x face on the right.
    const int y = harness().getResolution().y / 2;
    const int left = brightness(70, y);
    const int right = brightness(90, y);
    // The +x face faces the light and takes its full diffuse. The +z face is parallel to the
    // light's direction and gets only ambient. Columns 70 and 90 sit either side of the centre and
    // must differ by more than 60.
    EXPECT_GT(right, left + 60) << "left " << left << ", right " << right;
    EXPECT_GT(left, 0) << "the ambient part shows the unlit face";
    EXPECT_TRUE(harness().expectNoGlError());
}

// Under an ambient-only light of 1 a surface shows its ambient colour. A lightmaps material takes
// it from its diffuse map (the preset gives only the shininess), so even the dark obsidian preset
// shows the map's 0.7 grey; a texture material tints its texture with the preset's colours.
TEST_F(MaterialPhong3dTest, LightmapsShowTheirMapsWhateverThePresetAndTexturesTakeItsTint)
{
    const std::string grey = writeGrey("halix-material-map.png", 0.7f);
    // A black specular map, so no highlight adds to the ambient colour read below.
    const std::string black = writeGrey("halix-material-nospecular.png", 0.0f);
    Vao cube("test/cube");
    VaoGenerator::cube3d(cube, Vector3f(1, 1, 1), Vector3f(0, 0, 0), 7, RgbaColorf(1, 1, 1, 1), false);
    camera.reset(Vector3f(0, 0, 3), Vector3f(0, 0, 0), Vector3f(0, 1, 0));
    // Ambient 1 with no diffuse or specular, so the light's direction does not matter.
    const std::vector<DirectionalLight> ambientOnly{{Vector3f(0, -1, 0), {1, 1, 1, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}}};
    const PhongMaterialParam obsidian = PhongMaterialParam::obsidian();

    // The frame is cleared before each material's draw, so the pixel read after the second draw
    // shows only that material.
    fresh();
    MaterialLightmapsPhong3d lightmaps;
    ASSERT_TRUE(lightmaps.create(harness().getWindow(), grey.c_str(), black.c_str(), obsidian, "", "", ""));
    lightmaps.apply(harness().getWindow(), FrameTimestamp(), camera, ambientOnly, noPoints, noSpots);
    lightmaps.updateModelMatrix(Matrix4x4f::Identity());
    cube.render();
    saveFrame("lightmaps-obsidian");
    // The centre of the 160 by 90 frame lies on the cube's +z face, which faces the camera at (0,
    // 0, 3).
    const auto mapped = harness().readPixel(80, 45);
    for (const int channel : {int(mapped.r), int(mapped.g), int(mapped.b)}) {
        EXPECT_NEAR(channel, 179, 3) << "the map's grey, not dimmed by the preset";
    }

    fresh();
    MaterialTexturePhong3d textured;
    ASSERT_TRUE(textured.create(harness().getWindow(), grey.c_str(), obsidian, "", "", ""));
    textured.apply(harness().getWindow(), FrameTimestamp(), camera, ambientOnly, noPoints, noSpots);
    textured.updateModelMatrix(Matrix4x4f::Identity());
    cube.render();
    const auto tinted = harness().readPixel(80, 45);
    // Expected value is the texture's 0.7 times the preset's ambient channel, scaled to 0 to 255.
    EXPECT_NEAR(int(tinted.r), 0.7 * obsidian.ambient.r * 255.0, 3);
    EXPECT_NEAR(int(tinted.b), 0.7 * obsidian.ambient.b * 255.0, 3);
    lightmaps.destroy();
    textured.destroy();
    // The PNGs are removed only after both materials are destroyed.
    for (const std::string* path : {&grey, &black}) {
        std::filesystem::remove(*path);
    }
    EXPECT_TRUE(harness().expectNoGlError());
}

TEST_F(MaterialPhong3dTest, WhiteHeightmapRaisesTheGrid)
{
    const std::string white = writeGrey("halix-material-white.png", 1.0f);
    const std::string black = writeGrey("halix-material-black.png", 0.0f);
    const std::string grey = writeGrey("halix-material-grey.png", 0.7f);
    Vao grid("test/grid");
    // Both draws use this one flat grid. Only the heightmap changes between them.
    VaoGenerator::gridPlane3d(grid, Vector2f(0.25f, 0.25f), Vector2i(16, 16), Vector2f(8, 8), Vector3f(0, 0, 0), 31,
                              RgbaColorf(1, 1, 1, 1));
    camera.reset(Vector3f(0, 1.5f, 6), Vector3f(0, 0, 0), Vector3f(0, 1, 0));
    const std::vector<DirectionalLight> fromAbove{{Vector3f(0, -1, -0.3f), {0.2f, 0.2f, 0.2f, 1}, {1, 1, 1, 1}, {0, 0, 0, 1}}};

    // Index 0 draws with the black heightmap and index 1 with the white one. Each uses the same
    // grey diffuse and specular maps and the same 10.0f argument, so only the heightmap differs.
    int rows[2] = {0, 0};
    const std::string* maps[2] = {&black, &white};
    for (int i = 0; i < 2; ++i) {
        fresh();
        MaterialLightmapsPhong3d_GridHeightmapDisplacement material;
        EXPECT_TRUE(material.create(harness().getWindow(), grey.c_str(), grey.c_str(), maps[i]->c_str(), 10.0f,
                                    PhongMaterialParam::whiteRubber(), "", "", ""));
        material.apply(harness().getWindow(), FrameTimestamp(), camera, fromAbove, noPoints, noSpots);
        material.updateModelMatrix(Matrix4x4f::Identity());
        grid.render();
        saveFrame(i == 0 ? "black" : "white");
        // Column 80 is the centre of the frame. A smaller row is higher on screen.
        rows[i] = topLitRow(80);
    }
    // A result of -1 means nothing in that column was lit, and comparing it would prove nothing.
    ASSERT_GE(rows[0], 0);
    ASSERT_GE(rows[1], 0);
    // The white map must reach at least 5 rows higher than the black one.
    EXPECT_LT(rows[1], rows[0] - 5) << "the raised grid reaches higher on screen";
    for (const std::string* path : {&white, &black, &grey}) {
        std::filesystem::remove(*path);
    }
    EXPECT_TRUE(harness().expectNoGlError());
}

TEST_F(MaterialPhong3dTest, MissingTextureFallsBackAndReportsFalse)
{
    // A default texture must be set up first so the missing file has something to fall back to.
    harness().getWindow().getResourceManager().setupDefaultTexture(HALIX_DATA_DIR "textures/fallback.png");
    MaterialTexturePhong3d material;
    EXPECT_FALSE(material.create(harness().getWindow(), "/nonexistent/texture.png", PhongMaterialParam::gold(), "",
                                 "", ""));
    // create returned false, yet the material is created with the fallback texture. Only destroy
    // clears it.
    EXPECT_TRUE(material.isCreated());
    material.destroy();
    EXPECT_FALSE(material.isCreated());

    MaterialLightmapsPhong3d_GridHeightmapDisplacement_SinWave wave;
    // A shader file that cannot be found throws FileNotFoundException rather than returning false.
    EXPECT_THROW(wave.create(harness().getWindow(), "", "", "", 1.0f, Vector2f(0, 0), 1.0f, PhongMaterialParam::gold(),
                             "/nonexistent/a.vert", "", ""),
                 FileNotFoundException);
}
