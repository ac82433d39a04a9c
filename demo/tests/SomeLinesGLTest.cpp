// "experiments.somelines" through the part harness, with the production's shader folder: the
// diamonds' vertex counts over time, the shapes, the outline picture and the state left behind.

#include "PartHarness.h"
#include "support/TestAudio.h"

#include "experiments/SomeLines.h"

#include <Halix/Render/RenderStats.h>
#include <Halix/System/Exceptions.h>
#include <Halix/System/File.h>
#include <Halix/System/JSON.h>
#include <Halix/System/JSONValue.h>
#include <Halix/System/JsonPath.h>
#include <Halix/Tavorin/Settings/DemoPaths.h>

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace Halix {
namespace {

// The bare entry, with no params, for tests that only need the part's lifecycle.
const char* const someLinesEntry = R"({"type": "experiments.somelines"})";

// The experiments demo file names its own shader folder.
void useShaderFolder(PartHarness& h, const char* folder)
{
    // The folder is pasted into the JSON unescaped, so a quote or backslash in it would break the
    // parse.
    const std::string paths = std::string(R"({"shaders": ")") + folder + "\"}";
    std::unique_ptr<JSONValue> json(JSON::Parse(paths.c_str()));
    // paths() hands out a const reference, hence the cast. The new shader folder applies to parts
    // created afterwards, as the broken-folder test relies on.
    const_cast<DemoPaths&>(h.paths())
        .importJson(JsonPath(json.get(), "paths", "experiments.json"), File::getBasePath() + "data/experiments.json");
}

TEST(SomeLinesTest, DiamondVertexCountCyclesEveryHalfSecond)
{
    struct Case {
        double seconds;
        int vertices;
    };
    // Two, three and four vertices each hold for half a second, repeating every 1.5 s. A boundary
    // such as 0.5 already takes the next count, and -0.25 falls back to 2.
    for (const Case& c : {Case{0.0, 2}, Case{0.49, 2}, Case{0.5, 3}, Case{0.99, 3}, Case{1.0, 4}, Case{1.49, 4},
                          Case{1.5, 2}, Case{-0.25, 2}}) {
        EXPECT_EQ(SomeLines::diamondVertexCount(c.seconds), c.vertices) << c.seconds;
    }
}

TEST(SomeLinesTest, DrawsEveryShapeAsOutlinesAndLeavesFillAndNoDepthTest)
{
    PartHarness h(Vector2i(160, 90));
    useShaderFolder(h, "shaders/experiments");
    // The cast throws std::bad_cast if the factory made anything other than SomeLines.
    SomeLines& part = dynamic_cast<SomeLines&>(h.load(R"({"type": "experiments.somelines", "params": {"x": 1}})"));
    h.create();
    ASSERT_EQ(part.getDiamonds().size(), 15u);
    ASSERT_EQ(part.getCubes().size(), 25u);
    EXPECT_EQ(part.getDiamonds().front().getId(), "SomeLines vaoDiamonds 0");
    EXPECT_EQ(part.getDiamonds().back().getId(), "SomeLines vaoDiamonds 14");
    EXPECT_EQ(part.getCubes().back().getId(), "SomeLines vaoCubes 24");
    // Diamond 14 spans 1.7 and cube 0 has the edge 0.03.
    float right = 0.0f;
    // Starting at 0 and taking the largest x gives the half-width, provided the shape reaches
    // positive x.
    for (const Vector3f& p : part.getDiamonds().back().getPositions()) {
        right = std::max(right, p.x);
    }
    EXPECT_FLOAT_EQ(right, 0.85f);
    float edge = 0.0f;
    for (const Vector3f& p : part.getCubes().front().getPositions()) {
        edge = std::max(edge, p.x);
    }
    EXPECT_FLOAT_EQ(edge, 0.015f);

    struct Case {
        double seconds;
        uint64_t diamondVertices;
    };
    // Each time lies in the middle of a half-second step, giving 2, 3 and 4 diamond vertices.
    for (const Case& c : {Case{0.25, 2}, Case{0.75, 3}, Case{1.25, 4}}) {
        // Turned on before each render so the later check proves the part switches the depth test
        // off rather than inheriting it off.
        glEnable(GL_DEPTH_TEST);
        RenderStats::reset();
        h.render(c.seconds);
        EXPECT_EQ(RenderStats::getDraws(), 15u + 25u) << c.seconds;
        // One draw per shape, 36 vertices per cube. At 0.75 s that is 15 × 3 + 25 × 36 = 945
        // vertices.
        EXPECT_EQ(RenderStats::getVertices(), 15u * c.diamondVertices + 25u * 36u) << c.seconds;
        // GL_POLYGON_MODE returns two values, hence the array of two.
        GLint polygonMode[2] = {};
        glGetIntegerv(GL_POLYGON_MODE, polygonMode);
        EXPECT_EQ(polygonMode[0], GL_FILL);
        GLboolean depthTest = GL_TRUE;
        glGetBooleanv(GL_DEPTH_TEST, &depthTest);
        EXPECT_EQ(depthTest, GL_FALSE);
    }

    // Outlines: the largest diamond's corner at the right edge's middle is orange, the space
    // between the largest diamond and the largest cube is not filled.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    h.render(1.25);
    h.gl().savePng("SomeLinesTest.frame.png");
    int orange = 0;
    // Row 45 is the middle of the 90-pixel frame. Only the last 20 columns are scanned, and one
    // orange pixel is enough.
    for (int x = 140; x < 160; ++x) {
        const Pixel p = h.gl().readPixel(x, 45);
        orange += (p.r > 200 && p.g > 100 && p.g < 160 && p.b < 90) ? 1 : 0;
    }
    EXPECT_GT(orange, 0);
    // Zero tolerance: any fill between the two largest shapes would tint this pixel away from the
    // black clear.
    EXPECT_TRUE(h.gl().expectPixel(125, 45 - 5, Pixel{0, 0, 0}, 0));
    EXPECT_TRUE(h.gl().expectNoGlError());
}

TEST(SomeLinesTest, DestroyEmptiesTheListsAndAShaderThatFailsLeavesNothing)
{
    PartHarness h;
    useShaderFolder(h, "shaders/experiments");
    SomeLines& part = dynamic_cast<SomeLines&>(h.load(someLinesEntry));
    // Destroy before any create is allowed and does not stop the create after it.
    h.destroy();
    h.create();
    EXPECT_THROW(h.create(), AssertException);
    h.destroy();
    h.destroy();
    EXPECT_TRUE(part.getDiamonds().empty());
    EXPECT_TRUE(part.getCubes().empty());
    EXPECT_THROW(part.reset(h.window()), AssertException);

    // A shader folder whose own pair does not compile: the pair of that name is the folder's, not
    // the program's.
    TestAudio::ScratchFolder scratch;
    // A trailing slash, because the file names are appended with no separator.
    const std::string broken = scratch.file("shaders") + "/";
    std::filesystem::create_directories(broken);
    for (const char* name : {"simple-color2d.330.vert", "simple-color2d.330.frag"}) {
        // The shader body has a syntax error, so compiling either stage fails.
        std::ofstream(broken + name) << "#version 330 core\nvoid main() { nope }\n";
    }
    useShaderFolder(h, broken.c_str());
    // Two attempts: a failed create must leave the part able to try again. The second attempt
    // throws the same format error, not an already-created assertion.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_THROW(h.create(), IllegalFormatException);
        EXPECT_FALSE(part.isCreated());
        EXPECT_TRUE(part.getDiamonds().empty());
        EXPECT_TRUE(part.getCubes().empty());
    }
}

} // namespace
} // namespace Halix
