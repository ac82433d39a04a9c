// The TrueType part's shader assembly: section injection over a table of marker layouts, and the
// error for a shader file that cannot be read.

#include "../src/Halix/Tavorin/DemoParts/TruetypeShaderSections.h"

#include <gtest/gtest.h>

#include <string>

namespace Halix {
namespace {

// The markers are "//BEGIN_" and "//END_" followed by the section name, matched case-sensitively
// and as prefixes, so FILL also finds FILLER. Each row expects the lines strictly between the
// first begin line and the next end line to become the replacement plus one newline.
TEST(TruetypeShaderSectionsTest, InjectSectionTable)
{
    struct Case
    {
        const char* name;
        std::string source;
        std::string section;
        std::string replacement;
        std::string expected;
    };
    // The source comes back untouched when either marker is missing, the end marker comes before
    // the begin marker, no newline follows the begin line, or no newline comes before the end
    // marker. Indentation in front of the end marker is replaced along with the lines.
    const Case cases[] = {
        {"lines between the markers replaced, marker lines kept", "a\n//BEGIN_FILL\nold1\nold2\n//END_FILL\nb\n",
         "FILL", "R", "a\n//BEGIN_FILL\nR\n//END_FILL\nb\n"},
        {"indentation before the end marker is replaced too", "//BEGIN_FILL\n  old\n    //END_FILL\n", "FILL", "R",
         "//BEGIN_FILL\nR\n//END_FILL\n"},
        {"empty replacement leaves an empty line", "//BEGIN_FILL\nold\n//END_FILL", "FILL", "",
         "//BEGIN_FILL\n\n//END_FILL"},
        {"a newline is added even after one", "//BEGIN_FILL\nold\n//END_FILL", "FILL", "R\n",
         "//BEGIN_FILL\nR\n\n//END_FILL"},
        {"text after the begin marker stays on its line", "//BEGIN_FILL keep\nold\n//END_FILL", "FILL", "R",
         "//BEGIN_FILL keep\nR\n//END_FILL"},
        {"end before begin: unchanged", "//END_FILL\n//BEGIN_FILL\nold\n", "FILL", "R",
         "//END_FILL\n//BEGIN_FILL\nold\n"},
        {"only the begin marker: unchanged", "//BEGIN_FILL\nold\n", "FILL", "R", "//BEGIN_FILL\nold\n"},
        {"only the end marker: unchanged", "old\n//END_FILL\n", "FILL", "R", "old\n//END_FILL\n"},
        {"begin marker on the last line without newline: unchanged", "x //END_FILL //BEGIN_FILL", "FILL", "R",
         "x //END_FILL //BEGIN_FILL"},
        {"no newline before the end marker: unchanged", "//BEGIN_FILL //END_FILL\n", "FILL", "R",
         "//BEGIN_FILL //END_FILL\n"},
        {"two sections: only the first markers used", "//BEGIN_FILL\na\n//END_FILL\n//BEGIN_FILL\nb\n//END_FILL\n",
         "FILL", "R", "//BEGIN_FILL\nR\n//END_FILL\n//BEGIN_FILL\nb\n//END_FILL\n"},
        {"case matters", "//begin_fill\nold\n//end_fill\n", "FILL", "R", "//begin_fill\nold\n//end_fill\n"},
        {"a longer marker with the same start matches", "//BEGIN_FILLER\nold\n//END_FILLER\n", "FILL", "R",
         "//BEGIN_FILLER\nR\n//END_FILLER\n"},
        {"other sections untouched", "//BEGIN_OUTLINE\no\n//END_OUTLINE\n", "FILL", "R",
         "//BEGIN_OUTLINE\no\n//END_OUTLINE\n"},
    };
    for (const Case& c : cases) {
        // The streamed name tells which row failed.
        EXPECT_EQ(truetypeShader::injectSection(c.source, c.section, c.replacement), c.expected) << c.name;
    }
}

TEST(TruetypeShaderSectionsTest, InjectedMarkersTakePartInLaterInjections)
{
    // The FILL replacement brings its own OUTLINE section, which comes first: the outline
    // injection replaces that one and leaves the base's OUTLINE section alone.
    const std::string base = "//BEGIN_FILL\nf\n//END_FILL\n//BEGIN_OUTLINE\no\n//END_OUTLINE\n";
    // The FILL replacement carries its own OUTLINE pair. It lands before the base's OUTLINE pair,
    // so the next injection finds it first.
    std::string shader = truetypeShader::injectSection(base, "FILL", "//BEGIN_OUTLINE\ninner\n//END_OUTLINE");
    // Only the injected "inner" body becomes X, and the base's "o" section is left as it was.
    shader = truetypeShader::injectSection(shader, "OUTLINE", "X");
    EXPECT_EQ(shader, "//BEGIN_FILL\n//BEGIN_OUTLINE\nX\n//END_OUTLINE\n//END_FILL\n//BEGIN_OUTLINE\no\n"
                      "//END_OUTLINE\n");
}

TEST(TruetypeShaderSectionsTest, UnreadableFileThrowsWithThePath)
{
    try {
        // A missing file must throw IoErrorException with component "halix-tavorin" and a fixed
        // message ending in "not found". getResources must return the path exactly as it was
        // passed.
        truetypeShader::readFileToString("/nonexistent/fill.glsl");
        FAIL() << "no exception";
    } catch (const IoErrorException& e) {
        EXPECT_EQ(e.getComponent(), "halix-tavorin");
        EXPECT_EQ(e.getMessage(), "halix.truetype: cannot read shader file: not found");
        EXPECT_EQ(e.getResources(), "/nonexistent/fill.glsl");
    }
}

} // namespace
} // namespace Halix
