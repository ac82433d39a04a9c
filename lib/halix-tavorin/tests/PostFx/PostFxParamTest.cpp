#include <Halix/Tavorin/PostFx/PostFxParam.h>

#include "support/SettingsFixture.h"

#include <Halix/Tavorin/Settings/DemoFileCheck.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Halix;
using HalixTest::JsonDocument;

namespace {

const JsonDocument& fixture()
{
    static const JsonDocument document = JsonDocument::fromFile("scenes.json");
    return document;
}

PostFxParam postfx(const char* section)
{
    PostFxParam param;
    param.importJson(fixture().path(section));
    return param;
}

std::vector<std::string> texts(const std::vector<UString>& list)
{
    std::vector<std::string> result;
    for (const UString& text : list) {
        result.push_back(text.c_str());
    }
    return result;
}

struct ExpectedNode {
    std::string name;
    std::string frag;
    std::vector<std::string> inputs;
    float start;
    float end;
    float alphaAt0;
    std::vector<std::pair<std::string, std::vector<float>>> uniforms;
};

void expectNode(const PostFxNodeParam& node, const ExpectedNode& e)
{
    EXPECT_STREQ(node.name.c_str(), e.name.c_str());
    EXPECT_STREQ(node.frag.c_str(), e.frag.c_str());
    EXPECT_EQ(texts(node.inputs), e.inputs);
    EXPECT_EQ(node.start, e.start);
    EXPECT_EQ(node.end, e.end);
    EXPECT_EQ(node.alpha.getValueInterpolated(0.0), e.alphaAt0);
    std::vector<std::pair<std::string, std::vector<float>>> uniforms;
    for (const PostFxUniform& uniform : node.uniforms) {
        uniforms.emplace_back(uniform.name.c_str(), uniform.values);
    }
    EXPECT_EQ(uniforms, e.uniforms);
}

} // namespace

TEST(PostFxParamTest, ReadsTheOutputAndTheNodesInNameOrder)
{
    const DemoFileCheck check;
    const PostFxParam param = postfx("postfx");
    ASSERT_EQ(check.getErrorLines().size(), 1u);
    EXPECT_NE(check.getErrorLines()[0].find("Cannot read field \"root.postfx.nodes.uniformsAsNumber.uniforms\": a "
                                            "number (3) where an object is needed!"),
              std::string::npos);
    EXPECT_STREQ(param.output.c_str(), "final");
    const std::vector<ExpectedNode> expected = {
        // Upper-case names sort before lower-case ones; null as "in" is one "demo" input.
        {"Upper", "", {"demo"}, 0, -1, 1, {}},
        // An element of "in" that is not a string becomes "demo".
        {"alpha", "a.frag", {"demo", "demo", "feedback"}, 0, -1, 1, {}},
        {"fading", "", {}, 0, -1, 0, {}},
        // An empty "in" array and a missing "in" give no inputs.
        {"mid", "", {}, 0, -1, 1, {}},
        {"noIn", "", {}, 0, -1, 1, {}},
        // "uniforms" that is not an object is refused: a check lists it and reads on without them.
        {"uniformsAsNumber", "", {}, 0, -1, 1, {}},
        // Uniforms in name order: a number gives one value, an array all of them (none for []),
        // anything else 0.
        {"zeta", "z.frag", {"scene"}, 2, 10, 0.5f,
         {{"gain", {2}}, {"none", {}}, {"weights", {1, 2, 3, 4, 5}}, {"word", {0}}}},
    };
    ASSERT_EQ(param.nodes.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        expectNode(param.nodes[i], expected[i]);
    }
    // A keyframed alpha is kept as a track.
    EXPECT_EQ(param.nodes[2].alpha.getValueInterpolated(2.0), 0.5f);
}

TEST(PostFxParamTest, SectionsOfAnotherKindAreSkipped)
{
    struct Case {
        const char* section;
        std::string output;
    };
    const std::vector<Case> cases = {
        {"postfxNodesArray", "shown"},
        {"postfxAsArray", ""},
        {"missing", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        const DemoFileCheck check;
        PostFxParam param = postfx("postfx");
        param.importJson(fixture().path(c.section));
        EXPECT_STREQ(param.output.c_str(), c.output.c_str());
        EXPECT_TRUE(param.nodes.empty());
    }
}

TEST(PostFxParamTest, UniformArrayWithTextThrows)
{
    const IllegalFormatException e =
        HalixTest::caughtException<IllegalFormatException>([] { postfx("postfxTextInUniform"); });
    EXPECT_EQ(e.getComponent(), "halix-base");
    EXPECT_EQ(e.getMessage().rfind("Invalid type of values in field \"root.postfxTextInUniform.nodes.n.uniforms.u\"",
                                   0),
              0u)
        << e.getMessage();
}
