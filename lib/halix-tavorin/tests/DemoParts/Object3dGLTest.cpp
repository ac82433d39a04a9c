// "halix.object3d" through the part harness: the built-in shapes and their silhouettes, the model
// fallback, the rotation order, the light uniforms and the choice between scene and default
// lights (read back from the program the part drew with), texture swaps, and moves. The class is
// compiled into this test to reach its light upload and its moves.

#include "PartHarness.h"
#include "support/PartFiles.h"

#include "../src/Halix/Tavorin/DemoParts/Object3d.cpp"

#include <Halix/Gpu/ResourceManager.h>
#include <Halix/System/JSON.h>
#include <Halix/System/JSONValue.h>
#include <Halix/Tavorin/Settings/DemoFileCheck.h>
#include <Halix/Tavorin/Scene/SceneParam.h>
#include <Halix/Time/Timestamp.h>

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Halix {
namespace {

const Vector2i frameSize(160, 90);
const char* const cubeModel = "tmp/gltf/Cube/Cube.glt";

std::string entry(const std::string& params)
{
    return R"({"type": "halix.object3d", "params": {)" + params + "}}";
}

// The lit pixels of the frame (anything brighter than the black clear).
struct Silhouette {
    int count = 0;
    int left = 1 << 20, right = -1, top = 1 << 20, bottom = -1;
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
    float centreX() const { return 0.5f * static_cast<float>(left + right); }
    // Share of the bounding box covered: 1 for a rectangle, pi / 4 for a disc.
    float fill() const { return static_cast<float>(count) / static_cast<float>(width() * height()); }
};

Silhouette silhouette(PartHarness& h)
{
    Image frame = h.gl().readImage();
    const uint8_t* rgba = frame.getPixelData();
    Silhouette s;
    for (int y = 0; y < frameSize.y; ++y) {
        for (int x = 0; x < frameSize.x; ++x) {
            const uint8_t* p = rgba + (y * frameSize.x + x) * 4;
            if (p[0] + p[1] + p[2] > 12) {
                ++s.count;
                s.left = std::min(s.left, x);
                s.right = std::max(s.right, x);
                s.top = std::min(s.top, y);
                s.bottom = std::max(s.bottom, y);
            }
        }
    }
    return s;
}

std::vector<uint8_t> frameBytes(PartHarness& h)
{
    Image frame = h.gl().readImage();
    const uint8_t* rgba = frame.getPixelData();
    return std::vector<uint8_t>(rgba, rgba + frameSize.x * frameSize.y * 4);
}

GLuint currentProgram()
{
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    return static_cast<GLuint>(program);
}

int uniformInt(GLuint program, const char* name)
{
    GLint value = -1;
    glGetUniformiv(program, glGetUniformLocation(program, name), &value);
    return value;
}

Vector3f uniformVector(GLuint program, const char* name)
{
    float value[3] = {0.0f, 0.0f, 0.0f};
    glGetUniformfv(program, glGetUniformLocation(program, name), value);
    return Vector3f(value[0], value[1], value[2]);
}

FrameTimestamp at(double seconds)
{
    return FrameTimestamp(0, 0, Timestamp::seconds(1.0 / 60.0), Timestamp::seconds(seconds),
                          Timestamp::seconds(1.0 / 60.0), 1.0 / 60.0);
}

TEST(Object3dTest, DefaultCubeIsLitAndCentred)
{
    PartHarness h(frameSize);
    h.load(R"({"type": "halix.object3d"})");
    h.create();
    h.render(0.0);
    keepFrame(h.gl(), "object3d-cube");
    const Silhouette s = silhouette(h);
    EXPECT_NEAR(s.centreX(), 79.5f, 1.5f);
    EXPECT_GT(s.width(), 15);
    EXPECT_LT(s.width(), 60);
    // Lit: the face towards the camera is clearly brighter than the ambient floor.
    const Pixel centre = h.gl().readPixel(80, s.top + s.height() * 3 / 4);
    EXPECT_GT(centre.r + centre.g + centre.b, 200);
    EXPECT_TRUE(h.gl().expectPixel(2, 2, Pixel{0, 0, 0}, 1));
    const PartState state = PartState::read();
    EXPECT_TRUE(state.depthTest);
    EXPECT_EQ(state.depthWrite, GL_TRUE);
    EXPECT_FALSE(state.blend);
    EXPECT_TRUE(h.gl().expectNoGlError());
}

TEST(Object3dTest, ShapeNamesAndSilhouettes)
{
    struct Case {
        const char* shape;
        bool sphere;
    };
    PartHarness h(frameSize);
    for (const Case& c : {Case{"SPHERE", true}, Case{"Sphere", true}, Case{"sphere", true}, Case{"spheres", false},
                          Case{"cube", false}, Case{"", false}}) {
        h.load(entry(std::string(R"("size": [1, 1, 1], "shape": ")") + c.shape + "\""));
        h.create();
        h.render(0.0);
        const Silhouette s = silhouette(h);
        if (c.sphere) {
            keepFrame(h.gl(), "object3d-sphere");
            // A disc: as wide as high, about pi / 4 of its box.
            EXPECT_NEAR(static_cast<float>(s.width()) / static_cast<float>(s.height()), 1.0f, 0.08f) << c.shape;
            EXPECT_NEAR(s.fill(), 0.785f, 0.05f) << c.shape;
        } else {
            // The cube seen from above: taller than wide, a near-rectangle.
            EXPECT_GT(static_cast<float>(s.height()) / static_cast<float>(s.width()), 1.15f) << c.shape;
            EXPECT_GT(s.fill(), 0.86f) << c.shape;
        }
    }
}

TEST(Object3dTest, MissingModelFallsBackToTheShape)
{
    PartHarness h(frameSize);
    h.load(R"({"type": "halix.object3d"})");
    h.create();
    h.render(0.0);
    const std::vector<uint8_t> cube = frameBytes(h);
    // A folder named as the model is no model either (it once escaped as a stream exception).
    for (const char* model : {"no/such/model.glb", "tmp", ".", ""}) {
        SCOPED_TRACE(model);
        h.load(entry(std::string(R"("model": ")") + model + R"(", "clip": "spin", "tonemap": "none")"));
        h.create();
        h.render(0.0);
        EXPECT_EQ(frameBytes(h), cube);
    }
}

TEST(Object3dTest, RotationOrderShowsOnAnUnevenBox)
{
    PartHarness h(frameSize);
    // Turned about z first (the long x side stands up), then about y (it stays up).
    h.load(entry(R"("size": [2, 0.4, 0.4], "rotation": [0, 90, 90])"));
    h.create();
    h.render(0.0);
    keepFrame(h.gl(), "object3d-rotation");
    Silhouette s = silhouette(h);
    EXPECT_GT(s.height(), s.width() * 2) << s.width() << " x " << s.height();
    EXPECT_NEAR(s.centreX(), 79.5f, 1.5f);
    // Moved along +x after turning about x.
    h.load(entry(R"("rotation": [90, 0, 0], "position": [1, 0, 0])"));
    h.create();
    h.render(0.0);
    s = silhouette(h);
    EXPECT_GT(s.centreX(), 95.0f);
}

TEST(Object3dTest, ModelPathToneMappingAndLoopingClip)
{
    struct Case {
        const char* tonemap;
        int mode;
    };
    PartHarness h(Vector2i(32, 32));
    for (const Case& c : {Case{"none", 0}, Case{"NONE", 0}, Case{"Reinhard", 1}, Case{"reinhard", 1},
                          Case{"aces", 2}, Case{"", 2}, Case{"filmic", 2}}) {
        h.load(entry(std::string(R"("model": ")") + cubeModel + R"(", "tonemap": ")" + c.tonemap + "\""));
        h.create();
        h.render(0.0);
        EXPECT_EQ(uniformInt(currentProgram(), "uTonemap"), c.mode) << "\"" << c.tonemap << "\"";
    }
    // The cube's clip turns it once about y in 2 s and loops over the part's time: 9 s is 1 s into
    // the clip (half a turn), 8.5 s a quarter turn.
    struct Pose {
        double seconds;
        float cosine;
    };
    for (const Pose& p : {Pose{9.0, -1.0f}, Pose{8.5, 0.0f}, Pose{10.0, 1.0f}}) {
        h.render(p.seconds);
        float model[16] = {};
        glGetUniformfv(currentProgram(), glGetUniformLocation(currentProgram(), "model"), model);
        EXPECT_NEAR(model[0], p.cosine, 1e-3f) << "at " << p.seconds << " s";
    }
}

TEST(Object3dTest, LightUniformsAreClampedToTheShaderArrays)
{
    PartHarness h(Vector2i(32, 32));
    ShaderProgram program;
    program.createFromFiles(h.paths().pathShadersHalix() + "render/model/modelpbr3d.330.vert",
                            h.paths().pathShadersHalix() + "render/model/modelpbr3d.330.frag", true);
    program.linkProgram();
    program.useProgram();
    std::vector<DirectionalLight> directional(3);
    std::vector<PointLight> points(12);
    for (int i = 0; i < 12; ++i) {
        points[static_cast<std::size_t>(i)].position = Vector3f(static_cast<float>(i), 0.0f, 0.0f);
        if (i < 3) {
            directional[static_cast<std::size_t>(i)].direction = Vector3f(0.0f, static_cast<float>(-1 - i), 0.0f);
        }
    }
    setLightUniforms(program, directional, points, {});
    const GLuint handle = program.getHandle();
    EXPECT_EQ(uniformInt(handle, "directionalLightsCount"), 2);
    EXPECT_EQ(uniformInt(handle, "pointLightsCount"), 10);
    EXPECT_EQ(uniformInt(handle, "spotLightsCount"), 0);
    EXPECT_FLOAT_EQ(uniformVector(handle, "directionalLights[1].direction").y, -2.0f);
    EXPECT_FLOAT_EQ(uniformVector(handle, "pointLights[9].position").x, 9.0f);
    program.destroy();
    EXPECT_TRUE(h.gl().expectNoGlError());
}

TEST(Object3dTest, SceneLightsOrDefaults)
{
    PartHarness h(frameSize);
    std::unique_ptr<JSONValue> scenesJson(JSON::Parse(R"({
        "points": {"lights": [{"type": "point", "position": [1, 2, 3]}]},
        "directional": {"lights": [{"type": "directional", "direction": [0, -1, 0]}]}})"));
    std::map<UString, SceneParam> scenes;
    for (const char* name : {"points", "directional"}) {
        scenes[name].importJson(JsonPath(scenesJson.get(), "scenes", "test.json").getAttribute(name, true));
    }
    SceneRegistry::instance().populate(h.window(), {}, scenes);
    SceneRegistry::instance().update(0.0);
    struct Case {
        const char* scene;
        int directionalCount;
        int pointCount;
        Vector3f firstPoint;
    };
    const Case cases[] = {
        {"", 2, 1, Vector3f(0, 6, 6)},
        {"points", 0, 1, Vector3f(1, 2, 3)},
        {"directional", 1, 1, Vector3f(0, 6, 6)},
        {"unknown", 2, 1, Vector3f(0, 6, 6)},
    };
    // The model path uploads through the part's own function, the shape path through the material.
    for (const char* model : {cubeModel, ""}) {
        for (const Case& c : cases) {
            h.load(entry(std::string(R"("model": ")") + model + R"(", "scene": ")" + c.scene + "\""));
            // A scene that names nothing is refused; a check lists it and makes the part, which
            // draws with the default lights (as after a reload that removes the scene).
            const bool unknown = std::string(c.scene) == "unknown";
            if (unknown) {
                EXPECT_THROW(h.create(), IllegalFormatException);
                h.load(entry(std::string(R"("model": ")") + model + R"(", "scene": ")" + c.scene + "\""));
            }
            std::optional<DemoFileCheck> check;
            if (unknown) {
                check.emplace();
            }
            h.create();
            if (unknown) {
                ASSERT_EQ(check->getErrorLines().size(), 1u);
                EXPECT_NE(check->getErrorLines()[0].find("Unknown scene \"unknown\" in field"), std::string::npos)
                    << check->getErrorLines()[0];
            }
            h.render(0.5);
            const GLuint program = currentProgram();
            const std::string label = std::string(model) + " / scene \"" + c.scene + "\"";
            EXPECT_EQ(uniformInt(program, "directionalLightsCount"), c.directionalCount) << label;
            EXPECT_EQ(uniformInt(program, "pointLightsCount"), c.pointCount) << label;
            const Vector3f first = uniformVector(program, "pointLights[0].position");
            EXPECT_FLOAT_EQ(first.x, c.firstPoint.x) << label;
            EXPECT_FLOAT_EQ(first.y, c.firstPoint.y) << label;
            EXPECT_FLOAT_EQ(first.z, c.firstPoint.z) << label;
        }
    }
    h.destroy();
    SceneRegistry::instance().clear();
}

TEST(Object3dTest, TextureSwapsOutOfOrderPickTheLatestEntryDue)
{
    TempFolder folder("object3d-swaps");
    const std::string red = folder.writeImage("red.png", 4, 4, RgbaColorf(1, 0, 0, 1));
    const std::string green = folder.writeImage("green.png", 4, 4, RgbaColorf(0, 1, 0, 1));
    const std::string blue = folder.writeImage("blue.png", 4, 4, RgbaColorf(0, 0, 1, 1));
    PartHarness h(frameSize);
    const std::size_t texturesBefore = h.window().getResourceManager().getTextureCount();
    auto swaps = [&](const std::string& list) {
        return entry(std::string(R"("model": ")") + cubeModel + R"(", "tonemap": "none", "textureSwaps": )" + list);
    };
    auto swap = [&](float time, const std::string& file) {
        return R"({"time": )" + std::to_string(time) + R"(, "source": ")" + relativeToTextures(h.paths(), file) +
               "\"}";
    };
    std::map<std::string, std::vector<uint8_t>> single;
    for (const auto& [name, file] : {std::pair<std::string, std::string>{"green", green}, {"blue", blue}}) {
        h.load(swaps("[" + swap(0.0f, file) + "]"));
        h.create();
        h.render(6.0);
        single[name] = frameBytes(h);
    }
    ASSERT_NE(single["green"], single["blue"]);
    h.load(swaps("[" + swap(8.0f, red) + ", " + swap(2.0f, green) + ", " + swap(5.0f, blue) + "]"));
    h.create();
    h.render(6.0);
    keepFrame(h.gl(), "object3d-swap");
    EXPECT_EQ(frameBytes(h), single["blue"]) << "time 5 is the latest entry due at 6 s";
    // After a reset the entry due is applied again, even when it was applied before.
    h.part().reset(h.window());
    h.render(3.0);
    EXPECT_EQ(frameBytes(h), single["green"]) << "time 2 is the only entry due at 3 s";
    h.render(6.0);
    EXPECT_EQ(frameBytes(h), single["blue"]);
    // The swapped textures go back to the resource manager with the model.
    h.destroy();
    EXPECT_EQ(h.window().getResourceManager().getTextureCount(), texturesBefore);
}

TEST(Object3dTest, MoveAssignmentReleasesTheTargetAndKeepsTheSource)
{
    PartHarness h(frameSize);
    std::unique_ptr<JSONValue> modelJson(JSON::Parse((entry(std::string(R"("model": ")") + cubeModel + "\"")).c_str()));
    std::unique_ptr<JSONValue> shapeJson(JSON::Parse(entry(R"("shape": "sphere")").c_str()));
    Object3d withModel(&h.paths(), JsonPath(modelJson.get(), "demoparts[0]", "test.json"), 0, 0.0, 0);
    Object3d withShape(&h.paths(), JsonPath(shapeJson.get(), "demoparts[1]", "test.json"), 1, 0.0, 0);
    withModel.create(h.window());
    withShape.create(h.window());
    h.gl().bindTarget();
    withModel.render(h.window(), at(0.5));
    const std::vector<uint8_t> model = frameBytes(h);
    // The target's sphere, material and lights go; the model moves over and still draws the same.
    withShape = std::move(withModel);
    EXPECT_TRUE(withShape.isCreated());
    EXPECT_FALSE(withModel.isCreated());
    h.gl().bindTarget();
    withShape.render(h.window(), at(0.5));
    EXPECT_EQ(frameBytes(h), model);
    Object3d constructed(std::move(withShape));
    h.gl().bindTarget();
    constructed.render(h.window(), at(0.5));
    EXPECT_EQ(frameBytes(h), model);
    // destroy empties everything: a second create starts clean and draws the same.
    constructed.destroy();
    constructed.create(h.window());
    h.gl().bindTarget();
    constructed.render(h.window(), at(0.5));
    EXPECT_EQ(frameBytes(h), model);
    EXPECT_TRUE(h.gl().expectNoGlError());
}

} // namespace
} // namespace Halix
