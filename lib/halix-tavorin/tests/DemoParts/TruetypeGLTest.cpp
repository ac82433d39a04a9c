// "halix.truetype" through the part harness with the copied TrueType font: the reveal, fill colour
// and style reach the pixels, a demo's section file replaces the fill, a section file that cannot
// be read fails create with the exact error and leaves the part not created, and a font that
// cannot be used leaves a part that draws nothing.

#include "CapturedLog.h"
#include "PartHarness.h"

#include <Halix/System/Exceptions.h>
#include <Halix/Tavorin/Player/DemoPart.h>

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace Halix {
namespace {

struct Frame
{
    int left = -1, right = -1; // lit columns, -1 when nothing is lit
    long red = 0, green = 0, blue = 0;
};

Frame measure(PartHarness& h)
{
    const Image image = h.gl().readImage();
    const Vector2i size = image.getResolutioni();
    Frame f;
    for (int y = 0; y < size.y; ++y) {
        for (int x = 0; x < size.x; ++x) {
            const RgbaColorf p = image.getPixel(x, y);
            f.red += long(p.r * 255);
            f.green += long(p.g * 255);
            f.blue += long(p.b * 255);
            if (p.r > 0.25f || p.g > 0.25f || p.b > 0.25f) {
                f.left = f.left < 0 ? x : std::min(f.left, x);
                f.right = std::max(f.right, x);
            }
        }
    }
    return f;
}

// A name that, appended to one of the demo's folders, reaches `absolute` (the parts join folder
// and name without a separator).
std::string fromDemoFolder(const std::string& absolute)
{
    std::string up;
    for (int i = 0; i < 32; ++i) {
        up += "../";
    }
    return up + absolute.substr(1);
}

// A font that cannot be used is the demo's mistake, as a picture that cannot be loaded: create
// fails naming the file and the member that names it, and nothing is left made.
TEST(TruetypeTest, FontsThatCannotBeUsedFailCreate)
{
    const std::string cut = ::testing::TempDir() + "truetype-cut-font.ttf";
    {
        std::ifstream in(HALIX_FONT_FILE, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream(cut, std::ios::binary) << bytes.substr(0, 600);
    }
    struct Case {
        const char* name;
        std::string font;
        const char* message;
    };
    const Case cases[] = {
        {"a font cut after 600 bytes", R"({"source": ")" + fromDemoFolder(cut) + R"("})", "Cannot use font file"},
        {"the fonts folder itself", R"({"source": "."})", "Cannot read font file"},
        {"an empty name", R"({"source": ""})", "Invalid file name in field"},
        {"every code point at 512 px with padding 64",
         R"({"pixelHeight": 512, "sdfPadding": 64, "firstCodepoint": 0, "codepointCount": 65536})",
         "Cannot use font file"},
    };
    PartHarness h;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DemoPart& part = h.load(R"({"type": "halix.truetype", "params": {"text": "Halix", "font": )" + c.font + "}}");
        try {
            h.create();
            ADD_FAILURE() << "no exception";
        } catch (const ExceptionInterface& e) {
            EXPECT_EQ(e.getMessage().rfind(c.message, 0), 0u) << e.getMessage();
            EXPECT_NE(e.getMessage().find("field \"demoparts[0].params.font.source\""), std::string::npos)
                << e.getMessage();
        }
        EXPECT_FALSE(part.isCreated());
    }
    std::remove(cut.c_str());
    h.destroy();
    EXPECT_TRUE(h.gl().expectNoGlError());
}

TEST(TruetypeTest, RevealRateFourShowsTheFirstGlyphAtAQuarterSecond)
{
    PartHarness h;
    h.load(R"({"type": "halix.truetype", "params": {"revealCharactersPerSecond": 4}})");
    h.create();
    h.render(0.2);
    EXPECT_EQ(measure(h).right, -1) << "nothing at 0.2 s";
    h.render(0.25);
    h.gl().savePng("TruetypeTest.quarter.png");
    const Frame first = measure(h);
    h.render(1.0);
    const Frame four = measure(h);
    h.render(2.0);
    h.gl().savePng("TruetypeTest.whole.png");
    const Frame whole = measure(h);
    h.render(60.0);
    const Frame later = measure(h);
    ASSERT_GE(first.right, 0);
    const int firstWidth = first.right - first.left + 1;
    const int fourWidth = four.right - four.left + 1;
    const int wholeWidth = whole.right - whole.left + 1;
    // "T" alone, "Trut", then "Truetype" (each block centred on the position).
    EXPECT_LT(firstWidth * 2, fourWidth);
    EXPECT_LT(fourWidth, wholeWidth);
    EXPECT_EQ(later.left, whole.left);
    EXPECT_EQ(later.right, whole.right);
    EXPECT_NEAR((first.left + first.right) / 2, 80, 3);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(h.gl().expectNoGlError());
}

TEST(TruetypeTest, FillColourAndOutlineStyleReachThePixels)
{
    PartHarness h;
    h.load(R"({"type": "halix.truetype", "params": {"fillColor": [1, 0, 0, 1]}})");
    h.create();
    h.render(0.0);
    const Frame red = measure(h);
    EXPECT_GT(red.red, 5000);
    EXPECT_EQ(red.green, 0);
    EXPECT_EQ(red.blue, 0);

    // "OUTLINE" in capitals selects the outline: the blue outline colour, no red fill.
    h.load(R"({"type": "halix.truetype", "params": {"style": "OUTLINE", "fillColor": [1, 0, 0, 1],
        "outlineColor": [0, 0, 1, 1], "outlineWidth": 0.2}})");
    h.create();
    h.render(0.0);
    h.gl().savePng("TruetypeTest.outline.png");
    const Frame outline = measure(h);
    EXPECT_GT(outline.blue, 2000);
    EXPECT_EQ(outline.red, 0);

    // "Fill+Outline" in mixed case draws both.
    h.load(R"({"type": "halix.truetype", "params": {"style": "Fill+Outline", "fillColor": [1, 0, 0, 1],
        "outlineColor": [0, 0, 1, 1], "outlineWidth": 0.2}})");
    h.create();
    h.render(0.0);
    const Frame both = measure(h);
    EXPECT_GT(both.blue, 1000);
    EXPECT_GT(both.red, 2000);
    EXPECT_TRUE(h.gl().expectNoGlError());
}

TEST(TruetypeTest, SectionFilesReplaceTheFillOrFailCreate)
{
    const std::string snippet = ::testing::TempDir() + "truetype-green-fill.glsl";
    {
        std::ofstream out(snippet);
        out << "    fillColor = vec4(0.0, 1.0, 0.0, d > 0.5 ? 1.0 : 0.0);";
    }
    PartHarness h;
    h.load(R"({"type": "halix.truetype", "params": {"fillColor": [1, 0, 0, 1], "fillShader": ")" +
           fromDemoFolder(snippet) + R"("}})");
    h.create();
    h.render(0.0);
    const Frame green = measure(h);
    EXPECT_GT(green.green, 5000);
    EXPECT_EQ(green.red, 0);

    DemoPart& part = h.load(R"({"type": "halix.truetype", "params": {"fillShader": "no-such-fill.glsl"}})");
    try {
        h.create();
        FAIL() << "no exception";
    } catch (const IoErrorException& e) {
        EXPECT_EQ(e.getComponent(), "halix-tavorin");
        EXPECT_EQ(e.getMessage(), "halix.truetype: cannot read shader file: not found");
        EXPECT_EQ(e.getResources(), std::string(h.paths().pathShaders().c_str()) + "no-such-fill.glsl");
    }
    EXPECT_FALSE(part.isCreated());
    h.destroy();
    std::remove(snippet.c_str());
    EXPECT_TRUE(h.gl().expectNoGlError());
}

// A folder where a file is expected: a font source of "." and a shader section that names a folder
// fail create with the usual error (an empty source is refused before, as above).
TEST(TruetypeTest, FoldersNamedAsFontOrShaderSectionFailCleanly)
{
    PartHarness h;
    h.load(R"({"type": "halix.truetype", "params": {"font": {"source": "."}}})");
    try {
        h.create();
        ADD_FAILURE() << "no exception";
    } catch (const IoErrorException& e) {
        EXPECT_NE(e.getMessage().find("it is a folder"), std::string::npos) << e.getMessage();
    }
    for (const char* key : {"fillShader", "outlineShader", "visibilityShader"}) {
        SCOPED_TRACE(key);
        DemoPart& part = h.load(std::string(R"({"type": "halix.truetype", "params": {")") + key + R"(": "."}})");
        try {
            h.create();
            ADD_FAILURE() << "no exception";
        } catch (const IoErrorException& e) {
            EXPECT_EQ(e.getMessage(), "halix.truetype: cannot read shader file: it is a folder");
            EXPECT_EQ(e.getResources(), std::string(h.paths().pathShaders().c_str()) + ".");
        }
        EXPECT_FALSE(part.isCreated());
    }
    h.destroy();
    EXPECT_TRUE(h.gl().expectNoGlError());
}

} // namespace
} // namespace Halix

namespace Halix {
namespace {

// The value of a uniform of the program the part drew with.
float uniformOf(const char* name)
{
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    const GLint location = glGetUniformLocation(GLuint(program), name);
    EXPECT_GE(location, 0) << name;
    GLfloat value = 0.0f;
    glGetUniformfv(GLuint(program), location, &value);
    return value;
}

GLint intUniformOf(const char* name)
{
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    GLint value = -1;
    glGetUniformiv(GLuint(program), glGetUniformLocation(GLuint(program), name), &value);
    return value;
}

TEST(TruetypeTest, StyleNamesAndSlantBecomeUniforms)
{
    PartHarness h;
    struct Case
    {
        const char* style;
        int expected;
    };
    for (const Case& c : {Case{"outline", 1}, Case{"OUTLINE", 1}, Case{"fillOutline", 2}, Case{"Fill+Outline", 2},
                          Case{"fill", 0}, Case{"outlined", 0}, Case{"", 0}}) {
        h.load(std::string(R"({"type": "halix.truetype", "params": {"style": ")") + c.style + R"("}})");
        h.create();
        h.render(0.0);
        EXPECT_EQ(intUniformOf("uStyle"), c.expected) << '"' << c.style << '"';
    }
    h.load(R"({"type": "halix.truetype", "params": {"italic": 10, "weight": 0.4}})");
    h.create();
    h.render(0.0);
    EXPECT_NEAR(uniformOf("uItalic"), -0.1763f, 1e-4f);
    EXPECT_NEAR(uniformOf("uWeight"), 0.4f, 1e-6f);
    EXPECT_TRUE(h.gl().expectNoGlError());
}

// A font given as a file name, a number or a list would leave the built-in font in silence.
TEST(TruetypeTest, AFontValueThatIsNoObjectIsRefused)
{
    const struct {
        const char* font;
        const char* found;
    } cases[] = {{R"("Other.ttf")", "a string"}, {"5", "a number"}, {R"(["a.ttf"])", "an array"}};
    PartHarness h;
    for (const auto& c : cases) {
        try {
            h.load(std::string(R"({"type": "halix.truetype", "params": {"font": )") + c.font + "}}");
            ADD_FAILURE() << c.font;
        } catch (const IllegalFormatException& e) {
            EXPECT_EQ(e.getMessage(), std::string("Cannot read field \"demoparts[0].params.font\": ") + c.found +
                                          " where an object is needed!")
                << c.font;
        }
    }
}

} // namespace
} // namespace Halix
