// The effect reference of every type the program registers, and the committed docs/effects.md
// against the program's own output.

#include "support/RunProgram.h"
#include "support/TestAudio.h"

#include <Halix/Tavorin/Player/DemoPartFactory.h>
#include <Halix/Tavorin/Player/DemoPartReference.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace Halix {
namespace {

// Every test here goes through this one shared DemoPartReference instance, so all of them query
// the same meanings table and the same readParams.
const DemoPartReference& reference()
{
    return DemoPartReference::instance();
}

TEST(DemoPartReferenceTest, EveryTypeDescribesEveryParamItReads)
{
    // An empty creator table would let the loop below pass without checking anything, so at least
    // one registered type is required first.
    ASSERT_FALSE(DemoPartFactory::instance().creators.empty());
    for (const auto& creator : DemoPartFactory::instance().creators) {
        const std::string& type = creator.first;
        // meanings is keyed by type name; a registered type with no entry fails at once, because
        // the later checks would otherwise dereference end().
        const auto meanings = reference().meanings.find(type);
        ASSERT_NE(meanings, reference().meanings.end()) << type << " registers no meanings";
        EXPECT_FALSE(meanings->second.summary.empty()) << type;

        std::vector<DemoPartReference::Param> params;
        // readParams finds the members the part actually reads; if it throws, the failure names
        // the type and the ASSERT ends the whole test.
        ASSERT_NO_THROW(params = reference().readParams(type)) << type;
        // The paths that were read are gathered here so the next loop can find written meanings
        // that match no member.
        std::set<std::string> read;
        for (const DemoPartReference::Param& param : params) {
            read.insert(param.path);
            EXPECT_FALSE(param.kind.empty()) << type << " params." << param.path;
            // A member must be required or have a default text, so the reference always has
            // something to show for it.
            EXPECT_TRUE(param.required || !param.defaultText.empty()) << type << " params." << param.path;
            EXPECT_FALSE(param.meaning.empty()) << type << " params." << param.path << " has no meaning";
        }
        // A meaning for a member the part does not read is left over from an older part.
        for (const auto& meaning : meanings->second.params) {
            // A std::set holds each path at most once, so the count is 1 when the described member
            // is read and 0 when the meaning is stale.
            EXPECT_EQ(read.count(meaning.first), 1u)
                << type << " describes params." << meaning.first << ", which it does not read";
        }
    }
}

// Members of nested objects, of array items and behind required members are found by giving the
// constructor what it asked for, round after round.
TEST(DemoPartReferenceTest, NestedArrayAndRequiredMembersAreFoundWithTheirDefaults)
{
    // One expected member: the part type, the dotted path with [] for array items, the kind text,
    // the default as printed (strings keep their quotes), and the required flag.
    struct Case
    {
        const char* type;
        const char* path;
        const char* kind;
        const char* defaultText;
        bool required;
    };
    // Examples: sprites3d is itself required and shown with default [], while texture.source
    // inside each of its items is a required string shown as "".
    const std::vector<Case> cases = {
        {"halix.clearscreen", "clear.flag", "name: None | ColorDepth | Color | Depth | ColorDepthStencil",
         "\"ColorDepthStencil\"", false},
        {"halix.sprites3d", "sprites3d", "array", "[]", true},
        {"halix.sprites3d", "sprites3d[].texture.source", "string", "\"\"", true},
        {"halix.sprites3d", "sprites3d[].roll", "number track", "0", false},
        {"halix.shadertoy", "channel[]", "string", "\"\"", false},
        {"halix.truetype", "font.pixelHeight", "number", "64", false},
        {"halix.text", "fontFixedWidth.firstCodepoint", "integer 0..1114111", "0", false},
        {"tellvik.beatsync", "patternSchedule[].time", "number", "0", true},
        {"frostane311.egajs", "transparentColor", "integer", "256", false},
        {"halix.particles", "sequencer.burstCount", "number", "50", false},
    };
    // The loop does not stop at the first match, so if a path were listed twice, each listing
    // would be checked against the row.
    for (const Case& c : cases) {
        bool found = false;
        for (const DemoPartReference::Param& param : reference().readParams(c.type)) {
            if (param.path == c.path) {
                found = true;
                EXPECT_EQ(param.kind, c.kind) << c.type << " " << c.path;
                EXPECT_EQ(param.defaultText, c.defaultText) << c.type << " " << c.path;
                EXPECT_EQ(param.required, c.required) << c.type << " " << c.path;
            }
        }
        // A path the part never reports fails here, apart from the field mismatches above.
        EXPECT_TRUE(found) << c.type << " " << c.path;
    }
}

TEST(DemoPartReferenceTest, TheCommittedReferenceIsTheProgramsOutput)
{
    // Each run gets its own scratch folder for the program's files.
    TestAudio::ScratchFolder folder;
    // The markdown is compared with == inside EXPECT_TRUE, so a mismatch prints the regenerate
    // command instead of both whole texts.
    const TestAudio::RunResult result = TestAudio::runProgram({"--describe", "--markdown"}, folder);
    // A failed run stops the test and shows its error stream, because its output cannot be
    // compared.
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(result.out == TestAudio::readFile(std::string(HALIX_DOCS_DIR) + "/effects.md"))
        << "docs/effects.md differs from the program's output; regenerate it from the source folder with\n"
           "  build/bin/halixdemo --describe --markdown > docs/effects.md";
}

TEST(DemoPartReferenceTest, TheCommandLineListsTypesAndDescribesOne)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> args;
        int exitCode;
        // Matched with find, so the row passes when this text appears anywhere in standard output.
        const char* out; // a line the output holds
        // Empty means standard error must be exactly empty; otherwise it must contain this text.
        const char* err;
    };
    // An unknown type exits with 2. Its empty out text always matches, because find("") returns 0.
    const std::vector<Case> cases = {
        {"the list", {"--describe"}, 0, "halix.clearscreen: clears the frame with a keyframed colour.\n", ""},
        {"one type",
         {"--describe", "halix.clearscreen"},
         0,
         "\nparams.clear.color: colour track, default [0, 0, 0, 1]\n    The colour the frame is cleared to.\n",
         ""},
        {"a required member", {"--describe", "frostane311.egajs"}, 0, "\nparams.source: required string\n", ""},
        {"an unknown type", {"--describe", "halix.nosuch"}, 2, "", "Error: unknown effect type 'halix.nosuch'"},
    };
    for (const Case& c : cases) {
        TestAudio::ScratchFolder folder;
        const TestAudio::RunResult result = TestAudio::runProgram(c.args, folder);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.name << ": " << result.err;
        EXPECT_NE(result.out.find(c.out), std::string::npos) << c.name << ": " << result.out;
        // The first character decides which check applies: '\0' for an empty expected error.
        if (*c.err == '\0') {
            EXPECT_EQ(result.err, "") << c.name;
        } else {
            EXPECT_NE(result.err.find(c.err), std::string::npos) << c.name << ": " << result.err;
        }
    }
}

} // namespace
} // namespace Halix
