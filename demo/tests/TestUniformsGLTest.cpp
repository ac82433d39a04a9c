// "experiments.testuniforms" through the part harness, with the experiments shader folder: a
// self-checking shader compares every uniform with its expected value and paints green, and the
// channel uniforms are read back from the program.

#include "PartHarness.h"
#include "support/CornerMarks.h"

#include "experiments/TestUniforms.h"

#include <Halix/System/Exceptions.h>
#include <Halix/System/File.h>
#include <Halix/System/JSON.h>
#include <Halix/System/JSONValue.h>
#include <Halix/System/JsonPath.h>
#include <Halix/Tavorin/Settings/DemoPaths.h>

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Halix {
namespace {

void useExperimentsShaders(PartHarness& h)
{
    // Same import as in the other experiments tests, with the folder fixed to shaders/experiments.
    std::unique_ptr<JSONValue> json(JSON::Parse(R"({"shaders": "shaders/experiments"})"));
    const_cast<DemoPaths&>(h.paths())
        .importJson(JsonPath(json.get(), "paths", "experiments.json"), File::getBasePath() + "data/experiments.json");
}

std::string checkEntry(const std::string& channels)
{
    // channels is pasted raw as the value of "channel", so callers pass a JSON array, or a bad
    // value on purpose.
    return R"({"type": "experiments.testuniforms", "params": {"shader": {"fragment": "testuniforms-check.330.frag"},
               "channel": )" + channels + "}}";
}

// The check shader's frame inputs: a 160 x 90 target at part time 2.5 s, step 0.25 s.
void renderCheckFrame(PartHarness& h)
{
    // Cleared to black first, so a pixel the shader never paints fails allGreen.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    h.render(2.5, 0.25);
}

// Every pixel green; the first other pixel otherwise.
::testing::AssertionResult allGreen(PartHarness& h)
{
    // Scans a fixed 160 × 90, matching the harness size every caller uses. The tolerance is 2 on
    // each channel.
    for (int y = 0; y < 90; ++y) {
        for (int x = 0; x < 160; ++x) {
            const Pixel p = h.gl().readPixel(x, y);
            if (p.r > 2 || p.g < 253 || p.b > 2) {
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << p
                                                     << "; blue x 64 numbers the first failed check";
            }
        }
    }
    return ::testing::AssertionSuccess();
}

struct ChannelUniforms {
    // Four vec3 entries of iChannelResolution, three floats each. The samplers start at -1 so an
    // unread one cannot pass for unit 0.
    float resolution[12] = {};
    GLint samplers[2] = {-1, -1};
};

ChannelUniforms readChannelUniforms(const TestUniforms& part)
{
    ChannelUniforms u;
    const GLuint program = part.getProgram().getHandle();
    for (int i = 0; i < 4; ++i) {
        const std::string name = "iChannelResolution[" + std::to_string(i) + "]";
        // glGetUniformfv writes all three components of the vec3 element, so element i lands at
        // offsets 3i to 3i+2.
        glGetUniformfv(program, glGetUniformLocation(program, name.c_str()), &u.resolution[i * 3]);
    }
    // Only iChannel0 and iChannel1 are read back.
    for (int i = 0; i < 2; ++i) {
        const GLint location = glGetUniformLocation(program, ("iChannel" + std::to_string(i)).c_str());
        glGetUniformiv(program, location, &u.samplers[i]);
    }
    return u;
}

TEST(TestUniformsTest, EveryUniformReachesTheShaderWithTwoChannels)
{
    PartHarness h(Vector2i(160, 90));
    useExperimentsShaders(h);
    TestUniforms& part =
        dynamic_cast<TestUniforms&>(h.load(checkEntry(R"(["backgrounds/test/1.png", "backgrounds/test/6.png"])")));
    h.create();
    ASSERT_EQ(part.getChannelCount(), 2u);
    EXPECT_EQ(part.getChannel(0).getParameters().id, "iChannel0");
    EXPECT_EQ(part.getChannel(1).getParameters().id, "iChannel1");
    renderCheckFrame(h);
    h.gl().savePng("TestUniformsTest.frame.png");
    EXPECT_TRUE(allGreen(h));

    const ChannelUniforms u = readChannelUniforms(part);
    // 1.png gives 320 × 180 and 6.png 128 × 128, each with z 0. Entries past the two channels stay
    // 0.
    const float expected[12] = {320, 180, 0, 128, 128, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(u.resolution[i], expected[i]) << "iChannelResolution element " << i;
    }
    EXPECT_EQ(u.samplers[0], 0);
    EXPECT_EQ(u.samplers[1], 1);
    GLint unit = -1;
    // Rendering must leave unit 0 active even though it bound textures to units 0 and 1.
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    EXPECT_EQ(unit, GL_TEXTURE0);

    // The check does fail: another part time is check 38 ("iTime").
    h.render(3.0, 0.25);
    // At 3.0 s the iTime check fails. The shader paints red with blue 38 × 255 / 64 = 151 in
    // integer arithmetic, matched within 2.
    EXPECT_TRUE(h.gl().expectPixel(80, 45, Pixel{255, 0, 38 * 255 / 64}, 2));
    EXPECT_TRUE(h.gl().expectNoGlError());
}

TEST(TestUniformsTest, AnEmptyChannelListGivesZeroResolutions)
{
    PartHarness h(Vector2i(160, 90));
    useExperimentsShaders(h);
    TestUniforms& part = dynamic_cast<TestUniforms&>(h.load(checkEntry("[]")));
    h.create();
    EXPECT_EQ(part.getChannelCount(), 0u);
    renderCheckFrame(h);
    EXPECT_TRUE(allGreen(h));
    const ChannelUniforms u = readChannelUniforms(part);
    // With no channels all twelve floats are 0, and the shader's checks still pass.
    for (float value : u.resolution) {
        EXPECT_EQ(value, 0.0f);
    }
}

TEST(TestUniformsTest, FiveChannelsFillOnlyFourResolutionEntries)
{
    PartHarness h(Vector2i(160, 90));
    useExperimentsShaders(h);
    TestUniforms& part = dynamic_cast<TestUniforms&>(h.load(checkEntry(
        R"(["backgrounds/test/1.png", "backgrounds/test/2.jpg", "backgrounds/test/5.jpg", "backgrounds/test/6.png",
            "backgrounds/test/7.jpg"])")));
    h.create();
    ASSERT_EQ(part.getChannelCount(), 5u);
    EXPECT_EQ(part.getChannel(4).getParameters().id, "iChannel4");
    renderCheckFrame(h);
    EXPECT_TRUE(allGreen(h));
    const ChannelUniforms u = readChannelUniforms(part);
    // Order follows the list: 1.png 320 × 180, 2.jpg 256 × 256, 5.jpg 180 × 320, 6.png 128 × 128.
    // The fifth channel, 7.jpg, has no entry in the four-element array.
    const float expected[12] = {320, 180, 0, 256, 256, 0, 180, 320, 0, 128, 128, 0};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(u.resolution[i], expected[i]) << "iChannelResolution element " << i;
    }
    EXPECT_TRUE(h.gl().expectNoGlError());
}

TEST(TestUniformsTest, DestroyThenCreateStartsClean)
{
    PartHarness h(Vector2i(160, 90));
    useExperimentsShaders(h);
    TestUniforms& part = dynamic_cast<TestUniforms&>(h.load(checkEntry(R"(["backgrounds/test/6.png"])")));
    // Destroy before create is allowed. After destroy, the channel list is empty and the program
    // is gone until the next create, which loads the one channel again.
    h.destroy();
    h.create();
    EXPECT_THROW(h.create(), AssertException);
    h.destroy();
    h.destroy();
    EXPECT_EQ(part.getChannelCount(), 0u);
    EXPECT_FALSE(part.getProgram().isCreated());
    EXPECT_THROW(part.reset(h.window()), AssertException);
    h.create();
    EXPECT_EQ(part.getChannelCount(), 1u);
    renderCheckFrame(h);
    EXPECT_TRUE(allGreen(h));
}

TEST(TestUniformsTest, AMissingChannelFileLeavesThePartNotCreated)
{
    PartHarness h(Vector2i(160, 90));
    useExperimentsShaders(h);
    TestUniforms& part =
        dynamic_cast<TestUniforms&>(h.load(checkEntry(R"(["backgrounds/test/6.png", "no/such/file.png"])")));
    // The failure throws FileNotFoundException and keeps no channel, not even the first one that
    // exists. The second attempt shows the part is not stuck half-created.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_THROW(h.create(), FileNotFoundException);
        EXPECT_FALSE(part.isCreated());
        EXPECT_EQ(part.getChannelCount(), 0u);
    }
}

TEST(TestUniformsTest, ParameterErrorsLeaveTheConstructor)
{
    struct Case {
        const char* entry;
        const char* message;
    };
    const Case cases[] = {
        {R"({"type": "experiments.testuniforms"})", "Cannot read required field \""},
        {R"({"type": "experiments.testuniforms", "params": {}})", "Cannot read required field \""},
        {R"({"type": "experiments.testuniforms", "params": {"channel": "a.png"}})", "Cannot read required field \""},
        {R"({"type": "experiments.testuniforms", "params": {"channel": ["a.png", 3]}})",
         "Expected strings in channel array at \""},
    };
    PartHarness h(Vector2i(16, 16));
    for (const Case& c : cases) {
        try {
            h.load(c.entry);
            ADD_FAILURE() << c.entry;
        } catch (const IllegalFormatException& e) {
            // rfind with position 0 tests only for a prefix, so the field path after the quote may
            // vary.
            EXPECT_EQ(e.getMessage().rfind(c.message, 0), 0u) << e.getMessage();
        }
        // A throwing constructor leaves the harness without a part.
        EXPECT_FALSE(h.hasPart());
    }
}

TEST(TestUniformsTest, WithoutAShaderTheToolkitDefaultPairDraws)
{
    PartHarness h(Vector2i(160, 90));
    // No shader param and no shader folder: the part falls back to the toolkit's pair. Only a
    // non-black centre is required.
    h.load(R"({"type": "experiments.testuniforms", "params": {"channel": []}})");
    h.create();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    h.render(1.0);
    const Pixel centre = h.gl().readPixel(80, 45);
    EXPECT_GT(centre.r + centre.g + centre.b, 30) << centre;
    EXPECT_TRUE(h.gl().expectNoGlError());
}

} // namespace
} // namespace Halix

namespace Halix {
namespace {

TEST(TestUniformsTest, MovedPartsKeepTheirChannelsAndStillPass)
{
    PartHarness h(Vector2i(160, 90));
    useExperimentsShaders(h);
    TestUniforms& source = dynamic_cast<TestUniforms&>(h.load(checkEntry(R"(["backgrounds/test/6.png"])")));
    h.create();
    // A moved-from part reports not created and no channels, so destroying it later has nothing to
    // release.
    TestUniforms moved(std::move(source));
    EXPECT_FALSE(source.isCreated());
    EXPECT_EQ(source.getChannelCount(), 0u);
    ASSERT_TRUE(moved.isCreated());
    ASSERT_EQ(moved.getChannelCount(), 1u);

    std::unique_ptr<JSONValue> document(JSON::Parse(checkEntry("[]").c_str()));
    // A second part built directly from a parsed entry and created, so the move assignment below
    // replaces a live part.
    TestUniforms assigned(&h.paths(), JsonPath(document.get(), "demoparts[0]", "test.json"), 0, 0.0, 0);
    assigned.create(h.window());
    assigned = std::move(moved);
    EXPECT_FALSE(moved.isCreated());
    ASSERT_EQ(assigned.getChannelCount(), 1u);
    // The harness's render is bypassed here, so its target is bound by hand first.
    h.gl().bindTarget();
    // The timestamp carries the same 2.5 s and 0.25 s that renderCheckFrame passes, which the
    // check shader's expected values need.
    assigned.render(h.window(), FrameTimestamp(0, 0, Timestamp::seconds(0.25), Timestamp::seconds(2.5),
                                               Timestamp::seconds(0.25), 0.25));
    EXPECT_TRUE(allGreen(h));
}

} // namespace
} // namespace Halix

namespace Halix {
namespace {

// Its projection runs y down the frame, so its quad's pixel rows are upside down against the
// toolkit's y-up layers; channel 0 must still show the right way up, with the demos' shader and
// with the toolkit's default pair (which mixes it half and half over a gradient).
TEST(TestUniformsTest, ChannelZeroIsShownUpright)
{
    struct Case {
        const char* name;
        const char* shader;
        bool halfMixed;
    };
    const Case cases[] = {
        {"the demos' show shader", R"("shader": {"fragment": "testuniforms-show.330.frag"}, )", false},
        {"the toolkit's default pair", "", true},
    };
    // One harness for both cases. Each call of frame loads and creates a new part in place of the
    // last.
    PartHarness h(Vector2i(160, 90));
    useExperimentsShaders(h);
    for (const Case& c : cases) {
        const auto frame = [&](const char* channels) {
            h.load(std::string(R"({"type": "experiments.testuniforms", "params": {)") + c.shader +
                   R"("channel": )" + channels + "}}");
            h.create();
            h.render(1.0);
            return h.gl().readImage();
        };
        const Image shown = frame(R"(["backgrounds/test/1.png"])");
        // Saved before the call to frame with an empty list, which redraws the target, so the file
        // holds the shown frame.
        h.gl().savePng(std::string("TestUniformsTest.upright.") + (c.halfMixed ? "default" : "show") + ".png");
        // The default pair mixes the channel half and half over a gradient. The same frame with no
        // channel gives the gradient alone, from which the marks are recovered.
        const CornerMarks marks = c.halfMixed ? readHalfMixedCornerMarks(shown, frame("[]")) : readCornerMarks(shown);
        EXPECT_EQ(marks, uprightMarks()) << c.name;
    }
    EXPECT_TRUE(h.gl().expectNoGlError());
}

} // namespace
} // namespace Halix
