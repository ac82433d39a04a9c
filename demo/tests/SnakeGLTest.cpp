// The "lumbrix.snake" part: the uniforms its shaders receive, the outline pass and the GL state it
// leaves, and its production's demo.

#include "PartHarness.h"
#include "support/CurrentProgram.h"
#include "support/ProductionDemo.h"

#include <Halix/Render/RenderStats.h>
#include <Halix/System/Exceptions.h>
#include <Halix/Tavorin/Player/DemoPart.h>

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace Halix {
namespace {

// The part harness's demo folder, with the production's shaders in its shader folder.
std::string snakeFolder()
{
    // Built once, on the first call, and shared by every test in this file; the harness gets only
    // its path.
    static const ProductionFolder folder("lumbrix");
    return folder.path();
}

// Builds a ten-second entry named "snake" starting at 0. The params text is pasted between the
// braces unescaped, so it must be empty or a valid list of JSON members. For example, "" gives
// "params": {} and the part uses its defaults.
std::string snakeEntry(const std::string& params)
{
    return R"({"name": "snake", "type": "lumbrix.snake", "start": 0, "duration": 10, "params": {)" + params + "}}";
}

using CurrentProgram::uniform3f;
using CurrentProgram::uniformf;

TEST(SnakeTest, TheShadersReceiveTheParametersAsTheirUniforms)
{
    struct Case {
        const char* name;
        std::string params;
        double seconds;
        std::vector<std::pair<const char*, float>> uniforms;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // The expected values trace the head's motion. With defaults the head starts at -13 and moves
    // 1.65 per second, so at 2 s uHeadArc is 3.3 - 13 = -9.7. With startX 1 and speed 3, at 0.5 s
    // it is 1 + 3 × 0.5 = 2.5. uFreqY is 2π divided by the wave length: 5.5 by default, 2 when
    // given.
    const std::vector<Case> cases = {
        {"defaults at 0 s",
         "",
         0.0,
         {{"uFreqY", 6.2831855f / 5.5f}, {"uHeadArc", -13.0f}, {"uRadius", 0.42f}, {"uBodyLength", 10.0f},
          {"uAmpY", 1.7f}, {"uFreqX", 0.35f}, {"uDrift", 1.0f}, {"uEyes", 1.0f}, {"uPattern", 1.0f},
          {"uPatternRepeats", 26.0f}, {"uGlint", 1.0f}, {"uOutlineExpand", 0.0f}, {"uOutlinePass", 0.0f}}},
        {"the head travels by speed per second", "", 2.0, {{"uHeadArc", 2.0f * 1.65f - 13.0f}}},
        {"given values",
         R"("waveLength": 2, "speed": 3, "startX": 1, "pathFreqX": 0.5, "eyes": false, "pattern": false,
            "depthWobble": 0.25, "baseY": -1, "baseZ": 2, "pathPhaseX": 0.125, "pathPhaseY": 0.375)",
         0.5,
         {{"uFreqY", 6.2831855f / 2.0f}, {"uHeadArc", 2.5f}, {"uFreqX", 0.5f}, {"uEyes", 0.0f}, {"uPattern", 0.0f},
          {"uDepthWobble", 0.25f}, {"uBaseY", -1.0f}, {"uBaseZ", 2.0f}, {"uPhaseX", 0.125f}, {"uPhaseY", 0.375f}}},
        {"a wave length of 0 passes an infinite frequency", R"("waveLength": 0)", 0.0, {{"uFreqY", inf}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh harness per case, so no uniform or GL state carries over from the case before.
        PartHarness harness(Vector2i(160, 90), snakeFolder());
        harness.load(snakeEntry(c.params));
        harness.create();
        harness.render(c.seconds);
        // Only the uniforms a case lists are checked. The others may hold anything the part set.
        for (const auto& [name, value] : c.uniforms) {
            EXPECT_FLOAT_EQ(uniformf(name), value) << name;
        }
        EXPECT_TRUE(harness.gl().expectNoGlError());
    }

    // The vector uniforms are checked apart from the cases, whose table holds only scalars.
    // uniform3f reads three components, so bodyColor's fourth value 0.1 is not checked.
    PartHarness harness(Vector2i(160, 90), snakeFolder());
    harness.load(snakeEntry(R"("cameraPosition": [1, 2, 30], "bodyColor": [0.25, 0.5, 0.75, 0.1])"));
    harness.create();
    harness.render(0.0);
    const Vector3f camera = uniform3f("uCameraPos");
    EXPECT_FLOAT_EQ(camera.x, 1.0f);
    EXPECT_FLOAT_EQ(camera.y, 2.0f);
    EXPECT_FLOAT_EQ(camera.z, 30.0f);
    const Vector3f body = uniform3f("uBodyColor");
    EXPECT_FLOAT_EQ(body.x, 0.25f);
    EXPECT_FLOAT_EQ(body.y, 0.5f);
    EXPECT_FLOAT_EQ(body.z, 0.75f);
}

// The width is pasted raw as a JSON number. Zero and negative widths both skip the outline pass,
// leaving one draw instead of two.
TEST(SnakeTest, TheOutlinePassRunsOnlyForAPositiveWidth)
{
    // A red outline around a body without red: a rim of red pixels exists only with the outline.
    const std::string colours = R"("startX": 5, "glint": 0, "eyes": false, "outlineColor": [1, 0, 0],
        "bodyColor": [0, 0.6, 0.3], "patternColor": [0, 0.2, 0.5], "bellyColor": [0, 0.3, 0.9])";
    struct Case {
        const char* width;
        uint64_t draws;
        bool rim;
    };
    for (const Case& c : {Case{"0.2", 2, true}, Case{"0", 1, false}, Case{"-0.5", 1, false}}) {
        SCOPED_TRACE(c.width);
        PartHarness harness(Vector2i(160, 90), snakeFolder());
        harness.load(snakeEntry(colours + R"(, "outlineWidth": )" + c.width));
        harness.create();
        // A white clear is neither red nor body by the tests below, so only the part's pixels are
        // counted.
        glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Reset just before rendering, so getDraws counts this frame's draws alone.
        RenderStats::reset();
        harness.render(0.0);
        EXPECT_EQ(RenderStats::getDraws(), c.draws);

        const Image picture = harness.gl().readImage();
        int red = 0;
        int body = 0;
        Image copy(picture);
        const int w = copy.getResolutioni().x;
        const int h = copy.getResolutioni().y;
        // Four bytes per pixel, read as RGBA. A pixel counts as red only when it is strong red
        // with little green and blue, which none of the three body colours can give, since their
        // red is 0. A pixel counts as body when its red is under 30 and its green or blue is over
        // 60.
        for (int i = 0; i < w * h; ++i) {
            const uint8_t* p = copy.getPixelData() + 4 * i;
            red += p[0] > 150 && p[1] < 60 && p[2] < 60;
            body += p[0] < 30 && (p[1] > 60 || p[2] > 60);
        }
        // At least 100 body pixels show the snake is in the frame at all. Without that, a missing
        // rim would prove nothing.
        EXPECT_GT(body, 100);
        // More than 20 red pixels are needed for a rim, so a few stray edge pixels do not count as
        // an outline.
        EXPECT_EQ(red > 20, c.rim) << red << " red pixels";

        // What the part leaves: culling and the depth test off, blending off with the add equation.
        EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
        EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        // The modes are read even though their capabilities are off, so the next part finds
        // back-face culling, LEQUAL depth and the add equation when it enables them.
        GLint cullFace = 0;
        glGetIntegerv(GL_CULL_FACE_MODE, &cullFace);
        EXPECT_EQ(cullFace, GL_BACK);
        GLint depthFunc = 0;
        glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
        EXPECT_EQ(depthFunc, GL_LEQUAL);
        GLint equation = 0;
        glGetIntegerv(GL_BLEND_EQUATION_RGB, &equation);
        EXPECT_EQ(equation, GL_FUNC_ADD);
        EXPECT_TRUE(harness.gl().expectNoGlError());
    }
}

// Order rules: reset before create throws, a second create throws, and a second destroy is
// allowed. After a re-create the part draws the same two draws as with a positive outline width,
// with only startX given.
TEST(SnakeTest, CreateAfterDestroyDrawsAgainAndResetNeedsCreate)
{
    PartHarness harness(Vector2i(160, 90), snakeFolder());
    harness.load(snakeEntry(R"("startX": 5)"));
    EXPECT_THROW(harness.part().reset(harness.window()), AssertException);
    harness.create();
    EXPECT_THROW(harness.create(), AssertException);
    harness.destroy();
    harness.destroy();
    EXPECT_FALSE(harness.part().isCreated());
    harness.create();
    RenderStats::reset();
    harness.render(0.0);
    EXPECT_EQ(RenderStats::getDraws(), 2u);
    EXPECT_TRUE(harness.gl().expectNoGlError());
}

TEST(SnakeTest, TheProductionDemoRecordsThirtyFrames)
{
    // The whole check is in the shared helper, given the production's name.
    TestAudio::expectRecordsThirtyFrames("lumbrix");
}

} // namespace
} // namespace Halix
