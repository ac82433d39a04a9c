#include <Halix/Render/ShaderExpansion.h>

#include <gtest/gtest.h>

#include <string>

using namespace Halix;

namespace {

// `levels` macros, each expanding to two of the one before: 2^levels copies of "x".
std::string doublingDefines(int levels, bool functionLike)
{
    std::string text = "#version 330\n";
    if (functionLike) {
        text += "#define D(a) a a\n";
        std::string call = "x";
        for (int i = 0; i < levels; ++i) {
            call = "D(" + call + ")";
        }
        return text + "float f() { return " + call + "; }\n";
    }
    text += "#define M0 x\n";
    for (int i = 1; i <= levels; ++i) {
        text += "#define M" + std::to_string(i) + " M" + std::to_string(i - 1) + " M" + std::to_string(i - 1) + "\n";
    }
    return text + "float f() { return M" + std::to_string(levels) + "; }\n";
}

std::string repeated(const std::string& line, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += line;
    }
    return text;
}

} // namespace

// Ordinary shaders come out near their own size; macros that multiply are counted as the
// preprocessor would multiply them, and only where they are used.
TEST(ShaderExpansionTest, EstimatesWhatMacrosExpandTo)
{
    const std::string plain = "#version 330\nuniform float t;\nout vec4 colour;\nvoid main() { colour = vec4(t); }\n";
    const std::string constants = "#version 330\n#define PI 3.14159\n#define TWO_PI (2.0 * PI)\nfloat f() { return TWO_PI; }\n";
    const std::string longBody = "#define LONG " + std::string(1000, 'a') + "\n" + repeated("LONG\n", 100);
    const struct {
        const char* name;
        std::string text;
        int64_t least;
        int64_t most;
    } cases[] = {
        {"no macros", plain, int64_t(plain.size()) - 10, int64_t(plain.size())},
        {"constants", constants, 70, 120},
        {"a long body used 100 times", longBody, 100000, 110000},
        {"22 doublings defined, none used", doublingDefines(22, false).substr(0, doublingDefines(22, false).rfind("float")),
         100, 2000},
        {"12 doublings", doublingDefines(12, false), 8191, 9000},
        {"a line continued", "#define A \\\n  xyz xyz\nA A A\n", 20, 60},
        {"undefined again", "#define A " + std::string(1000, 'a') + "\n#undef A\n" + repeated("A\n", 1000), 2000, 3100},
        {"used before it is defined", repeated("A\n", 1000) + "#define A " + std::string(1000, 'a') + "\n", 2000, 3100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int64_t estimate = ShaderExpansion::estimateBytes(c.text);
        EXPECT_GE(estimate, c.least);
        EXPECT_LE(estimate, c.most);
    }
}

// The 620-byte shader of 23 nested doubling #defines that made the driver's compiler take 1.7 GB,
// and the same through one function-like macro called 23 deep: both past the bound.
TEST(ShaderExpansionTest, NestedDoublingPassesTheBound)
{
    for (const bool functionLike : {false, true}) {
        SCOPED_TRACE(functionLike ? "function-like" : "object-like");
        const std::string text = doublingDefines(23, functionLike);
        EXPECT_LT(text.size(), 700u);
        EXPECT_GT(ShaderExpansion::estimateBytes(text), ShaderExpansion::maxBytes);
    }
    // 20 doublings: a million copies, within it.
    EXPECT_LE(ShaderExpansion::estimateBytes(doublingDefines(20, false)), ShaderExpansion::maxBytes);
}
