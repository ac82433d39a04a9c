// "halix.shadertoy" through the part harness: the uniforms a shader sees at a part time, which
// textures its channel samplers read, the picture of a channel, moves of a created part, and
// destroy / create cycles. Its class is private to the library, so this test compiles the part's
// own source (its registration then stores this copy's creator, which builds the same part).

#include "../src/Halix/Tavorin/DemoParts/Shadertoy.cpp"

#include "PartHarness.h"
#include "support/CornerMarks.h"

#include <Halix/System/File.h>
#include <Halix/System/JSON.h>

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Halix {
namespace {

// The probe shader (tests/data/shaders/shadertoy) keeps every uniform the part sets and shows
// channel 0; the part finds it through the demo's shader folder.
void useProbeShaders(PartHarness& h)
{
    // The probe folder is stored relative to File::getBasePath() and ends in a slash, in the same
    // form as the other demo folders.
    const std::filesystem::path base(File::getBasePath().c_str());
    const std::string folder =
        std::filesystem::relative(std::string(HALIX_TEST_DATA_DIR) + "/shaders/shadertoy", base).string() + "/";
    // paths() hands out a const reference, so the cast overwrites the shader folder in place. It
    // must run before h.load and h.create for the part to look in the probe folder.
    const_cast<DemoPaths&>(h.paths()).shaders = UString(folder.c_str());
}

// The channel list is spliced into the JSON unquoted, so `channels` must be a JSON array. The
// alpha track runs linearly from 0 at 0 s to 1 at 4 s, which gives 0.75 at 3 s.
std::string probeEntry(const std::string& channels)
{
    return R"({"type": "halix.shadertoy", "params": {"shader": {"fragment": "probe.330.frag"},
               "alpha": {"interpolationType": "Linear", "keyframes": [{"time": 0, "value": 0}, {"time": 4, "value": 1}]},
               "channel": )" +
           channels + "}}";
}

// The tests expect these two images at 320 x 180 and 128 x 128.
const char* const twoChannels = R"(["backgrounds/test/1.png", "backgrounds/test/6.png"])";

// Part time and step both come from the arguments, and the first two fields are zero. The step is
// passed both as a Timestamp and as a plain double.
FrameTimestamp partTime(double seconds, double dt)
{
    return FrameTimestamp(0, 0, Timestamp::seconds(dt), Timestamp::seconds(seconds), Timestamp::seconds(dt), dt);
}

// Uniforms of the program in use (the part's, after it rendered).
std::vector<float> uniformFloats(const char* name, int count)
{
    // Reads from whatever program is current, so it relies on the part leaving its own program in
    // use after rendering.
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    const GLint location = glGetUniformLocation(static_cast<GLuint>(program), name);
    // Filled with -1 so that a missing uniform still yields `count` values, and these fail the
    // comparisons.
    std::vector<float> values(static_cast<std::size_t>(count), -1.0f);
    // GL reports -1 both for a name the program lacks and for a uniform the compiler dropped as
    // unused. That is why the probe shader must use every uniform.
    if (location < 0) {
        ADD_FAILURE() << "the program in use has no uniform \"" << name << "\"";
        return values;
    }
    // GL writes as many floats as the uniform's type holds. `count` must be at least that, for
    // example 3 for the vec3 iResolution.
    glGetUniformfv(static_cast<GLuint>(program), location, values.data());
    return values;
}

// Covers int and sampler uniforms; a sampler's value is the texture unit it reads.
int uniformInt(const char* name)
{
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    const GLint location = glGetUniformLocation(static_cast<GLuint>(program), name);
    GLint value = -1;
    if (location < 0) {
        ADD_FAILURE() << "the program in use has no uniform \"" << name << "\"";
        return value;
    }
    glGetUniformiv(static_cast<GLuint>(program), location, &value);
    return value;
}

// Width and height of the 2D texture bound to `unit`; (0, 0) when none is.
std::pair<int, int> boundTextureSize(int unit)
{
    // Switches the active unit only to query its binding; unit 0 is made active again before
    // returning.
    glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
    GLint width = 0;
    GLint height = 0;
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    // Texture name 0 means nothing is bound to the unit, so the size stays (0, 0).
    if (bound != 0) {
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    }
    glActiveTexture(GL_TEXTURE0);
    return {width, height};
}

TEST(ShadertoyTest, UniformsAtAPartTime)
{
    PartHarness h(Vector2i(160, 90));
    useProbeShaders(h);
    h.load(probeEntry(twoChannels));
    h.create();
    // Part time 3 s after a step of 0.25 s: the alpha track is at 3 / 4.
    h.render(3.0, 0.25);

    struct Case
    {
        const char* name;
        std::vector<float> expected;
    };
    // The number of expected components sets how many floats are read. For example, iResolution is
    // the harness size 160 x 90 with 0 as its third component.
    const Case cases[] = {
        {"iResolution", {160, 90, 0}}, {"iTime", {3.0f}},           {"iTimeDelta", {0.25f}},     {"alpha", {0.75f}},
        {"iSampleRate", {44100.0f}},   {"iChannelTime[0]", {1.1f}}, {"iChannelTime[3]", {4.4f}},
    };
    for (const Case& c : cases) {
        const std::vector<float> value = uniformFloats(c.name, static_cast<int>(c.expected.size()));
        for (std::size_t i = 0; i < value.size(); ++i) {
            EXPECT_FLOAT_EQ(value[i], c.expected[i]) << c.name << " component " << i;
        }
    }
    // iFrame is still 0 after the single render.
    EXPECT_EQ(uniformInt("iFrame"), 0);
    EXPECT_TRUE(h.gl().expectNoGlError());
}

// The editor lists the uniforms a shader takes beyond those the part sets, with their values.
TEST(ShadertoyTest, ListsTheUniformsItsShaderTakesBeyondItsOwn)
{
    PartHarness h(Vector2i(160, 90));
    useProbeShaders(h);
    DemoPart& part = h.load(R"({"type": "halix.shadertoy", "params": {"shader": {"fragment": "extra-uniforms.330.frag"}, "channel": []}})");
    h.create();
    h.render(3.0, 0.25);
    // Stops the test before a null program would be dereferenced below.
    ASSERT_NE(nullptr, part.getShaderProgram());
    std::vector<std::string> own;
    std::string time;
    // Uniforms the part never sets read back as zero, and an array is listed by its first element.
    // iTime shows the part time 3 passed to render.
    for (const ShaderProgram::UniformValue& uniform : part.getShaderProgram()->describeUniforms()) {
        if (!part.isStandardUniform(uniform.name)) {
            own.push_back(uniform.type + " " + uniform.name + " = " + uniform.value);
        } else if (uniform.name == "iTime") {
            time = uniform.value;
        }
    }
    // The expected strings follow the order in which describeUniforms lists the uniforms.
    EXPECT_EQ((std::vector<std::string>{"float glow = 0", "int steps = 0", "vec3 tint = 0 0 0", "float weights[0] = 0"}),
              own);
    EXPECT_EQ("3", time);
    EXPECT_TRUE(h.gl().expectNoGlError());
}

TEST(ShadertoyTest, ChannelsAreBoundInOrderWithTheirResolutions)
{
    PartHarness h(Vector2i(160, 90));
    useProbeShaders(h);
    h.load(probeEntry(twoChannels));
    h.create();
    h.render(1.0);
    // Saved only so the frame can be inspected.
    h.gl().savePng("ShadertoyTest.channels.png");

    // Each channel's sampler is set to the unit of its index, and the texture bound there has that
    // channel's image size.
    EXPECT_EQ(uniformInt("iChannel0"), 0);
    EXPECT_EQ(uniformInt("iChannel1"), 1);
    EXPECT_EQ(boundTextureSize(0), std::make_pair(320, 180));
    EXPECT_EQ(boundTextureSize(1), std::make_pair(128, 128));
    // Channels 2 and 3 are not given, so their resolutions stay zero.
    const float expected[4][3] = {{320, 180, 0}, {128, 128, 0}, {0, 0, 0}, {0, 0, 0}};
    for (int i = 0; i < 4; ++i) {
        const std::string name = "iChannelResolution[" + std::to_string(i) + "]";
        const std::vector<float> entry = uniformFloats(name.c_str(), 3);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(entry[static_cast<std::size_t>(k)], expected[i][k]) << name << " component " << k;
        }
    }
    GLint unit = -1;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    EXPECT_EQ(unit, GL_TEXTURE0) << "unit 0 is left active";
    // Channel 0 fills the frame the right way up.
    EXPECT_EQ(readCornerMarks(h.gl().readImage()), uprightMarks());
    EXPECT_TRUE(h.gl().expectNoGlError());
}

// With no shader given, the part uses its default shader. The first frame, with no channel, is the
// reference that readHalfMixedCornerMarks takes away from the second.
TEST(ShadertoyTest, TheDefaultShaderMixesChannelZeroInUpright)
{
    PartHarness h(Vector2i(160, 90));
    h.load(R"({"type": "halix.shadertoy", "params": {"channel": []}})");
    h.create();
    h.render(1.0);
    const Image gradient = h.gl().readImage();
    // Loading a new entry replaces the harness's part before create.
    h.load(R"({"type": "halix.shadertoy", "params": {"channel": ["backgrounds/test/1.png"]}})");
    h.create();
    h.render(1.0);
    const Image mixed = h.gl().readImage();
    h.gl().savePng("ShadertoyTest.defaultShader.png");
    EXPECT_EQ(readHalfMixedCornerMarks(mixed, gradient), uprightMarks());
}

// Moves take over the compiled program, the channels and their sampler names: a moved part draws
// what the source drew, and the source is left not created.
TEST(ShadertoyTest, MovesOfACreatedPartKeepItsChannels)
{
    PartHarness h(Vector2i(160, 90));
    useProbeShaders(h);
    // The parsed trees are held for the whole test, because the parts are given raw pointers into
    // them.
    const std::unique_ptr<JSONValue> withChannels(JSON::Parse(probeEntry(twoChannels).c_str()));
    const std::unique_ptr<JSONValue> other(JSON::Parse(probeEntry(R"(["backgrounds/test/6.png"])").c_str()));
    // Built directly rather than through the harness, so the test can move the objects.
    Shadertoy a(&h.paths(), JsonPath(withChannels.get(), "demoparts[0]", "moves.json"), 0, 0.0, 0);
    Shadertoy b(&h.paths(), JsonPath(other.get(), "demoparts[0]", "moves.json"), 1, 0.0, 0);
    // Drawing must reach the harness's target for readImage to see it.
    h.gl().bindTarget();
    a.create(h.window());
    b.create(h.window());
    // Only `a` renders here, and its frame is the baseline that every moved copy must reproduce.
    a.render(h.window(), partTime(1.0, 0.25));
    const Image drawn = h.gl().readImage();
    ASSERT_EQ(readCornerMarks(drawn), uprightMarks());

    // Clearing to black first keeps a frame left over from earlier from passing the check. Both
    // channel textures must also still be bound at their sizes.
    const auto rendersAsBefore = [&](Shadertoy& part) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        part.render(h.window(), partTime(1.0, 0.25));
        return readCornerMarks(h.gl().readImage()) == uprightMarks() &&
               boundTextureSize(0) == std::make_pair(320, 180) && boundTextureSize(1) == std::make_pair(128, 128);
    };

    Shadertoy moved(std::move(a));
    EXPECT_TRUE(moved.isCreated());
    EXPECT_FALSE(a.isCreated());
    EXPECT_TRUE(rendersAsBefore(moved)) << "move construction";

    // Assignment releases b's own program and channel first.
    b = std::move(moved);
    EXPECT_TRUE(b.isCreated());
    EXPECT_FALSE(moved.isCreated());
    EXPECT_TRUE(rendersAsBefore(b)) << "move assignment";
    // Assigning `b` to itself must leave it created and drawing.
    b = std::move(b);
    EXPECT_TRUE(b.isCreated());
    EXPECT_TRUE(rendersAsBefore(b)) << "assignment to itself";

    // `a` and `moved` were moved from, so destroy must do nothing on them.
    a.destroy();
    moved.destroy();
    b.destroy();
    EXPECT_FALSE(b.isCreated());
    EXPECT_TRUE(h.gl().expectNoGlError());
}

TEST(ShadertoyTest, DestroyThenCreateStartsClean)
{
    PartHarness h(Vector2i(160, 90));
    useProbeShaders(h);
    DemoPart& part = h.load(probeEntry(twoChannels));
    // Destroy before any create does nothing, and reset then throws because the part is not
    // created.
    h.destroy();
    EXPECT_THROW(part.reset(h.window()), AssertException);
    h.create();
    // A second create without a destroy in between throws.
    EXPECT_THROW(h.create(), AssertException);
    for (int cycle = 0; cycle < 2; ++cycle) {
        // Destroying twice in a row must be harmless.
        h.destroy();
        h.destroy();
        EXPECT_FALSE(part.isCreated());
        h.create();
        h.render(1.0);
        EXPECT_EQ(readCornerMarks(h.gl().readImage()), uprightMarks()) << "cycle " << cycle;
        // After it is created again, the channel resolutions are set again from the reloaded
        // images.
        const std::vector<float> first = uniformFloats("iChannelResolution[0]", 3);
        EXPECT_EQ(first[0], 320.0f) << "cycle " << cycle;
        EXPECT_EQ(first[1], 180.0f) << "cycle " << cycle;
        EXPECT_EQ(boundTextureSize(1), std::make_pair(128, 128)) << "cycle " << cycle;
    }
    EXPECT_TRUE(h.gl().expectNoGlError());
}

TEST(ShadertoyTest, AFailedCreateLeavesNothingBuiltAndMayRunAgain)
{
    struct Case
    {
        const char* name;
        std::string entry;
    };
    // In the first case the first channel image exists, so a failed create has to undo what was
    // already built.
    const Case cases[] = {
        {"missing channel image", probeEntry(R"(["backgrounds/test/1.png", "no/such/file.png"])")},
        {"missing fragment shader",
         R"({"type": "halix.shadertoy", "params": {"shader": {"fragment": "no-such.330.frag"}, "channel": []}})"},
    };
    PartHarness h(Vector2i(160, 90));
    useProbeShaders(h);
    for (const Case& c : cases) {
        DemoPart& part = h.load(c.entry);
        // The second attempt must throw the same FileNotFoundException, not an assertion about a
        // part already created.
        for (int attempt = 0; attempt < 2; ++attempt) {
            EXPECT_THROW(h.create(), FileNotFoundException) << c.name << ", attempt " << attempt;
            EXPECT_FALSE(part.isCreated()) << c.name;
        }
    }
}

} // namespace
} // namespace Halix
