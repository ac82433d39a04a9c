/*
 * Holds one process-wide set of named cameras and scenes built from the demo's parameters,
 * together with each scene's lights evaluated at the current time. populate replaces everything
 * and creates one camera object per camera parameter. update then moves each camera to the given
 * time and rebuilds the light lists of each lit scene; the getters hand these lists out by pointer
 * until the next clear. resolveCamera and findUnknownNames follow the same lookup, an explicit
 * camera name first and otherwise the scene's own camera, so the mistakes reported match what
 * would be resolved.
 */
#include <Halix/Tavorin/Scene/SceneRegistry.h>

#include <Halix/Camera/CameraArcball.h>
#include <Halix/Camera/CameraChase.h>
#include <Halix/Camera/CameraFps.h>
#include <Halix/Camera/CameraTarget.h>
#include <Halix/Camera/ICamera.h>

#include <memory>
#include <utility>

namespace Halix {

namespace {

const char* const cameraIdPrefix = "scene/camera/";

RgbaColorf scaledOpaque(const RgbaColorf& color, float factor)
{
    return RgbaColorf(factor * color.r, factor * color.g, factor * color.b, 1.0f);
}

void evaluateLights(const std::vector<SceneLightParam>& lights, float time, SceneRegistry::EvaluatedLights& out)
{
    // Cleared rather than replaced, so the capacity reserved in update is kept from frame to
    // frame.
    out.directional.clear();
    out.point.clear();
    for (const SceneLightParam& light : lights) {
        const RgbaColorf color = light.color.getValueInterpolated(time);
        const Vector3f vector = light.positionOrDirection.getValueInterpolated(time);
        const RgbaColorf ambient = scaledOpaque(color, light.ambient);
        const RgbaColorf specular = scaledOpaque(color, light.specular);
        if (light.type == SceneLightType::Point) {
            // Lights past a type's cap are skipped in file order, while lights of the other type
            // are still taken.
            if (out.point.size() >= SceneRegistry::maxPointLights) {
                continue;
            }
            PointLight point;
            point.position = vector;
            // A given attenuation is used as x = constant, y = linear, z = quadratic; otherwise
            // the registry's own constants apply, not the default stored in the light.
            if (light.hasAttenuation) {
                point.constant = light.attenuation.x;
                point.linear = light.attenuation.y;
                point.quadratic = light.attenuation.z;
            } else {
                point.constant = SceneRegistry::defaultConstantAttenuation;
                point.linear = SceneRegistry::defaultLinearAttenuation;
                point.quadratic = SceneRegistry::defaultQuadraticAttenuation;
            }
            point.ambient = ambient;
            point.diffuse = color;
            point.specular = specular;
            out.point.push_back(point);
        } else {
            if (out.directional.size() >= SceneRegistry::maxDirectionalLights) {
                continue;
            }
            DirectionalLight directional;
            // Used as evaluated: the shaders normalise.
            directional.direction = vector;
            directional.ambient = ambient;
            directional.diffuse = color;
            directional.specular = specular;
            out.directional.push_back(directional);
        }
    }
}

} // namespace

SceneRegistry& SceneRegistry::instance()
{
    // A function-local static, built on first use and shared by every caller.
    static SceneRegistry registry;
    return registry;
}

SceneRegistry::SceneRegistry() = default;

SceneRegistry::~SceneRegistry()
{
    clear();
}

void SceneRegistry::populate(IWindowOpengl& window, const std::map<UString, CameraParam>& cameraParams,
                             const std::map<UString, SceneParam>& sceneParams)
{
    // Cameras from an earlier populate are destroyed first, so names dropped from the demo file do
    // not linger.
    clear();
    for (const auto& [name, source] : cameraParams) {
        NamedCamera entry{source, nullptr};
        // A camera with no type becomes a target camera; the stored parameter is changed too, so
        // the set calls in update pass the same type.
        if (entry.param.type == CameraType::Unset) {
            entry.param.type = CameraType::Target;
        }
        // Owned here until it is stored, so a failing create or set leaks nothing.
        std::unique_ptr<ICamera> camera(createCameraForType(entry.param.type));
        // Each camera gets the id scene/camera/<name> and is set once at time 0, before any
        // update.
        camera->create(&window, cameraIdPrefix + name, false);
        camera->set(entry.param, 0.0f);
        entry.camera = camera.release();
        cameras.emplace(name, std::move(entry));
    }
    scenes = sceneParams;
}

ICamera* SceneRegistry::createCameraForType(const CameraType& type)
{
    // Any type not listed here, Target included, gives a CameraTarget.
    switch (type) {
    case CameraType::Arcball:
        return new CameraArcball();
    case CameraType::Chase:
        return new CameraChase();
    case CameraType::Fps:
        return new CameraFps();
    default:
        return new CameraTarget();
    }
}

void SceneRegistry::update(double time)
{
    const float t = static_cast<float>(time);
    for (auto& [name, entry] : cameras) {
        if (entry.camera != nullptr) {
            entry.camera->set(entry.param, t);
        }
    }
    for (const auto& [name, scene] : scenes) {
        // A scene with no lights gets no entry, so its light getters return null rather than empty
        // lists.
        if (scene.lights.empty()) {
            continue;
        }
        auto found = evaluatedLights.find(name);
        if (found == evaluatedLights.end()) {
            // Made once per scene with room for the most lights a scene keeps, so later frames
            // refill the lists without allocating.
            found = evaluatedLights.emplace(name, EvaluatedLights()).first;
            found->second.directional.reserve(maxDirectionalLights);
            found->second.point.reserve(maxPointLights);
        }
        evaluateLights(scene.lights, t, found->second);
    }
}

ICamera* SceneRegistry::getCamera(const UString& name) const
{
    const auto found = cameras.find(name);
    return found == cameras.end() ? nullptr : found->second.camera;
}

const SceneParam* SceneRegistry::getScene(const UString& name) const
{
    const auto found = scenes.find(name);
    return found == scenes.end() ? nullptr : &found->second;
}

ICamera* SceneRegistry::resolveCamera(const UString& cameraName, const UString& sceneName) const
{
    // An explicit camera name wins even when it is unknown, in which case null is returned; the
    // scene's camera is used only when no name is given.
    if (!cameraName.isEmpty()) {
        return getCamera(cameraName);
    }
    if (sceneName.isEmpty()) {
        return nullptr;
    }
    const SceneParam* scene = getScene(sceneName);
    if (scene == nullptr || scene->camera.isEmpty()) {
        return nullptr;
    }
    return getCamera(scene->camera);
}

namespace {

// "Unknown camera \"orbitt\" in field \"<field>\"! The cameras are \"a\", \"b\"."
template <typename Map>
std::string unknownName(const char* kind, const UString& name, const UString& field, const Map& named)
{
    std::string message = std::string("Unknown ") + kind + " \"" + name.c_str() + "\" in field \"" + field.c_str() +
                          "\"! ";
    if (named.empty()) {
        // With none at all, the message says the demo file has no cameras or no scenes instead of
        // listing names.
        return message + "The demo file has no " + kind + "s.";
    }
    std::string list;
    for (const auto& entry : named) {
        // The first name opens with a quote and each later one with a comma and a quote; names
        // come in map order.
        list += (list.empty() ? "\"" : ", \"") + std::string(entry.first.c_str()) + "\"";
    }
    return message + "The " + kind + "s are " + list + ".";
}

} // namespace

std::vector<std::string> SceneRegistry::findUnknownNames(const UString& cameraName, const UString& sceneName,
                                                         const UString& paramsPath) const
{
    std::vector<std::string> mistakes;
    if (!cameraName.isEmpty() && cameras.find(cameraName) == cameras.end()) {
        mistakes.push_back(unknownName("camera", cameraName, paramsPath + ".camera", cameras));
    }
    if (sceneName.isEmpty()) {
        return mistakes;
    }
    const SceneParam* scene = getScene(sceneName);
    if (scene == nullptr) {
        mistakes.push_back(unknownName("scene", sceneName, paramsPath + ".scene", scenes));
    } else if (cameraName.isEmpty() && !scene->camera.isEmpty() && cameras.find(scene->camera) == cameras.end()) {
        mistakes.push_back(unknownName("camera", scene->camera, "root.scenes." + sceneName + ".camera", cameras));
    }
    return mistakes;
}

std::vector<std::string> SceneRegistry::findUnknownSceneCameras(const std::map<UString, CameraParam>& cameras,
                                                                const std::map<UString, SceneParam>& scenes)
{
    // Checks every scene against a camera map without a populated registry; scenes that name no
    // camera are skipped.
    std::vector<std::string> mistakes;
    for (const auto& [name, scene] : scenes) {
        if (!scene.camera.isEmpty() && cameras.find(scene.camera) == cameras.end()) {
            mistakes.push_back(unknownName("camera", scene.camera, "root.scenes." + name + ".camera", cameras));
        }
    }
    return mistakes;
}

const std::vector<DirectionalLight>* SceneRegistry::getSceneDirectionalLights(const UString& sceneName) const
{
    const auto found = evaluatedLights.find(sceneName);
    return found == evaluatedLights.end() ? nullptr : &found->second.directional;
}

const std::vector<PointLight>* SceneRegistry::getScenePointLights(const UString& sceneName) const
{
    const auto found = evaluatedLights.find(sceneName);
    return found == evaluatedLights.end() ? nullptr : &found->second.point;
}

void SceneRegistry::clear()
{
    for (auto& [name, entry] : cameras) {
        // destroy runs before delete, and the pointer is reset so the entry is never deleted
        // twice.
        if (entry.camera != nullptr) {
            entry.camera->destroy();
            delete entry.camera;
            entry.camera = nullptr;
        }
    }
    cameras.clear();
    scenes.clear();
    evaluatedLights.clear();
}

void SceneRegistry::swap(SceneRegistry& other)
{
    // std::map swaps keep element addresses, so camera ownership and pointers already handed out
    // move with their maps to the other registry.
    cameras.swap(other.cameras);
    scenes.swap(other.scenes);
    evaluatedLights.swap(other.evaluatedLights);
}

} // namespace Halix
