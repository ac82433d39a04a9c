// The sky box: each face shows where the camera looks, a missing face is named in the error,
// its depth state is restored, other shaders can be swapped in, and its textures go back to the
// window's resource manager.

#include <Halix/Camera/CameraFps.h>
#include <Halix/Gpu/ResourceManager.h>
#include <Halix/Model/Skybox.h>
#include <Halix/Render/Render.h>
#include <Halix/System/Exceptions.h>

#include "support/RenderFixture.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

using namespace Halix;

namespace {

struct FaceColor {
    const char* name;
    RgbaColorf color;
};

// Distinct primary-ish colours per face.
const FaceColor faceColors[6] = {{"posx", {1, 0, 0, 1}}, {"negx", {0, 1, 0, 1}}, {"posy", {0, 0, 1, 1}},
                                 {"negy", {1, 1, 0, 1}}, {"posz", {0, 1, 1, 1}}, {"negz", {1, 0, 1, 1}}};

class SkyboxTest : public RenderFixture {
protected:
    // A 64x64 frame puts the centre pixel at (32, 32), the pixel that centreAfterLooking and the
    // depth test read back.
    static void SetUpTestSuite() { suiteResolution = Vector2i(64, 64); }

    // The order matters: the base SetUp has to create the harness window before fresh clears it
    // and before camera.create is handed that window.
    void SetUp() override
    {
        RenderFixture::SetUp();
        fresh();
        // One folder per test process: ctest runs the suite's tests side by side.
        folder = (std::filesystem::temp_directory_path() /
                  ("halix-skybox-test-" + std::to_string(static_cast<long>(::getpid()))))
                     .string() +
                 "/";
        // The folder is cleared before it is made because the pid can repeat. A leftover file such
        // as negy.jpg would otherwise be taken in place of the freshly written png.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        for (const FaceColor& face : faceColors) {
            writeFace(face.name, face.color);
        }
        camera.create(&harness().getWindow(), "test/skybox", false);
        // A 90 degree field of view with a near plane of 1 and a far plane of 1000. The box still
        // has to fill the centre pixel when the camera stands at (400, -30, 250).
        camera.setProjectionPerspective(90.0f, Range<float>(1.0f, 1000.0f));
    }
    void TearDown() override
    {
        // Teardown runs in reverse order: the camera goes first, then the face files, and the base
        // class and its window come last.
        camera.destroy();
        std::filesystem::remove_all(folder);
        RenderFixture::TearDown();
    }

    // Writes an 8x8 image of one solid colour to folder/name.png. The names are the posx..negz
    // stems that createFromPath looks for, which is why removing negy.png is reported as a missing
    // "negy".
    void writeFace(const char* name, const RgbaColorf& color)
    {
        Image image;
        image.create(8, 8, false, AspectRatio(), color);
        image.saveToFile((folder + name + ".png").c_str(), ImageSaveFormat::Png, false);
    }

    // Camera at `position` looking by yaw / pitch; the centre pixel of the frame.
    Pixel centreAfterLooking(Skybox& skybox, float yaw, float pitch, const Vector3f& position = Vector3f(0, 0, 0))
    {
        // Clearing before each look means a pixel left over from the previous view cannot pass as
        // this view's face.
        fresh();
        camera.reset(position, Vector3f(0, 1, 0), yaw, pitch);
        skybox.render(harness().getWindow(), FrameTimestamp(), camera);
        return harness().readPixel(32, 32);
    }

    // The folder ends in a slash, so file names can be appended directly and createFromPath
    // receives it as a folder.
    std::string folder;
    CameraFps camera;
};

// Compares only r, g and b, and ignores alpha. Each channel may be off by up to 16 from the colour
// scaled to 0..255. For 1.0 (255) any value from 239 up passes; for 0.0 any value up to 16 passes.
bool near(const Pixel& p, const RgbaColorf& c)
{
    auto close = [](uint8_t v, float f) { return std::abs(int(v) - int(f * 255.0f)) <= 16; };
    return close(p.r, c.r) && close(p.g, c.g) && close(p.b, c.b);
}

} // namespace

TEST_F(SkyboxTest, EachFaceShowsInItsDirectionAlsoAwayFromTheOrigin)
{
    Skybox skybox;
    skybox.createFromPath(harness().getWindow(), folder.c_str(), camera, false, false, true);
    // Yaw 0 looks along +x, 90 along +z, 180 along -x, -90 along -z; pitch 89 up, -89 down.
    const struct {
        float yaw, pitch;
        int face;
    } views[] = {{0, 0, 0}, {180, 0, 1}, {-90, 89, 2}, {-90, -89, 3}, {90, 0, 4}, {-90, 0, 5}};
    // The second position lies far from the origin but inside the far plane. Every face still
    // showing there means the box is drawn around the camera, not around the origin.
    for (const Vector3f& position : {Vector3f(0, 0, 0), Vector3f(400, -30, 250)}) {
        for (const auto& view : views) {
            const Pixel p = centreAfterLooking(skybox, view.yaw, view.pitch, position);
            EXPECT_TRUE(near(p, faceColors[view.face].color))
                << faceColors[view.face].name << " at (" << position.x << ", " << position.y << ", " << position.z
                << "): got " << int(p.r) << "," << int(p.g) << "," << int(p.b);
        }
    }
    // The last view drawn is yaw -90 at the second position, so the saved frame shows the negz
    // face.
    saveFrame("negz");
    EXPECT_TRUE(harness().expectNoGlError());
}

TEST_F(SkyboxTest, JpgIsTakenBeforePngAndAMissingFaceIsNamed)
{
    // Removing negy.png leaves five of the six faces.
    std::filesystem::remove(folder + "negy.png");
    Skybox skybox;
    try {
        skybox.createFromPath(harness().getWindow(), folder.c_str(), camera, false, false, true);
        FAIL() << "a missing face must throw";
    } catch (const FileNotFoundException& e) {
        // The resources string names the file that was not found, so finding "negy" shows that
        // this exact face was reported.
        EXPECT_NE(e.getResources().find("negy"), std::string::npos) << e.getResources();
    }
    EXPECT_FALSE(skybox.isCreated());
    // A count of zero shows that every face is checked before any texture is loaded, so a failed
    // create leaves nothing in the manager.
    EXPECT_EQ(harness().getWindow().getResourceManager().getTextureCount(), 0u) << "nothing loaded before the check";

    // A face named ".jpg" is found as well (the decoder goes by content), and wins over ".png".
    std::filesystem::copy_file(folder + "posy.png", folder + "negy.png");
    Image image;
    image.create(8, 8, false, AspectRatio(), faceColors[3].color);
    // The content is png but the name ends in .jpg; it is still found because decoding goes by the
    // file's content.
    image.saveToFile((folder + "negy.jpg").c_str(), ImageSaveFormat::Png, false);
    skybox.createFromPath(harness().getWindow(), folder.c_str(), camera, false, false, true);
    // Yaw -90 with pitch -89 looks down onto negy, so yellow at the centre shows the .jpg file was
    // used.
    EXPECT_TRUE(near(centreAfterLooking(skybox, -90, -89), faceColors[3].color));
}

TEST_F(SkyboxTest, DepthStateIsSetForItsDrawAndRestored)
{
    Skybox skybox;
    // With true in the fourth argument the box's draw is depth tested, while depth writes stay
    // off, as the checks below show.
    skybox.createFromPath(harness().getWindow(), folder.c_str(), camera, true, false, true);
    camera.reset(Vector3f(0, 0, 0), Vector3f(0, 1, 0), 0.0f, 0.0f);
    // Depth test on and a cleared depth buffer: the box draws; its depth writes stay off.
    fresh();
    // The depth test is set off and the write mask on, the opposite of what the box uses, so the
    // checks after the render can only pass if the box put both back.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    skybox.render(harness().getWindow(), FrameTimestamp(), camera);
    EXPECT_TRUE(near(harness().readPixel(32, 32), faceColors[0].color));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST)) << "restored";
    GLboolean mask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    EXPECT_EQ(mask, GL_TRUE) << "restored";
    float depth = 0.0f;
    // 1.0 is the cleared far depth, so reading it at the centre shows the box wrote no depth
    // there.
    glReadPixels(32, 32, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    EXPECT_FLOAT_EQ(depth, 1.0f) << "no depth written with depthWrite false";

    // Depth-tested against a depth buffer cleared to the near plane it draws nothing.
    fresh();
    // The depth buffer is cleared to 0, the near plane, so every box fragment fails the test. The
    // clear value is then reset to 1 so later calls to fresh clear as before.
    glClearDepth(0.0);
    glClear(GL_DEPTH_BUFFER_BIT);
    glClearDepth(1.0);
    skybox.render(harness().getWindow(), FrameTimestamp(), camera);
    EXPECT_TRUE(near(harness().readPixel(32, 32), RgbaColorf(0, 0, 0, 1)));

    // Without the depth test it draws over anything.
    Skybox off;
    // This box is created with false in the fourth argument, so no depth test is applied to it and
    // it draws even over the depth-0 buffer set up below.
    off.createFromPath(harness().getWindow(), folder.c_str(), camera, false, true, true);
    fresh();
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glClearDepth(0.0);
    // glClear writes depth only while the mask is on. The mask is therefore switched on just for
    // the clear and off again, leaving test on and mask off as the state the render must restore.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDepthMask(GL_FALSE);
    glClearDepth(1.0);
    off.render(harness().getWindow(), FrameTimestamp(), camera);
    EXPECT_TRUE(near(harness().readPixel(32, 32), faceColors[0].color));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST)) << "restored";
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    EXPECT_EQ(mask, GL_FALSE) << "restored";
    EXPECT_TRUE(harness().expectNoGlError());
}

TEST_F(SkyboxTest, ChangedShadersDrawTheBoxAndTexturesGoBack)
{
    ResourceManager& manager = harness().getWindow().getResourceManager();
    const std::string frag = folder + "white.330.frag";
    // This shader writes constant white and ignores the texture, so a white centre shows the new
    // program is in use.
    std::ofstream(frag) << "#version 330 core\nin vec2 vUv;\nout vec4 fragColor;\n"
                           "void main() { fragColor = vec4(1.0, 1.0, 1.0, 1.0); }\n";
    {
        Skybox skybox;
        skybox.createFromPath(harness().getWindow(), folder.c_str(), camera, false, false, true);
        // One texture is loaded into the window's manager for each of the six faces.
        EXPECT_EQ(manager.getTextureCount(), 6u);
        skybox.changeShaders(Render::getEngineShaderFolder() + "render/material/texture3d.330.vert", frag.c_str());
        EXPECT_TRUE(near(centreAfterLooking(skybox, 0, 0), RgbaColorf(1, 1, 1, 1)));
        // A shader file that cannot be found throws, and the next check shows the box still draws
        // with the program it had before.
        EXPECT_THROW(skybox.changeShaders(Render::getEngineShaderFolder() + "render/material/texture3d.330.vert",
                                          (folder + "missing.frag").c_str()),
                     FileNotFoundException);
        EXPECT_TRUE(near(centreAfterLooking(skybox, 0, 0), RgbaColorf(1, 1, 1, 1))) << "the old program stays";

        // The move hands the textures to moved. Destroying the moved-from box must leave all six
        // in the manager.
        Skybox moved(std::move(skybox));
        skybox.destroy();
        EXPECT_EQ(manager.getTextureCount(), 6u) << "the moved-from box holds nothing";
        moved.destroy();
        EXPECT_EQ(manager.getTextureCount(), 0u);
        // A second destroy of a box that is already destroyed is expected not to throw.
        moved.destroy();
        EXPECT_THROW(moved.createFromPath(harness().getWindow(), (folder + "nowhere/").c_str(), camera, false,
                                          false, true),
                     FileNotFoundException);
    }
    // The GL error check runs after the scope closes, so GL errors from the destructors are
    // counted too.
    EXPECT_TRUE(harness().expectNoGlError());
}
