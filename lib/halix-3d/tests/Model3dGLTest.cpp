// Models from the generated data folder: the ".glt" cube with its clip, the OBJ box and GLB head,
// drawn through the engine's model shader; malformed files throw (Model) or return false (Model3d).

#include <Halix/Camera/CameraTarget.h>
#include <Halix/Image/Image.h>
#include <Halix/Model/Model.h>
#include <Halix/Model/Model3d.h>
#include <Halix/Render/Render.h>
#include <Halix/Render/ShaderProgram.h>
#include <Halix/System/Exceptions.h>

#include "CapturedLog.h"
#include "support/RenderFixture.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>

using namespace Halix;

namespace {

// Loads model files through Model3d and Model and draws them with the engine's modelpbr3d program.
// SetUp clears the frame, places the camera at (2, 1.5, 3) looking at the origin, and binds that
// program. It sets view, projection, camera position, tonemapping off, one directional light and
// zero point and spot lights, then enables depth testing; TearDown undoes these steps. Tests
// render into that program and check the lit area with litBox, the saved frame, pixels or uniforms
// read back. TexturedModels writes altered copies of the generated cube and box to a temp folder
// for the texture cases.
class Model3dTest : public RenderFixture {
protected:
    static void SetUpTestSuite() { suiteResolution = Vector2i(160, 90); }

    void SetUp() override
    {
        RenderFixture::SetUp();
        fresh();
        camera.create(&harness().getWindow(), "test/model", false);
        camera.setProjectionPerspective(45.0f, Range<float>(0.1f, 100.0f));
        // The camera is set before the program so the view, projection and position sent below
        // come from this pose.
        camera.reset(Vector3f(2, 1.5f, 3), Vector3f(0, 0, 0), Vector3f(0, 1, 0));
        program.createFromFiles(Render::getEngineShaderFolder() + "render/model/modelpbr3d.330.vert",
                                Render::getEngineShaderFolder() + "render/model/modelpbr3d.330.frag", true);
        program.linkProgram();
        program.useProgram();
        program.setUniform("view", camera.getViewMatrix(), true);
        program.setUniform("projection", camera.getProjectionMatrix(), true);
        program.setUniform("viewPos", camera.getPosition(), true);
        program.setUniformi("uTonemap", 0, true);
        program.setUniformf("alpha", 1.0f, true);
        // All three counts are set, so the shader loops over exactly one directional light and no
        // other lights.
        program.setUniformi("directionalLightsCount", 1, true);
        program.setUniformf("directionalLights[0].direction", -0.5f, -1.0f, -0.3f, true);
        program.setUniformf("directionalLights[0].ambient", 0.2f, 0.2f, 0.2f, true);
        program.setUniformf("directionalLights[0].diffuse", 1.0f, 1.0f, 1.0f, true);
        program.setUniformf("directionalLights[0].specular", 0.2f, 0.2f, 0.2f, false);
        program.setUniformi("pointLightsCount", 0, true);
        program.setUniformi("spotLightsCount", 0, true);
        // Depth testing makes a model's near faces hide its far ones.
        glEnable(GL_DEPTH_TEST);
    }
    void TearDown() override
    {
        // Turned off again so the enable in SetUp lasts only for this test.
        glDisable(GL_DEPTH_TEST);
        program.destroy();
        camera.destroy();
        RenderFixture::TearDown();
    }

    CameraTarget camera;
    ShaderProgram program;
};

} // namespace

TEST_F(Model3dTest, GltfCubeLoadsWithItsClipAndPoses)
{
    Model3d cube("test/cube");
    ASSERT_TRUE(cube.createFromFile(harness().getWindow(), HALIX_DATA_DIR "models/tmp/gltf/Cube/Cube.glt"));
    // The cube file has one clip, named "rotate", lasting 2 seconds.
    EXPECT_EQ(cube.getClipCount(), 1);
    EXPECT_FLOAT_EQ(cube.getActiveClipDuration(), 2.0f);
    EXPECT_TRUE(cube.setClip("rotate"));
    // An unknown name and an index past the single clip both give false.
    EXPECT_FALSE(cube.setClip("walk"));
    EXPECT_FALSE(cube.setClip(3));

    // Element (0, 0) of a rotation about y is cos θ. Each update sets the time within the clip: 0
    // s gives 1, 1 s is half of the 2 s clip (180°, −1), 0.5 s is 90° (0), and 50 s is held at the
    // clip's end, a full turn (1).
    cube.update(0.0f);
    EXPECT_NEAR(cube.getNodeMatrix(0)(0, 0), 1.0f, 1e-4f);
    cube.update(1.0f); // half way: 180 degrees about y
    EXPECT_NEAR(cube.getNodeMatrix(0)(0, 0), -1.0f, 1e-3f);
    cube.update(0.5f); // 90 degrees
    EXPECT_NEAR(cube.getNodeMatrix(0)(0, 0), 0.0f, 1e-3f);
    cube.update(50.0f); // clamped to the end: a full turn
    EXPECT_NEAR(cube.getNodeMatrix(0)(0, 0), 1.0f, 1e-3f);

    cube.render(harness().getWindow(), program, Matrix4x4f::Identity(), "model");
    saveFrame("cube");
    // The lit box must exceed 20 pixels each way, so the cube was actually drawn.
    const Rect<int> box = litBox(20);
    EXPECT_GT(box.width, 20);
    EXPECT_GT(box.height, 20);
    EXPECT_TRUE(harness().expectNoGlError());
}

TEST_F(Model3dTest, ObjBoxAndGlbHeadDrawThroughModel)
{
    Model box("test/box");
    // The second path is the folder where box.obj's material library is looked up.
    box.createFromFileObj(harness().getWindow(), HALIX_DATA_DIR "models/obj/box/box.obj", HALIX_DATA_DIR "models/obj/box/");
    Model head("test/head");
    head.createFromFileGltf(harness().getWindow(), HALIX_DATA_DIR "models/head.glb");
    EXPECT_TRUE(box.isCreated());
    EXPECT_TRUE(head.isCreated());
    // Bound again before the base colour uniforms below are set on it.
    program.useProgram();
    // The shader gets an orange base colour and no texture.
    program.setUniformf("uBaseColorFactor", 0.8f, 0.6f, 0.4f, 1.0f, true);
    program.setUniformi("uHasBaseColorTexture", 0, true);
    // The box is moved 0.8 left and the head 0.9 right and 0.5 back, so they do not overlap.
    Matrix4x4f left = Matrix4x4f::Identity();
    left.translate(Vector3f(-0.8f, 0, 0));
    program.setUniform("model", left, true);
    box.render(harness().getWindow(), program);
    Matrix4x4f right = Matrix4x4f::Identity();
    right.translate(Vector3f(0.9f, 0, -0.5f));
    program.setUniform("model", right, true);
    // Unlike the box, the head is rendered without a program argument.
    head.render(harness().getWindow());
    saveFrame("box-head");
    // More than 60 of the 160 columns lit needs both models, one on each side.
    EXPECT_GT(litBox(20).width, 60) << "both models drawn side by side";
    EXPECT_TRUE(harness().expectNoGlError());
}

TEST_F(Model3dTest, MalformedFilesThrowFromModelAndReturnFalseFromModel3d)
{
    const std::string path = (std::filesystem::temp_directory_path() / "halix-bad-model.glb").string();
    // A short file that starts with the GLB magic "glTF", which both loaders must reject.
    std::ofstream(path, std::ios::binary) << "glTF\x02\x00\x00\x00\xff\xff";
    Model model("test/bad");
    EXPECT_THROW(model.createFromFileGltf(harness().getWindow(), path.c_str()), IllegalFormatException);
    // A path that does not exist gives FileNotFoundException, unlike the bad content above.
    EXPECT_THROW(model.createFromFileGltf(harness().getWindow(), "/nonexistent/model.glb"), FileNotFoundException);
    Model3d model3d("test/bad3d");
    // Model3d reports the same file with false instead of throwing, and is left uncreated with no
    // clips.
    EXPECT_FALSE(model3d.createFromFile(harness().getWindow(), path.c_str()));
    EXPECT_FALSE(model3d.isCreated());
    EXPECT_EQ(model3d.getClipCount(), 0);
    // update and render on an uncreated Model3d must not throw or leave a GL error, as checked
    // below.
    model3d.update(1.0f); // harmless when not created
    model3d.render(harness().getWindow(), program, Matrix4x4f::Identity(), "model");
    std::filesystem::remove(path);
    EXPECT_TRUE(harness().expectNoGlError());
}

namespace {

std::string readFile(const std::string& path)
{
    // If the file cannot be opened this gives an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Base64 encoding: each three bytes become four characters, with '=' for the bytes past the end.
// For example, one zero byte gives "AA==".
std::string base64(const std::string& bytes)
{
    static const char* const digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const uint32_t a = uint8_t(bytes[i]);
        const uint32_t b = i + 1 < bytes.size() ? uint8_t(bytes[i + 1]) : 0;
        const uint32_t c = i + 2 < bytes.size() ? uint8_t(bytes[i + 2]) : 0;
        // The 24 bits of the group are read off six at a time, from the top.
        const uint32_t n = (a << 16) | (b << 8) | c;
        out += digits[(n >> 18) & 63];
        out += digits[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? digits[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? digits[n & 63] : '=';
    }
    return out;
}

// A folder of model files written by the test: the generated cube and box with base colour
// textures added, and pictures of one colour.
struct TexturedModels {
    // An earlier run may have left the folder behind, and copy_file would throw on an existing
    // target, so the folder is removed and made again first.
    TexturedModels()
    {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        Image blue;
        blue.create(4, 4, true, AspectRatio(), RgbaColorf(0, 0, 1, 1));
        blue.saveToFile((folder + "blue.png").c_str(), ImageSaveFormat::Png, false);
        // Has a .png name but is not a picture, for the "Cannot decode" cases.
        std::ofstream(folder + "broken.png", std::ios::binary) << "not a picture";
        // A folder under a picture's name, for the "it is a folder" cases.
        std::filesystem::create_directory(folder + "folder.png");
        std::filesystem::copy_file(HALIX_DATA_DIR "models/tmp/gltf/Cube/Cube.bin", folder + "Cube.bin");
        std::filesystem::copy_file(HALIX_DATA_DIR "models/obj/box/box.obj", folder + "box.obj");
        // Material libraries that cannot be read.
        mkfifo((folder + "fifo.mtl").c_str(), 0600);
        // A folder named as a material library.
        std::filesystem::create_directory(folder + "library-folder.mtl");
        // A symlink to itself, so resolving it never ends in a file.
        std::filesystem::create_symlink("loop.mtl", folder + "loop.mtl");
    }
    // Removes everything the constructor and the case builders wrote.
    ~TexturedModels() { std::filesystem::remove_all(folder); }

    // The cube with its material's base colour texture taken from the image URI.
    std::string cube(const std::string& name, const std::string& imageUri) const
    {
        std::string json = readFile(HALIX_DATA_DIR "models/tmp/gltf/Cube/Cube.glt");
        const std::string pbr = "\"pbrMetallicRoughness\": {";
        // Gives the cube's material a base colour texture at index 0.
        json.replace(json.find(pbr), pbr.size(), pbr + "\"baseColorTexture\": {\"index\": 0}, ");
        // Adds the image and texture lists right after the first '{', which opens the top-level
        // object. The file lands next to Cube.bin, so the cube's relative buffer name still
        // resolves.
        json.replace(json.find('{'), 1, "{\"images\": [{\"uri\": \"" + imageUri + "\"}], \"textures\": [{\"source\": 0}],");
        std::ofstream(folder + name, std::ios::binary) << json;
        return folder + name;
    }

    // The box as `name`.obj with its material library `name`.mtl naming `map` as its diffuse map.
    std::string box(const std::string& name, const std::string& map) const
    {
        // A material named box with an orange-brown Kd and `map` as its diffuse map.
        std::ofstream(folder + name + ".mtl") << "newmtl box\nKd 0.6 0.45 0.3\nmap_Kd " << map << "\n";
        std::string obj = readFile(folder + "box.obj");
        // Replaces the first "box.mtl" (7 characters) in the OBJ, its material library name, so
        // the box reads the new library.
        obj.replace(obj.find("box.mtl"), 7, name + ".mtl");
        std::ofstream(folder + name + ".obj", std::ios::binary) << obj;
        return folder + name + ".obj";
    }

    // The box as `name`.obj naming `library` as its material library.
    std::string boxWithLibrary(const std::string& name, const std::string& library) const
    {
        std::string obj = readFile(folder + "box.obj");
        obj.replace(obj.find("box.mtl"), 7, library);
        std::ofstream(folder + name + ".obj", std::ios::binary) << obj;
        return folder + name + ".obj";
    }

    // Ends with a separator, so file names can simply be appended.
    const std::string folder = (std::filesystem::temp_directory_path() / "halix-model3d-textures/").string();
};

} // namespace

TEST_F(Model3dTest, BaseColourTexturesOfTheModelFilesAreUsed)
{
    const TexturedModels files;
    // blue.png embedded as a data URI, so the glTF needs no image file.
    const std::string embedded = "data:image/png;base64," + base64(readFile(files.folder + "blue.png"));
    struct Case {
        const char* name;
        std::string path;
        bool textured;
        const char* error; // part of the ERROR line, or null for none
    };
    const Case cases[] = {
        {"glTF without texture", HALIX_DATA_DIR "models/tmp/gltf/Cube/Cube.glt", false, nullptr},
        {"glTF embedded image", files.cube("embedded.gltf", embedded), true, nullptr},
        {"glTF image file", files.cube("external.gltf", "blue.png"), true, nullptr},
        {"glTF image that does not decode", files.cube("broken.gltf", "broken.png"), false, "Cannot decode"},
        {"glTF missing image", files.cube("missing.gltf", "nothing.png"), false, "not found"},
        {"glTF image that is a folder", files.cube("folder.gltf", "folder.png"), false, "it is a folder"},
        {"OBJ diffuse map", files.box("mapped", "blue.png"), true, nullptr},
        {"OBJ diffuse map that does not decode", files.box("broken", "broken.png"), false, "Cannot decode"},
        {"OBJ missing diffuse map", files.box("missing", "nothing.png"), false, "not found"},
        {"OBJ diffuse map that is a folder", files.box("folder", "folder.png"), false, "it is a folder"},
        // A material library that cannot be read gives the ERROR line a texture gives.
        {"OBJ material library that is a FIFO", files.boxWithLibrary("fifo-library", "fifo.mtl"), false,
         "Cannot read material library \"fifo.mtl\""},
        {"OBJ material library that is a folder", files.boxWithLibrary("folder-library", "library-folder.mtl"), false,
         "Cannot read material library \"library-folder.mtl\""},
        {"OBJ material library that loops", files.boxWithLibrary("loop-library", "loop.mtl"), false,
         "Cannot read material library \"loop.mtl\""},
    };
    // Each case starts from a cleared frame with a new Model3d, so neither pixels nor state carry
    // over from the previous case.
    for (const Case& c : cases) {
        fresh();
        Model3d model("test/textured");
        // Logging is captured only around createFromFile, so the checks below see only that load's
        // messages.
        HalixTest::captureLog();
        const bool loaded = model.createFromFile(harness().getWindow(), c.path.c_str());
        const std::string log = HalixTest::capturedLog();
        // Every case must load: a texture or library that cannot be read is reported in the log,
        // not by a false return.
        ASSERT_TRUE(loaded) << c.name << log.substr(0, 2000);
        // Messages are expected to stay short, even for the case whose data URI runs to many
        // characters.
        EXPECT_LT(log.size(), 2000u) << c.name;
        if (c.error == nullptr) {
            EXPECT_EQ(log.find("ERROR"), std::string::npos) << c.name << log;
        } else {
            EXPECT_NE(log.find("ERROR"), std::string::npos) << c.name;
            EXPECT_NE(log.find(c.error), std::string::npos) << c.name << log;
        }
        model.render(harness().getWindow(), program, Matrix4x4f::Identity(), "model");
        // After render the uniform shows whether the model's material set a base colour texture.
        GLint textured = -1;
        glGetUniformiv(program.getHandle(), glGetUniformLocation(program.getHandle(), "uHasBaseColorTexture"),
                       &textured);
        EXPECT_EQ(textured, c.textured ? 1 : 0) << c.name;
        const Rect<int> box = litBox(8);
        // The centre of the lit box lies on the model. The blue test is a comparison of channels,
        // not an exact colour.
        const Pixel p = harness().readPixel(box.x + box.width / 2, box.y + box.height / 2);
        // The cube's factor is orange; a blue texture times it is dark blue. A box without its
        // material library is grey.
        if (c.textured) {
            EXPECT_GT(p.b, p.r) << c.name << ": " << p;
        } else {
            EXPECT_GE(p.r, p.b) << c.name << ": " << p;
        }
    }
    EXPECT_TRUE(harness().expectNoGlError());
}
