#pragma once

#include <string>
#include <vector>

#include <Halix/Camera/CameraParam.h>
#include <Halix/Material/DirectionalLight.h>
#include <Halix/Material/PointLight.h>
#include <Halix/System/UString.h>
#include <Halix/Tavorin/Scene/SceneParam.h>
#include <Halix/Tavorin/TavorinExport.h>

#include <cstddef>
#include <map>
#include <vector>

namespace Halix {

class ICamera;
class IWindowOpengl;

// The process-wide registry of the demo file's named cameras and scenes. Every camera
// description becomes a live camera object; once per frame update() moves the cameras and
// evaluates every scene's lights at the demo time, so 3D parts can look up their camera by name
// (directly or through their scene) and the scene's current lights.
//
// Main thread only. Lookups of unknown names return null; nothing is thrown or logged here.
// Pointers handed out stay valid until the next clear() or populate(); the light lists' contents
// change with every update(), which refills them in place and allocates nothing after the first
// frame.
class HALIX_TAVORIN_API SceneRegistry {
public:
    // Lights per scene beyond these counts are dropped silently (the lit shaders have room for
    // no more).
    static constexpr std::size_t maxDirectionalLights = 2;
    static constexpr std::size_t maxPointLights = 10;

    // Attenuation of a point light whose description gives none.
    static constexpr float defaultConstantAttenuation = 1.0f;
    static constexpr float defaultLinearAttenuation = 0.045f;
    static constexpr float defaultQuadraticAttenuation = 0.0075f;

    struct NamedCamera {
        // The camera's description; an Unset type is stored as Target.
        CameraParam param;
        // Owned: destroyed and deleted by clear().
        ICamera* camera = nullptr;
    };

    struct EvaluatedLights {
        std::vector<DirectionalLight> directional;
        std::vector<PointLight> point;
    };

    // Created on first use, destroyed at process exit.
    static SceneRegistry& instance();

    SceneRegistry();
    // clear().
    ~SceneRegistry();
    SceneRegistry(const SceneRegistry&) = delete;
    SceneRegistry& operator=(const SceneRegistry&) = delete;

    // Replaces the content: clears, then makes one camera per entry of `cameras` (name order),
    // created on `window` under the id "scene/camera/<name>" and set to time 0, and copies
    // `scenes`. Lights are evaluated from the next update() on; until then the light getters
    // return null. Failures of the camera operations propagate.
    void populate(IWindowOpengl& window, const std::map<UString, CameraParam>& cameras,
                  const std::map<UString, SceneParam>& scenes);

    // A new, not created camera of the class for `type`: Arcball, Chase, Fps, and Target for
    // Target, Unset and every other value. The caller owns it.
    static ICamera* createCameraForType(const CameraType& type);

    // Sets every camera to the demo time `time` (seconds) and evaluates the lights of every scene
    // that has any: colour and position or direction sampled at `time`; ambient colour = ambient
    // x colour and specular colour = specular x colour (alpha 1), diffuse colour = the colour;
    // point lights without attenuation in the file get the default factors above.
    void update(double time);

    ICamera* getCamera(const UString& name) const;
    const SceneParam* getScene(const UString& name) const;

    // The camera a part should use: with a camera name, that camera (null when unknown; the scene
    // is not consulted); otherwise the camera named by the scene, or null when the scene name is
    // empty or unknown or the scene names no camera.
    ICamera* resolveCamera(const UString& cameraName, const UString& sceneName) const;
    // The mistakes of a part's "camera" or "scene" (members of the params at `paramsPath`) that
    // name nothing the demo file has, and of the "camera" of the scene it names when that names
    // nothing (the part would draw with the default camera or lights): one message each,
    // "Unknown camera \"orbitt\" in field \"<path>\"! The cameras are ...".
    std::vector<std::string> findUnknownNames(const UString& cameraName, const UString& sceneName,
                                              const UString& paramsPath) const;
    // The mistakes of every scene's "camera" that names none of `cameras`, whether a part uses the
    // scene or not: one message each, as above, in scene name order.
    static std::vector<std::string> findUnknownSceneCameras(const std::map<UString, CameraParam>& cameras,
                                                            const std::map<UString, SceneParam>& scenes);

    // The scene's lights of the last update(); null before the first update() and for a scene
    // without lights.
    const std::vector<DirectionalLight>* getSceneDirectionalLights(const UString& sceneName) const;
    const std::vector<PointLight>* getScenePointLights(const UString& sceneName) const;

    // Destroys and deletes every camera object and empties the registry.
    void clear();
    // Exchanges the contents with `other`: a registry populated aside takes the place of this
    // one at once (the pointers handed out by this one then belong to `other`).
    void swap(SceneRegistry& other);

private:
    std::map<UString, NamedCamera> cameras;
    std::map<UString, SceneParam> scenes;
    std::map<UString, EvaluatedLights> evaluatedLights;
};

} // namespace Halix
