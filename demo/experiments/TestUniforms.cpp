/*
 * Implements and registers "experiments.testuniforms": a shader check that feeds a quad's program
 * a fixed value for each uniform type plus Shadertoy-style inputs. The constructor reads the
 * optional shader pair and the channel list from "params". create builds the quad at the render
 * resolution, links the program, makes one texture per channel and creates the camera; if any step
 * fails, release frees what was made. render sets every uniform in turn, binds channel i to unit i
 * and draws the quad. destroy acts only when `created` is set, and the moves leave the source not
 * created.
 */
#include "experiments/TestUniforms.h"

#include <Halix/Image/RgbaColorf.h>
#include <Halix/Math/Matrix4x4f.h>
#include <Halix/Math/Vector2.h>
#include <Halix/Math/Vector3.h>
#include <Halix/Math/Vector4.h>
#include <Halix/Render/ShaderAttribute.h>
#include <Halix/Render/VaoGenerator.h>
#include <Halix/System/Exceptions.h>
#include <Halix/Tavorin/Player/DemoPartFactory.h>
#include <Halix/Tavorin/Player/DemoPartReference.h>

#include <algorithm>
#include <string>
#include <utility>

namespace Halix {

namespace {

using UVector2 = Vector2<unsigned int>;
using UVector3 = Vector3<unsigned int>;
using UVector4 = Vector4<unsigned int>;

// The fixed test values, built once.
struct TestValues {
    // Every array has three entries: float components read "element.component" (e.g. 2.3), integer
    // ones 10 x element + component (e.g. 23).
    std::vector<Vector2f> vec2Arr{{1.1f, 1.2f}, {2.1f, 2.2f}, {3.1f, 3.2f}};
    std::vector<Vector3f> vec3Arr{{1.1f, 1.2f, 1.3f}, {2.1f, 2.2f, 2.3f}, {3.1f, 3.2f, 3.3f}};
    std::vector<Vector4<float>> vec4Arr{
        {1.1f, 1.2f, 1.3f, 1.4f}, {2.1f, 2.2f, 2.3f, 2.4f}, {3.1f, 3.2f, 3.3f, 3.4f}};
    std::vector<Vector2i> ivec2Arr{{11, 12}, {21, 22}, {31, 32}};
    std::vector<Vector3<int>> ivec3Arr{{11, 12, 13}, {21, 22, 23}, {31, 32, 33}};
    std::vector<Vector4<int>> ivec4Arr{{11, 12, 13, 14}, {21, 22, 23, 24}, {31, 32, 33, 34}};
    std::vector<UVector2> uvec2Arr{{11u, 12u}, {21u, 22u}, {31u, 32u}};
    std::vector<UVector3> uvec3Arr{{11u, 12u, 13u}, {21u, 22u, 23u}, {31u, 32u, 33u}};
    std::vector<UVector4> uvec4Arr{{11u, 12u, 13u, 14u}, {21u, 22u, 23u, 24u}, {31u, 32u, 33u, 34u}};
};

// A function-local static, so it is built on first use and then shared by every instance and
// frame.
const TestValues& testValues()
{
    static const TestValues values;
    return values;
}

// Uniform names longer than the string's inline buffer, made once.
struct Names {
    UString testVec2Arr{"testVec2Arr"}, testVec3Arr{"testVec3Arr"}, testVec4Arr{"testVec4Arr"};
    UString testIVec2Arr{"testIVec2Arr"}, testIVec3Arr{"testIVec3Arr"}, testIVec4Arr{"testIVec4Arr"};
    UString testUVec2Arr{"testUVec2Arr"}, testUVec3Arr{"testUVec3Arr"}, testUVec4Arr{"testUVec4Arr"};
    UString iResolution{"iResolution"}, iTimeDelta{"iTimeDelta"}, projection{"projection"};
    UString iChannelTime{"iChannelTime"}, iChannelResolution{"iChannelResolution"}, iSampleRate{"iSampleRate"};
};

const Names& names()
{
    // Built once on first use, like testValues().
    static const Names values;
    return values;
}

float seconds(const Timestamp& timestamp)
{
    // Microseconds are divided in double and only then narrowed: 1,500,000 µs gives 1.5f.
    return static_cast<float>(static_cast<double>(timestamp.asMicroseconds()) / 1000000.0);
}

} // namespace

TestUniforms::TestUniforms(const DemoPaths* paths, const JsonPath& partJson, int jsonOrder, double startOffset,
                           int priorityOffset)
    : DemoPart(paths, partJson, jsonOrder, startOffset, priorityOffset), created(false), quad("TestUniforms/vao")
{
    // "params" is read as optional; the shader pair and channel list come from it.
    const JsonPath params = partJson.getAttribute("params", false);
    shaderParam = ShaderParam::parseAttributeAsObject(params, "shader", false);
    channelParam.parse(params.getAttribute("channel", false), false);
}

// shaderParam and channelParam are copied, the GPU-side members moved. The source is marked not
// created with no channels, so its destructor releases nothing.
TestUniforms::TestUniforms(TestUniforms&& other)
    : DemoPart(std::move(other))
    , shaderParam(other.shaderParam)
    , channelParam(other.channelParam)
    , created(other.created)
    , program(std::move(other.program))
    , quad(std::move(other.quad))
    , channels(std::move(other.channels))
    , camera(std::move(other.camera))
{
    other.created = false;
    other.channels.clear();
}

TestUniforms& TestUniforms::operator=(TestUniforms&& other)
{
    if (this != &other) {
        // Frees this part's own resources before taking over the other's; a self-move does
        // nothing.
        destroy();
        shaderParam = std::move(other.shaderParam);
        channelParam = std::move(other.channelParam);
        created = other.created;
        program = std::move(other.program);
        quad = std::move(other.quad);
        channels = std::move(other.channels);
        camera = std::move(other.camera);
        other.created = false;
        other.channels.clear();
    }
    return *this;
}

TestUniforms::~TestUniforms()
{
    // Explicitly this class's destroy, so the resources go while the members still exist.
    TestUniforms::destroy();
}

void TestUniforms::create(IWindowOpengl& window)
{
    HALIX_ASSERT_MSG("TestUniforms", isCreated() == false, "Already created!");
    try {
        const Vector2f resolution = window.getRenderResolution();
        // A quad of the full render size centred at half of it covers pixels 0..width by
        // 0..height, the range the projection maps to the screen.
        VaoGenerator::quad2d(quad, resolution, Vector2f(resolution.x / 2.0f, resolution.y / 2.0f), 1,
                             RgbaColorf(1.0f, 0.5f, 0.2f, 1.0f), false);
        quad.bind();

        // The toolkit's default Shadertoy pair is used unless "params" names a file, which is then
        // looked up in the demo's shader folder. Each of the two is chosen separately.
        UString vertexFile = paths->pathShadersHalix() + "tavorin/layers/shadertoy.default.330.vert";
        if (!shaderParam.vertexShader.isEmpty()) {
            vertexFile = paths->pathShaders() + shaderParam.vertexShader;
        }
        UString fragmentFile = paths->pathShadersHalix() + "tavorin/layers/shadertoy.default.330.frag";
        if (!shaderParam.fragmentShader.isEmpty()) {
            fragmentFile = paths->pathShaders() + shaderParam.fragmentShader;
        }
        program.createFromFiles(vertexFile, fragmentFile, false);
        // Attribute locations take effect at link time, so this must come before linkProgram.
        program.bindAttribLocation(ShaderAttribute::Position);
        program.linkProgram();

        for (std::size_t i = 0; i < channelParam.channels.size(); ++i) {
            // Channels are made in list order, so entry i of "channel" becomes texture unit i in
            // render.
            channels.push_back(channelParam.createTexture(window, paths->pathTextures(), i));
        }

        // The instance string makes the camera's name unique when the part appears more than once.
        camera.create(&window, UString("TestUniforms/camera.") + getInstanceStr(), false);
    } catch (...) {
        // Not created, so destroy would never release what was made so far.
        release();
        throw;
    }
    created = true;
    // The part is marked created first because reset asserts it; reset then puts the camera in its
    // start pose.
    reset(window);
}

void TestUniforms::reset(IWindowOpengl&)
{
    HALIX_ASSERT_MSG("TestUniforms", isCreated() == true, "DemoPart must be created before calling reset()");
    // Each reset puts the camera back to the same start pose, whatever it was moved to.
    camera.reset(Vector3f(0.0f, 0.0f, 1.0f), Vector3f(0.0f, 1.0f, 0.0f), -90.0f, 0.0f);
}

// Does not check `created`: it serves both destroy and the failure path of create, where the part
// is not yet created.
void TestUniforms::release()
{
    camera.destroy();
    for (std::unique_ptr<Texture>& texture : channels) {
        texture->destroy();
    }
    channels.clear();
    program.destroy();
    quad.destroy();
}

void TestUniforms::destroy()
{
    // Releases nothing for a part never created, already destroyed or moved from.
    if (!created) {
        return;
    }
    release();
    created = false;
}

bool TestUniforms::isCreated() const
{
    return created;
}

Matrix4x4f TestUniforms::projection(float width, float height)
{
    const float near = 0.1f;
    const float far = 100.0f;
    Matrix4x4f matrix = Matrix4x4f::Identity();
    // x' = 2x / width - 1, so x = 0 maps to -1 and x = width to +1.
    matrix.m[0] = 2.0f / width;
    matrix.m[3] = -1.0f;
    // y' = -2y / height + 1 flips the axis: y = 0 (top) maps to +1, y = height to -1.
    matrix.m[5] = -2.0f / height;
    matrix.m[7] = 1.0f;
    // z' = 2z / 99.9 - 100.1 / 99.9: z = 0.1 gives -1 and z = 100 gives +1.
    matrix.m[10] = 2.0f / (far - near);
    matrix.m[11] = -(far + near) / (far - near);
    return matrix;
}

void TestUniforms::render(IWindowOpengl& window, const FrameTimestamp& time)
{
    const TestValues& values = testValues();
    const Names& name = names();
    // The program must be current before any setUniform below.
    program.useProgram();

    // Short names are passed as literals; the array names come from the shared Names.
    program.setUniform("testVec2", Vector2f(5.1f, 7.2f), false);
    program.setUniform("testVec3", Vector3f(5.1f, 7.2f, 9.3f), false);
    program.setUniform("testVec4", Vector4<float>(5.1f, 7.2f, 9.3f, 10.4f), false);
    program.setUniform("testIVec2", Vector2i(5, 7), false);
    program.setUniform("testIVec3", Vector3<int>(5, 7, 9), false);
    program.setUniform("testIVec4", Vector4<int>(5, 7, 9, 10), false);
    program.setUniform("testUVec2", UVector2(5u, 7u), false);
    program.setUniform("testUVec3", UVector3(5u, 7u, 9u), false);
    program.setUniform("testUVec4", UVector4(5u, 7u, 9u, 10u), false);
    program.setUniform(name.testVec2Arr, values.vec2Arr, false);
    program.setUniform(name.testVec3Arr, values.vec3Arr, false);
    program.setUniform(name.testVec4Arr, values.vec4Arr, false);
    program.setUniform(name.testIVec2Arr, values.ivec2Arr, false);
    program.setUniform(name.testIVec3Arr, values.ivec3Arr, false);
    program.setUniform(name.testIVec4Arr, values.ivec4Arr, false);
    program.setUniform(name.testUVec2Arr, values.uvec2Arr, false);
    program.setUniform(name.testUVec3Arr, values.uvec3Arr, false);
    program.setUniform(name.testUVec4Arr, values.uvec4Arr, false);

    const Vector2f resolution = window.getRenderResolution();
    // Shadertoy's iResolution is a vec3; its third component is sent as 0.
    program.setUniform(name.iResolution, Vector3f(resolution.x, resolution.y, 0.0f), false);
    program.setUniformf("iTime", seconds(time.elapsed), false);
    program.setUniformf(name.iTimeDelta, seconds(time.dt), false);
    // The render frame counter is narrowed to int for the shader.
    program.setUniformi("iFrame", static_cast<int>(time.renderFrame), false);
    program.setUniform("model", Matrix4x4f::Identity(), true);
    program.setUniform("view", camera.getViewMatrix(), true);
    const Vector2f size = window.getRenderResolution();
    program.setUniform(name.projection, projection(size.x, size.y), true);

    // Fixed test values, not real channel times; the four match channelSlots.
    static const float channelTimes[channelSlots] = {1.1f, 2.2f, 3.3f, 4.4f};
    program.setUniform1fv(name.iChannelTime, channelSlots, channelTimes, false);
    // The array has four entries: channels after the fourth get no resolution entry.
    float channelResolutions[channelSlots * 3] = {};
    // With no channels, every entry stays 0. Example: channels of 640x480 and 256x256 give
    // {640,480,0, 256,256,0, 0,0,0, 0,0,0}.
    const std::size_t slots = std::min(channels.size(), static_cast<std::size_t>(channelSlots));
    for (std::size_t i = 0; i < slots; ++i) {
        const Vector2f channelSize = channels[i]->getResolutionf();
        channelResolutions[i * 3] = channelSize.x;
        channelResolutions[i * 3 + 1] = channelSize.y;
    }
    program.setUniform3fv(name.iChannelResolution, channelSlots, channelResolutions, false);

    for (std::size_t i = 0; i < channels.size(); ++i) {
        // Each channel's sampler uniform is named by its texture parameters' id and set to unit i,
        // matching the unit the texture is bound to next.
        program.setUniformi(channels[i]->getParameters().id, static_cast<int>(i), true);
        window.setActiveTextureUnit(static_cast<int>(i));
        channels[i]->bind();
    }
    // Unit 0 is made active again, so later texture binds do not land on the last channel's unit.
    window.setActiveTextureUnit(0);
    // A fixed test value, not the rate of any audio.
    program.setUniformf(name.iSampleRate, 44100.0f, false);

    // Drawn last, after every uniform and texture is in place.
    quad.render();
}

namespace reg_TestUniforms {

bool registerTestUniforms()
{
    DemoPartFactory::instance().creators["experiments.testuniforms"] =
        [](const DemoPaths* paths, const JsonPath& partJson, int jsonOrder, double startOffset,
           int priorityOffset) -> DemoPart* {
        return new TestUniforms(paths, partJson, jsonOrder, startOffset, priorityOffset);
    };
    // No files entry is registered: the shader pair and textures come from "params".
    DemoPartReference::instance().meanings["experiments.testuniforms"] = {
        "a Shadertoy-style shader fed one uniform of every type, for checking them.", {}};
    return true;
}

static const bool registered_TestUniforms = registerTestUniforms();

} // namespace reg_TestUniforms

} // namespace Halix
