/*
 * Checks how SceneParam and SceneLightParam read scenes from the scenes.json fixture. It covers a
 * light's defaults, the camera and six lights of the "main" scene in order, an empty scene when
 * fields are missing or mistyped, IllegalFormatException on malformed light values, and copies
 * that share nothing with their source. The fixture is read once and reused, and scene() imports
 * one entry under "scenes" into a fresh SceneParam. expectLight samples each keyframe track at 0 s
 * and flattens vectors and colours into float lists, comparing every field with exact float
 * equality.
 */
#include <Halix/Tavorin/Scene/SceneParam.h>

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
    // A function-local static, so the fixture file is read on the first call only and every test
    // here sees the same document.
    static const JsonDocument document = JsonDocument::fromFile("scenes.json");
    return document;
}

SceneParam scene(const char* name)
{
    // A fresh SceneParam on each call, so nothing of an earlier import can carry over into the
    // result.
    SceneParam param;
    param.importJson(fixture().path("scenes").getAttribute(name, false));
    return param;
}

// Flattening into float lists lets EXPECT_EQ compare all components at once and print them on
// failure; the match is exact, so expected values must be the very floats produced.
std::vector<float> values(const Vector3f& v) { return {v.x, v.y, v.z}; }
std::vector<float> values(const RgbaColorf& c) { return {c.r, c.g, c.b, c.a}; }

struct ExpectedLight {
    SceneLightType type;
    std::vector<float> positionOrDirection;
    std::vector<float> color;
    float ambient;
    float specular;
    bool hasAttenuation;
    std::vector<float> attenuation;
};

// What a SceneLightParam's attenuation holds when no file gave one, as LightDefaults checks; a
// light that gives these same values still reports hasAttenuation.
const std::vector<float> defaultAttenuation = {1, 0.09f, 0.032f};
const std::vector<float> white = {1, 1, 1, 1};

void expectLight(const SceneLightParam& light, const ExpectedLight& e)
{
    EXPECT_EQ(light.type, e.type);
    // Tracks are sampled at 0 s only, so a keyframed track is judged here by its value at the
    // start.
    EXPECT_EQ(values(light.positionOrDirection.getValueInterpolated(0.0)), e.positionOrDirection);
    EXPECT_EQ(values(light.color.getValueInterpolated(0.0)), e.color);
    EXPECT_EQ(light.ambient, e.ambient);
    EXPECT_EQ(light.specular, e.specular);
    EXPECT_EQ(light.hasAttenuation, e.hasAttenuation);
    EXPECT_EQ(values(light.attenuation), e.attenuation);
}

} // namespace

TEST(SceneParamTest, LightDefaults)
{
    const SceneLightParam light;
    expectLight(light, {SceneLightType::Directional, {-0.4f, -0.9f, -0.5f}, white, 0.35f, 0.4f, false,
                        defaultAttenuation});
    // The default tracks are one-key tracks at 0 s.
    ASSERT_EQ(light.positionOrDirection.data.size(), 1u);
    EXPECT_EQ(light.positionOrDirection.data[0].seconds, 0.0f);
    EXPECT_EQ(light.positionOrDirection.interpolationType, InterpolationType::Constant);
    EXPECT_EQ(light.positionOrDirection.easingType, EasingType::Linear);
    EXPECT_FALSE(light.positionOrDirection.looping);
    ASSERT_EQ(light.color.data.size(), 1u);
}

TEST(SceneParamTest, ReadsTheCameraAndEveryLightInOrder)
{
    const SceneParam main = scene("main");
    EXPECT_STREQ(main.camera.c_str(), "orbit");
    const std::vector<ExpectedLight> expected = {
        // "point" in any letter case is a point light; attenuation given equal to the default
        // still counts as given.
        {SceneLightType::Point, {1, 2, 3}, {1, 0, 0, 1}, 0.1f, 0.9f, true, defaultAttenuation},
        // Any other type is directional.
        {SceneLightType::Directional, {0, -1, 0}, white, 0.35f, 0.4f, true, {1, 0.5f, 0.25f}},
        // No type: directional, and "position" is not its key.
        {SceneLightType::Directional, {-0.4f, -0.9f, -0.5f}, white, 0.35f, 0.4f, false, defaultAttenuation},
        // A point light ignores "direction".
        {SceneLightType::Point, {0, 5, 5}, white, 0.35f, 0.4f, false, defaultAttenuation},
        {SceneLightType::Point, {0, 0, 0}, {0.5f, 0.5f, 0.5f, 0.25f}, 0.35f, 0.4f, false, defaultAttenuation},
        // Values of other JSON types give the defaults.
        {SceneLightType::Directional, {-0.4f, -0.9f, -0.5f}, white, 0.35f, 0.4f, false, defaultAttenuation},
    };
    // ASSERT rather than EXPECT: with a different count the loop below would index past the
    // shorter list.
    ASSERT_EQ(main.lights.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("light " + std::to_string(i));
        expectLight(main.lights[i], expected[i]);
    }
    // A keyframed position is kept as a track.
    EXPECT_EQ(values(main.lights[4].positionOrDirection.getValueInterpolated(1.0)), (std::vector<float>{1, 2, 3}));
}

TEST(SceneParamTest, MissingOrMistypedFieldsGiveAnEmptyScene)
{
    // Lights given as one light are refused: listed by a check, which reads on without them.
    for (const char* name : {"lightsAsObject", "empty", "missing"}) {
        SCOPED_TRACE(name);
        const DemoFileCheck check;
        // Each name is imported into a scene already holding "main" (camera "orbit", six lights),
        // so the empty camera and light list show that importJson replaces both instead of keeping
        // earlier values; each name gets its own check, and only "lightsAsObject" adds an error
        // line.
        SceneParam param = scene("main");
        param.importJson(fixture().path("scenes").getAttribute(name, false));
        EXPECT_STREQ(param.camera.c_str(), "");
        EXPECT_TRUE(param.lights.empty());
        EXPECT_EQ(check.getErrorLines().size(), std::string(name) == "lightsAsObject" ? 1u : 0u);
    }
}

TEST(SceneParamTest, MalformedLightValuesThrow)
{
    struct Case {
        const char* scene;
        std::string messageStart;
    };
    const std::vector<Case> cases = {
        {"badAttenuation", "Invalid type of values in field \"root.badAttenuation.lights[0].attenuation\""},
        {"textInAttenuation", "Invalid type of values in field \"root.textInAttenuation.lights[0].attenuation\""},
        {"badColorTrack", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        SceneParam param;
        const IllegalFormatException e = HalixTest::caughtException<IllegalFormatException>(
            [&] { param.importJson(fixture().path(c.scene)); });
        EXPECT_EQ(e.getComponent(), "halix-base");
        // rfind from position 0 is 0 only when the message starts with messageStart; an empty
        // start, as for badColorTrack, matches any message, so that case checks just the
        // component.
        EXPECT_EQ(e.getMessage().rfind(c.messageStart, 0), 0u) << e.getMessage();
    }
}

TEST(SceneParamTest, CopiesAreIndependent)
{
    SceneParam original = scene("main");
    const SceneParam copy(original);
    SceneParam assigned;
    assigned = original;
    original.lights[0].positionOrDirection.data[0].value.x = 42;
    original.camera = "other";
    // The cast gives both pointers the one type const SceneParam*, which the braced list needs to
    // deduce its element type; &assigned alone is SceneParam*.
    for (const SceneParam* param : {&copy, static_cast<const SceneParam*>(&assigned)}) {
        EXPECT_STREQ(param->camera.c_str(), "orbit");
        ASSERT_EQ(param->lights.size(), 6u);
        EXPECT_EQ(values(param->lights[0].positionOrDirection.getValueInterpolated(0.0)),
                  (std::vector<float>{1, 2, 3}));
    }
}
