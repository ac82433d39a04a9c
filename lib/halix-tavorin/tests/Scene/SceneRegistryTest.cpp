/*
 * Checks SceneRegistry on a NullWindow. populate builds cameras and scenes from name-keyed
 * parameter maps and replaces whatever the registry held. update(seconds) samples the light and
 * camera tracks and fills each lit scene's directional and point light lists. Lookups of unknown
 * names, or made before populate or after clear, give null. Helpers build a light from one vector,
 * a scene from lights and a camera name, and a camera parameter of one type; each test gets its
 * own registry, and light lists exist only once update has followed populate.
 */
#include <Halix/Tavorin/Scene/SceneRegistry.h>

#include <Halix/Camera/CameraArcball.h>
#include <Halix/Camera/CameraChase.h>
#include <Halix/Camera/CameraFps.h>
#include <Halix/Camera/CameraTarget.h>
#include <Halix/Camera/ICamera.h>

#include "support/AllocationCounter.h"
#include "support/NullWindow.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

using namespace Halix;

namespace {

std::vector<float> values(const Vector3f& v) { return {v.x, v.y, v.z}; }
std::vector<float> values(const RgbaColorf& c) { return {c.r, c.g, c.b, c.a}; }

// The type and a track built from the one vector are set; colour, ambient, specular and
// attenuation keep their SceneLightParam defaults.
SceneLightParam light(SceneLightType type, const Vector3f& positionOrDirection)
{
    SceneLightParam result;
    result.type = type;
    result.positionOrDirection = Vector3fKeyframes(positionOrDirection);
    return result;
}

// The camera name defaults to empty, which resolveCamera treats as a scene with no camera of its
// own.
SceneParam sceneWith(std::vector<SceneLightParam> lights, const char* camera = "")
{
    SceneParam scene;
    scene.camera = camera;
    scene.lights = std::move(lights);
    return scene;
}

CameraParam cameraOfType(CameraType type)
{
    CameraParam param;
    param.type = type;
    return param;
}

// A fresh registry per test: the singleton is left alone.
class SceneRegistryTest : public ::testing::Test {
protected:
    HalixTest::NullWindow window;
    SceneRegistry registry;
};

} // namespace

TEST_F(SceneRegistryTest, LookupsAreNullWhenEmptyAndAfterClear)
{
    const auto expectEmpty = [this](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(registry.getCamera("main"), nullptr);
        EXPECT_EQ(registry.getScene("room"), nullptr);
        // With a camera name, that camera alone decides; with an empty one, the scene's camera is
        // used, and both must be null here.
        EXPECT_EQ(registry.resolveCamera("main", "room"), nullptr);
        EXPECT_EQ(registry.resolveCamera("", "room"), nullptr);
        EXPECT_EQ(registry.getSceneDirectionalLights("room"), nullptr);
        EXPECT_EQ(registry.getScenePointLights("room"), nullptr);
    };
    expectEmpty("before populate");
    registry.populate(window, {{"main", cameraOfType(CameraType::Target)}},
                      {{"room", sceneWith({light(SceneLightType::Point, {1, 2, 3})}, "main")}});
    // Light lists exist only after an update, so the ASSERT below needs this call before clear can
    // be shown to drop them.
    registry.update(0.0);
    ASSERT_NE(registry.getScenePointLights("room"), nullptr);
    registry.clear();
    expectEmpty("after clear");
}

TEST_F(SceneRegistryTest, LightListsAppearWithTheFirstUpdateOnlyForScenesWithLights)
{
    registry.populate(window, {{"main", cameraOfType(CameraType::Target)}},
                      {{"lit", sceneWith({light(SceneLightType::Directional, {0, -1, 0})})}, {"dark", sceneWith({})}});
    EXPECT_NE(registry.getCamera("main"), nullptr);
    EXPECT_NE(registry.getScene("lit"), nullptr);
    EXPECT_NE(registry.getScene("dark"), nullptr);
    // Before the first update even a lit scene has no light lists: populate alone fills none.
    EXPECT_EQ(registry.getSceneDirectionalLights("lit"), nullptr);
    EXPECT_EQ(registry.getScenePointLights("lit"), nullptr);

    registry.update(1.0);
    ASSERT_NE(registry.getSceneDirectionalLights("lit"), nullptr);
    EXPECT_EQ(registry.getSceneDirectionalLights("lit")->size(), 1u);
    ASSERT_NE(registry.getScenePointLights("lit"), nullptr);
    // Both lists come into being together: a scene with only a directional light still gets an
    // empty point list, while a scene with no lights gets neither.
    EXPECT_TRUE(registry.getScenePointLights("lit")->empty());
    EXPECT_EQ(registry.getSceneDirectionalLights("dark"), nullptr);
    EXPECT_EQ(registry.getScenePointLights("dark"), nullptr);
}

TEST_F(SceneRegistryTest, KeepsTheFirstTwoDirectionalAndTheFirstTenPointLights)
{
    std::vector<SceneLightParam> lights;
    // Interleaved, so that each kind is counted on its own.
    for (int i = 0; i < 12; ++i) {
        // The list runs P0 D0 P1 D1 P2 D2 P3 and on to P11: twelve point lights and three
        // directional ones with y = 0, 1, 2, so the caps keep D0, D1 and P0 to P9 and drop D2, P10
        // and P11.
        lights.push_back(light(SceneLightType::Point, {static_cast<float>(i), 0, 0}));
        if (i < 3) {
            lights.push_back(light(SceneLightType::Directional, {0, static_cast<float>(i), 0}));
        }
    }
    registry.populate(window, {}, {{"crowded", sceneWith(lights)}});
    registry.update(0.0);

    const std::vector<DirectionalLight>& directional = *registry.getSceneDirectionalLights("crowded");
    ASSERT_EQ(directional.size(), SceneRegistry::maxDirectionalLights);
    EXPECT_EQ(SceneRegistry::maxDirectionalLights, 2u);
    EXPECT_EQ(values(directional[0].direction), (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(values(directional[1].direction), (std::vector<float>{0, 1, 0}));

    const std::vector<PointLight>& point = *registry.getScenePointLights("crowded");
    ASSERT_EQ(point.size(), SceneRegistry::maxPointLights);
    EXPECT_EQ(SceneRegistry::maxPointLights, 10u);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(point[i].position.x, static_cast<float>(i));
    }

    // A second frame refills the lists instead of appending to them.
    registry.update(1.0);
    EXPECT_EQ(registry.getSceneDirectionalLights("crowded")->size(), 2u);
    EXPECT_EQ(registry.getScenePointLights("crowded")->size(), 10u);
}

TEST_F(SceneRegistryTest, PointLightAttenuation)
{
    struct Case {
        const char* name;
        bool hasAttenuation;
        Vector3f attenuation;
        std::vector<float> expected;
    };
    // Only hasAttenuation decides where the terms come from, never the values themselves: the
    // first two cases hold equal values yet give different results.
    const std::vector<Case> cases = {
        // The record holds (1, 0.09, 0.032) when the file gave none; the registry's own defaults apply.
        {"NotGivenUsesDefaults", false, {1.0f, 0.09f, 0.032f}, {1.0f, 0.045f, 0.0075f}},
        {"GivenSameAsRecordDefault", true, {1.0f, 0.09f, 0.032f}, {1.0f, 0.09f, 0.032f}},
        {"GivenOwnValues", true, {2.0f, 0.5f, 0.25f}, {2.0f, 0.5f, 0.25f}},
    };
    std::map<UString, SceneParam> scenes;
    for (const Case& c : cases) {
        SceneLightParam point = light(SceneLightType::Point, {0, 5, 5});
        point.hasAttenuation = c.hasAttenuation;
        point.attenuation = c.attenuation;
        scenes[c.name] = sceneWith({point});
    }
    registry.populate(window, {}, scenes);
    registry.update(0.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<PointLight>* point = registry.getScenePointLights(c.name);
        ASSERT_NE(point, nullptr);
        ASSERT_EQ(point->size(), 1u);
        // The record's x, y and z become the light's constant, linear and quadratic terms, in that
        // order.
        EXPECT_EQ((std::vector<float>{(*point)[0].constant, (*point)[0].linear, (*point)[0].quadratic}), c.expected);
    }
}

TEST_F(SceneRegistryTest, LightColoursFromAmbientAndSpecularFactors)
{
    SceneLightParam point = light(SceneLightType::Point, {1, 2, 3});
    point.color = RgbaColorfKeyframes(RgbaColorf(1, 1, 1, 0.5f));
    SceneLightParam directional = light(SceneLightType::Directional, {-4, -8, 2});
    directional.color = RgbaColorfKeyframes(RgbaColorf(1, 0.5f, 0.25f, 1));
    directional.ambient = 0.5f;
    directional.specular = 2.0f;
    registry.populate(window, {}, {{"room", sceneWith({point, directional})}});
    registry.update(0.0);

    const PointLight& p = registry.getScenePointLights("room")->at(0);
    EXPECT_EQ(values(p.position), (std::vector<float>{1, 2, 3}));
    // Worked: the point light keeps the default ambient 0.35 and specular 0.4, so ambient is the
    // colour's RGB (1, 1, 1) times 0.35 and specular times 0.4, both with alpha 1, while diffuse
    // is the colour itself, alpha 0.5 included.
    EXPECT_EQ(values(p.ambient), (std::vector<float>{0.35f, 0.35f, 0.35f, 1}));
    EXPECT_EQ(values(p.diffuse), (std::vector<float>{1, 1, 1, 0.5f}));
    EXPECT_EQ(values(p.specular), (std::vector<float>{0.4f, 0.4f, 0.4f, 1}));

    const DirectionalLight& d = registry.getSceneDirectionalLights("room")->at(0);
    // Not normalised.
    EXPECT_EQ(values(d.direction), (std::vector<float>{-4, -8, 2}));
    // Worked: colour (1, 0.5, 0.25) times ambient 0.5 gives (0.5, 0.25, 0.125) and times specular
    // 2 gives (2, 1, 0.5); the factors are not capped at 1.
    EXPECT_EQ(values(d.ambient), (std::vector<float>{0.5f, 0.25f, 0.125f, 1}));
    EXPECT_EQ(values(d.diffuse), (std::vector<float>{1, 0.5f, 0.25f, 1}));
    EXPECT_EQ(values(d.specular), (std::vector<float>{2, 1, 0.5f, 1}));
}

TEST_F(SceneRegistryTest, KeyframedLightFollowsTheDemoTime)
{
    SceneLightParam point = light(SceneLightType::Point, {0, 0, 0});
    // An empty track replaces the one-key default, so the two keys added below are its only keys.
    point.color = RgbaColorfKeyframes();
    point.color.interpolationType = InterpolationType::Linear;
    point.color.add({0.0f, RgbaColorf(1, 0, 0, 1), {}, {}});
    point.color.add({4.0f, RgbaColorf(0, 0, 1, 0), {}, {}});
    point.positionOrDirection = Vector3fKeyframes();
    point.positionOrDirection.interpolationType = InterpolationType::Linear;
    point.positionOrDirection.add({0.0f, {0, 0, 0}, {}, {}});
    point.positionOrDirection.add({4.0f, {4, 8, -4}, {}, {}});
    registry.populate(window, {}, {{"room", sceneWith({point})}});

    // Worked: at 1 s of a 4 s linear track the value is a quarter of the way along, so colour (1,
    // 0, 0, 1) to (0, 0, 1, 0) gives (0.75, 0, 0.25, 0.75) and position (0, 0, 0) to (4, 8, -4)
    // gives (1, 2, -1).
    registry.update(1.0);
    const std::vector<PointLight>& lights = *registry.getScenePointLights("room");
    EXPECT_EQ(values(lights[0].diffuse), (std::vector<float>{0.75f, 0, 0.25f, 0.75f}));
    EXPECT_EQ(values(lights[0].position), (std::vector<float>{1, 2, -1}));

    // The same list object, refreshed.
    registry.update(3.0);
    EXPECT_EQ(values(lights[0].diffuse), (std::vector<float>{0.25f, 0, 0.75f, 0.25f}));
    // Ambient takes the track's colour at 3 s scaled by the default 0.35 but keeps alpha 1, though
    // the colour's alpha there is 0.25.
    EXPECT_EQ(values(lights[0].ambient), (std::vector<float>{0.35f * 0.25f, 0, 0.35f * 0.75f, 1}));
    EXPECT_EQ(values(lights[0].position), (std::vector<float>{3, 6, -3}));
}

TEST_F(SceneRegistryTest, ResolveCamera)
{
    registry.populate(window, {{"near", cameraOfType(CameraType::Target)}, {"far", cameraOfType(CameraType::Fps)}},
                      {{"withCamera", sceneWith({}, "far")},
                       {"withoutCamera", sceneWith({})},
                       {"withUnknownCamera", sceneWith({}, "nowhere")}});
    ICamera* const nearCamera = registry.getCamera("near");
    ICamera* const farCamera = registry.getCamera("far");
    ASSERT_NE(nearCamera, nullptr);
    ASSERT_NE(farCamera, nullptr);

    struct Case {
        const char* name;
        const char* cameraName;
        const char* sceneName;
        ICamera* expected;
    };
    // A given camera name is looked up on its own, and an unknown one gives null without falling
    // back to the scene. Only an empty name turns to the scene; an unknown scene, one without a
    // camera, or one naming an unknown camera gives null.
    const std::vector<Case> cases = {
        {"CameraNameWinsOverScene", "near", "withCamera", nearCamera},
        {"CameraNameAlone", "near", "", nearCamera},
        {"UnknownCameraNameIgnoresScene", "nobody", "withCamera", nullptr},
        {"SceneCamera", "", "withCamera", farCamera},
        {"BothEmpty", "", "", nullptr},
        {"SceneWithoutCamera", "", "withoutCamera", nullptr},
        {"SceneNamingUnknownCamera", "", "withUnknownCamera", nullptr},
        {"UnknownScene", "", "nowhere", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(registry.resolveCamera(c.cameraName, c.sceneName), c.expected);
    }
}

TEST_F(SceneRegistryTest, CameraClassPerType)
{
    struct Case {
        CameraType type;
        std::type_index expected;
    };
    // Unset and a value outside the enum (9) both fall back to CameraTarget.
    const std::vector<Case> cases = {
        {CameraType::Unset, typeid(CameraTarget)},  {CameraType::Arcball, typeid(CameraArcball)},
        {CameraType::Chase, typeid(CameraChase)},   {CameraType::Fps, typeid(CameraFps)},
        {CameraType::Target, typeid(CameraTarget)}, {static_cast<CameraType>(9), typeid(CameraTarget)},
    };
    std::map<UString, CameraParam> cameras;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        // createCameraForType hands back a new camera that is not yet created; the caller owns it
        // and deletes it below.
        ICamera* camera = SceneRegistry::createCameraForType(c.type);
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(std::type_index(typeid(*camera)), c.expected);
        EXPECT_FALSE(camera->isCreated());
        delete camera;
        // Each type is stored under "type" plus its integer value, so the populate below builds
        // one camera per case.
        cameras[UString(("type" + std::to_string(static_cast<int>(c.type))).c_str())] = cameraOfType(c.type);
    }

    registry.populate(window, cameras, {});
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        ICamera* camera = registry.getCamera(UString(("type" + std::to_string(static_cast<int>(c.type))).c_str()));
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(std::type_index(typeid(*camera)), c.expected);
        EXPECT_TRUE(camera->isCreated());
    }
}

TEST_F(SceneRegistryTest, CamerasFollowTheirTracks)
{
    CameraParam moving = cameraOfType(CameraType::Target);
    moving.position = Vector3fKeyframes();
    moving.position.interpolationType = InterpolationType::Linear;
    moving.position.add({0.0f, {0, 0, 10}, {}, {}});
    moving.position.add({2.0f, {0, 4, 10}, {}, {}});
    registry.populate(window, {{"moving", moving}}, {});
    ICamera* camera = registry.getCamera("moving");
    ASSERT_NE(camera, nullptr);
    // populate sets every camera to time 0.
    EXPECT_EQ(values(camera->getPosition()), (std::vector<float>{0, 0, 10}));
    // Worked: at 1 s, halfway through the 2 s linear track from (0, 0, 10) to (0, 4, 10), the
    // camera is at (0, 2, 10).
    registry.update(1.0);
    EXPECT_EQ(values(camera->getPosition()), (std::vector<float>{0, 2, 10}));
}

TEST_F(SceneRegistryTest, PopulateReplacesEverything)
{
    registry.populate(window, {{"old", cameraOfType(CameraType::Target)}},
                      {{"oldScene", sceneWith({light(SceneLightType::Point, {0, 0, 0})}, "old")}});
    registry.update(0.0);
    // A second populate without clear: the old camera, scene and light lists must all be gone, and
    // the new Chase camera created.
    registry.populate(window, {{"new", cameraOfType(CameraType::Chase)}}, {{"newScene", sceneWith({}, "new")}});

    EXPECT_EQ(registry.getCamera("old"), nullptr);
    EXPECT_EQ(registry.getScene("oldScene"), nullptr);
    EXPECT_EQ(registry.getScenePointLights("oldScene"), nullptr);
    ASSERT_NE(registry.getCamera("new"), nullptr);
    EXPECT_TRUE(registry.getCamera("new")->isCreated());
    EXPECT_EQ(registry.resolveCamera("", "newScene"), registry.getCamera("new"));
}

TEST_F(SceneRegistryTest, UpdateAllocatesNothingAfterTheFirstFrame)
{
    std::vector<SceneLightParam> lights;
    for (int i = 0; i < 12; ++i) {
        // Lights 0, 4 and 8 are directional (three, so the cap of two applies) and the other nine
        // are point lights, so each lit scene fills both lists.
        lights.push_back(light(i % 4 == 0 ? SceneLightType::Directional : SceneLightType::Point,
                               {static_cast<float>(i), 0, 0}));
    }
    registry.populate(window, {{"main", cameraOfType(CameraType::Fps)}},
                      {{"a", sceneWith(lights)}, {"b", sceneWith(lights)}, {"c", sceneWith({})}});
    // The first update creates the light lists and may allocate; the counter starts only after it,
    // so just the next ten frames are measured.
    registry.update(0.0);
    const HalixTest::AllocationCounter counter;
    for (int frame = 1; frame <= 10; ++frame) {
        registry.update(frame / 60.0);
    }
    EXPECT_EQ(counter.count(), 0u);
}

TEST(SceneRegistryInstanceTest, IsOneObject)
{
    // The only test here that touches the singleton, so the fixture tests above share no state
    // through it.
    EXPECT_EQ(&SceneRegistry::instance(), &SceneRegistry::instance());
}
