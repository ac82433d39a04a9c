/*
 * Checks that Opengl::blend sets the GL blend flag, equations and factors expected for each
 * BlendMode, and that invalid modes throw an AssertException naming blend, reading state back
 * right after each call.
 */
#include <Halix/Render/Opengl.h>

#include "GlHarness.h"

#include <gtest/gtest.h>

using namespace Halix;

namespace {

class OpenglTest : public GlTest {};

} // namespace

TEST_F(OpenglTest, BlendModesSetTheirState)
{
    // One row of expected state per mode; for None the source and destination fields are never
    // read, only the disabled flag and the add equation.
    const struct {
        BlendMode mode;
        bool enabled;
        GLint source;
        GLint destination;
        GLint equation;
    } cases[] = {
        {BlendMode::Transcluent, true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_FUNC_ADD},
        {BlendMode::Additive, true, GL_SRC_ALPHA, GL_ONE, GL_FUNC_ADD},
        {BlendMode::Subtractive, true, GL_SRC_ALPHA, GL_ONE, GL_FUNC_SUBTRACT},
        {BlendMode::ReverseSubtractive, true, GL_SRC_ALPHA, GL_ONE, GL_FUNC_REVERSE_SUBTRACT},
        {BlendMode::None, false, GL_SRC_ALPHA, GL_ONE, GL_FUNC_ADD},
    };
    for (const auto& c : cases) {
        Opengl::blend(c.mode);
        GLint value = 0;
        EXPECT_EQ(glIsEnabled(GL_BLEND) == GL_TRUE, c.enabled) << toString(c.mode).c_str();
        glGetIntegerv(GL_BLEND_EQUATION_RGB, &value);
        EXPECT_EQ(value, c.equation) << toString(c.mode).c_str();
        glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &value);
        EXPECT_EQ(value, c.equation) << toString(c.mode).c_str();
        if (c.enabled) {
            // The first two names are source factors and the last two destination factors, which
            // the i < 2 test relies on.
            const GLenum names[4] = {GL_BLEND_SRC_RGB, GL_BLEND_SRC_ALPHA, GL_BLEND_DST_RGB, GL_BLEND_DST_ALPHA};
            for (int i = 0; i < 4; ++i) {
                glGetIntegerv(names[i], &value);
                EXPECT_EQ(value, i < 2 ? c.source : c.destination) << toString(c.mode).c_str() << " " << i;
            }
        }
    }
    // Throwing AssertException is the only way to pass; a normal return records a failure.
    for (BlendMode bad : {BlendMode::Undefined, static_cast<BlendMode>(6)}) {
        try {
            Opengl::blend(bad);
            ADD_FAILURE() << "no assertion";
        } catch (const AssertException& e) {
            EXPECT_EQ(e.getFunction(), "static void Halix::Opengl::blend(Halix::BlendMode)");
        }
    }
    // Runs after every case, including the rejected ones.
    EXPECT_TRUE(Opengl::checkError("blend table"));
}
