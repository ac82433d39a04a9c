// The light-array upload on the engine's model shader, read back from the program: every field of
// the last light each array holds, the counts clamped to the arrays, and a shorter list lowering
// the counts again.

#include <Halix/Material/LightUniforms.h>
#include <Halix/Render/Render.h>
#include <Halix/Render/ShaderProgram.h>

#include "support/RenderFixture.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

using namespace Halix;

namespace {

// Checks that LightUniforms::upload writes into the engine's model shader by reading each uniform
// back from the linked program with glGetUniform*. SetUp builds, links and binds the program
// before every test, so upload and the read helpers all work on the current program; TearDown
// destroys it. The three builders make light lists whose fields all differ. The first test fills
// every array and compares the last light field by field. The second uploads several lists in a
// row on the same program and checks the counts each time.
class LightUniformsTest : public RenderFixture {
protected:
    // The tests only read uniforms back and never look at pixels, so a 16 by 16 resolution is
    // enough.
    static void SetUpTestSuite() { suiteResolution = Vector2i(16, 16); }

    void SetUp() override
    {
        RenderFixture::SetUp();
        const UString folder = Render::getEngineShaderFolder();
        program.createFromFiles(folder + "render/model/modelpbr3d.330.vert",
                                folder + "render/model/modelpbr3d.330.frag", true);
        program.linkProgram();
        // The program stays current for the whole test, both for upload and for the reads that
        // follow.
        program.useProgram();
    }
    void TearDown() override
    {
        program.destroy();
        RenderFixture::TearDown();
    }

    GLint location(const std::string& name) const
    {
        // A name the program lacks gives -1. The EXPECT reports that name but -1 is still
        // returned, so the following glGetUniform call raises a GL error that expectNoGlError also
        // catches.
        const GLint at = glGetUniformLocation(program.getHandle(), name.c_str());
        EXPECT_GE(at, 0) << name;
        return at;
    }
    int intValue(const std::string& name) const
    {
        // -1 is what a failed read leaves. No expected count is -1: the arrays hold 2, 10 and 10
        // lights, and the counts range from 0 up to those sizes.
        GLint value = -1;
        glGetUniformiv(program.getHandle(), location(name), &value);
        return value;
    }
    float floatValue(const std::string& name) const
    {
        // -1.0f is what a failed read leaves. None of the expected floats is negative.
        float value = -1.0f;
        glGetUniformfv(program.getHandle(), location(name), &value);
        return value;
    }
    std::array<float, 3> vec3(const std::string& name) const
    {
        // Zero-initialised, so a failed read gives zeros rather than whatever was in memory.
        std::array<float, 3> value{};
        glGetUniformfv(program.getHandle(), location(name), value.data());
        return value;
    }

    ShaderProgram program;
};

// Lights whose fields all differ, so a field sent to the wrong name shows.
RgbaColorf colour(float v)
{
    // Only r, g and b are compared, so alpha is fixed and the three channels are offset by 0.01 to
    // tell them apart, e.g. colour(0.4f) is (0.4, 0.41, 0.42).
    return RgbaColorf(v, v + 0.01f, v + 0.02f, 0.5f);
}

std::vector<DirectionalLight> directionalLights(int count)
{
    std::vector<DirectionalLight> lights;
    for (int i = 0; i < count; ++i) {
        const float v = static_cast<float>(i);
        // Light i has direction (i, i+0.1, i+0.2), so the last of two lights (i = 1) is (1, 1.1,
        // 1.2). The ambient, diffuse and specular colours start at 0.1, 0.2 and 0.3, so a colour
        // sent to the wrong field shows.
        lights.push_back({Vector3f(v, v + 0.1f, v + 0.2f), colour(0.1f), colour(0.2f), colour(0.3f)});
    }
    return lights;
}

std::vector<PointLight> pointLights(int count)
{
    std::vector<PointLight> lights;
    for (int i = 0; i < count; ++i) {
        const float v = static_cast<float>(i);
        // For the last of ten point lights (i = 9) this gives constant 10, linear 0.9 and
        // quadratic 0.09. The three colours start at 0.4, 0.5 and 0.6.
        lights.push_back(
            {Vector3f(v, v + 0.1f, v + 0.2f), 1.0f + v, 0.1f * v, 0.01f * v, colour(0.4f), colour(0.5f), colour(0.6f)});
    }
    return lights;
}

std::vector<SpotLight> spotLights(int count)
{
    std::vector<SpotLight> lights;
    for (int i = 0; i < count; ++i) {
        const float v = static_cast<float>(i);
        // The direction is the position negated. For i = 9: cutOff 0.81, outerCutOff 0.71,
        // constant 11, linear 1.8, quadratic 0.18.
        lights.push_back({Vector3f(v, v + 0.1f, v + 0.2f), Vector3f(-v, -v - 0.1f, -v - 0.2f), 0.9f - 0.01f * v,
                          0.8f - 0.01f * v, 2.0f + v, 0.2f * v, 0.02f * v, colour(0.7f), colour(0.8f), colour(0.9f)});
    }
    return lights;
}

Vector3f rgb(const RgbaColorf& colour)
{
    // The shader's colour fields are read back as three floats, so alpha is dropped before
    // comparing.
    return Vector3f(colour.r, colour.g, colour.b);
}

} // namespace

TEST_F(LightUniformsTest, EveryFieldOfTheLastLightOfEachArrayArrives)
{
    // Full lists put the last light at index 1 of directionalLights and index 9 of the point and
    // spot arrays, so the reads check that the upload reaches the end of each array.
    const auto directional = directionalLights(LightUniforms::maxDirectionalLights);
    const auto points = pointLights(LightUniforms::maxPointLights);
    const auto spots = spotLights(LightUniforms::maxSpotLights);
    LightUniforms::upload(program, directional, points, spots);

    const DirectionalLight& d = directional.back();
    const PointLight& p = points.back();
    const SpotLight& s = spots.back();
    const struct
    {
        const char* name;
        Vector3f value;
    } vectors[] = {
        {"directionalLights[1].direction", d.direction},  {"directionalLights[1].ambient", rgb(d.ambient)},
        {"directionalLights[1].diffuse", rgb(d.diffuse)}, {"directionalLights[1].specular", rgb(d.specular)},
        {"pointLights[9].position", p.position},          {"pointLights[9].ambient", rgb(p.ambient)},
        {"pointLights[9].diffuse", rgb(p.diffuse)},       {"pointLights[9].specular", rgb(p.specular)},
        {"spotLights[9].position", s.position},           {"spotLights[9].direction", s.direction},
        {"spotLights[9].ambient", rgb(s.ambient)},        {"spotLights[9].diffuse", rgb(s.diffuse)},
        {"spotLights[9].specular", rgb(s.specular)},
    };
    for (const auto& v : vectors) {
        const std::array<float, 3> actual = vec3(v.name);
        // EXPECT_FLOAT_EQ allows a few ULPs of difference, so the floats must arrive essentially
        // as they were built.
        EXPECT_FLOAT_EQ(actual[0], v.value.x) << v.name;
        EXPECT_FLOAT_EQ(actual[1], v.value.y) << v.name;
        EXPECT_FLOAT_EQ(actual[2], v.value.z) << v.name;
    }
    const struct
    {
        const char* name;
        float value;
    } floats[] = {
        {"pointLights[9].constant", p.constant},      {"pointLights[9].linear", p.linear},
        {"pointLights[9].quadratic", p.quadratic},    {"spotLights[9].cutOff", s.cutOff},
        {"spotLights[9].outerCutOff", s.outerCutOff}, {"spotLights[9].constant", s.constant},
        {"spotLights[9].linear", s.linear},           {"spotLights[9].quadratic", s.quadratic},
    };
    for (const auto& f : floats) {
        EXPECT_FLOAT_EQ(floatValue(f.name), f.value) << f.name;
    }
    // This also catches errors from any name the program did not have.
    EXPECT_TRUE(harness().expectNoGlError());
}

TEST_F(LightUniformsTest, CountsAreClampedToTheArraysAndFollowEachUpload)
{
    struct Case {
        const char* name;
        int directional, point, spot;
        int expectedDirectional, expectedPoint, expectedSpot;
    };
    // The cases run in order on one program with no reset between them. "fewer after more"
    // therefore checks that the counts drop from 2, 10, 10 to 1, 0, 3 rather than keeping the
    // earlier values. Requests of 3, 12 and 11 are clamped to the array sizes 2, 10 and 10.
    const Case cases[] = {
        {"more than the arrays hold", 3, 12, 11, 2, 10, 10},
        {"fewer after more", 1, 0, 3, 1, 0, 3},
        {"none", 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Each call passes all three lists, so all three counts are rewritten on every upload.
        LightUniforms::upload(program, directionalLights(c.directional), pointLights(c.point), spotLights(c.spot));
        EXPECT_EQ(intValue("directionalLightsCount"), c.expectedDirectional) << c.name;
        EXPECT_EQ(intValue("pointLightsCount"), c.expectedPoint) << c.name;
        EXPECT_EQ(intValue("spotLightsCount"), c.expectedSpot) << c.name;
    }
    EXPECT_TRUE(harness().expectNoGlError());
}
