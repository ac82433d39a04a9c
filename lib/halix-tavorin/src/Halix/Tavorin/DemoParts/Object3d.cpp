// "halix.object3d": one lit 3D object: a model file drawn with the engine's PBR model shader (clip,
// tone mapping, base-colour texture swaps at given times), or a built-in cube or sphere with a
// Phong colour material when no model is named or it cannot be loaded. Lit by a named scene's
// lights or default light sets, seen through a named camera or the part's own.
#include <Halix/Camera/CameraTarget.h>
#include <Halix/Camera/ICamera.h>
#include <Halix/Image/ColorGenerator.h>
#include <Halix/Material/DirectionalLight.h>
#include <Halix/Material/LightUniforms.h>
#include <Halix/Material/MaterialColorPhong3d.h>
#include <Halix/Material/PhongMaterialParam.h>
#include <Halix/Material/PointLight.h>
#include <Halix/Material/SpotLight.h>
#include <Halix/Math/Matrix4x4f.h>
#include <Halix/Math/Vector3Keyframes.h>
#include <Halix/Model/Model3d.h>
#include <Halix/Param/ClearParam.h>
#include <Halix/Param/DepthParam.h>
#include <Halix/Render/BlendMode.h>
#include <Halix/Render/ShaderProgram.h>
#include <Halix/Render/Vao.h>
#include <Halix/Render/VaoGenerator.h>
#include <Halix/System/Exceptions.h>
#include <Halix/System/JsonHelper3d.h>
#include <Halix/System/JsonPathArray.h>
#include <Halix/Tavorin/Player/DemoPart.h>
#include <Halix/Tavorin/Player/DemoPartFactory.h>
#include <Halix/Tavorin/Player/DemoPartReference.h>
#include <Halix/Tavorin/Scene/SceneRegistry.h>
#include <Halix/Tavorin/Settings/DemoFileCheck.h>

#include "PartRenderState.h"
#include "SharedPrograms.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Halix {

namespace {

// Defaults for the optional "depth", "blend", "size" and "color" params. Each is the fallback of
// its read in the constructor, so a field the demo file leaves out keeps the value given here.
DepthParam defaultDepthParam(true, true);
BlendMode defaultBlendMode = BlendMode::None;
Vector3f defaultSize(1.0f, 1.0f, 1.0f);
RgbaColorf defaultColor(0.8f, 0.82f, 0.9f, 1.0f);

// Compares a UString with a word byte by byte, folding letter case with std::tolower. "Sphere" and
// "SPHERE" match "sphere", while "spheres" fails at the length check before any character is
// compared.
bool equalsIgnoringAsciiCase(const UString& text, const char* word)
{
    const std::string bytes(text.c_str());
    const std::size_t length = std::char_traits<char>::length(word);
    if (bytes.size() != length) {
        return false;
    }
    for (std::size_t i = 0; i < length; ++i) {
        // The unsigned char cast keeps std::tolower defined for bytes above 127, which a plain
        // char may hold as negative values.
        if (std::tolower(static_cast<unsigned char>(bytes[i])) != std::tolower(static_cast<unsigned char>(word[i]))) {
            return false;
        }
    }
    return true;
}

// Uploads the three light lists to the current program: counts clamped to 2, 10 and 10.
void setLightUniforms(ShaderProgram& program, const std::vector<DirectionalLight>& directionalLights,
                      const std::vector<PointLight>& pointLights, const std::vector<SpotLight>& spotLights)
{
    LightUniforms::upload(program, directionalLights, pointLights, spotLights);
}

// T(p) Ry Rx Rz S(s): a vertex is scaled, turned about z, x, then y, then moved. Degrees.
Matrix4x4f modelMatrix(const Vector3f& position, const Vector3f& rotation, const Vector3f& scale)
{
    // This is π/180, so 90 degrees gives about 1.5708 radians.
    constexpr float degreesToRadians = 0.017453292f;
    Matrix4x4f m = Matrix4x4f::Identity();
    m.translate(position);
    m.rotate(rotation.y * degreesToRadians, Vector3f(0.0f, 1.0f, 0.0f));
    m.rotate(rotation.x * degreesToRadians, Vector3f(1.0f, 0.0f, 0.0f));
    m.rotate(rotation.z * degreesToRadians, Vector3f(0.0f, 0.0f, 1.0f));
    // Scaling columns 0 to 2 is the same as right-multiplying by S, so scale acts in the object's
    // own space before any turn, and the translation column is untouched. Example with no
    // rotation: position (1,0,0) and scale (2,2,2) take the vertex (1,0,0) to (2,0,0), then to
    // (3,0,0).
    for (int row = 0; row < 4; ++row) {
        m(row, 0) *= scale.x;
        m(row, 1) *= scale.y;
        m(row, 2) *= scale.z;
    }
    return m;
}

// The model shader's programs, shared by the parts of a window that draw models with the same
// pair of files. A save of the shader files reloads the one program in place.
SharedPrograms& modelPrograms()
{
    // This static is built on the first call and shared by every Object3d in the process. Parts
    // get a program from it with take and hand it back with release.
    static SharedPrograms programs;
    return programs;
}

} // namespace

class Object3d : public DemoPart {
public:
    // Set from the "shape" param: only "sphere", in any letter case, gives Sphere.
    enum class Shape : int32_t { Cube = 0, Sphere = 1 };
    // The model shader's "uTonemap".
    enum class Tonemap : int32_t { None = 0, Reinhard = 1, Aces = 2 };

    // Only reads params; the GL objects are made later by create. Values already in place serve as
    // the read fallbacks: the clear from the initializer list, and shininess and ambient from
    // their in-class initializers, which run before this body.
    Object3d(const DemoPaths* paths, const JsonPath& partJson, int jsonOrder, double startOffset,
             int priorityOffset)
        : DemoPart(paths, partJson, jsonOrder, startOffset, priorityOffset)
        , clearParam(ClearFlag::ColorDepth, RgbaColorfKeyframes(ColorGenerator::getColor(ColorRgb(0))))
        , depthParam(defaultDepthParam)
        , blendMode(BlendMode::None)
        , size(defaultSize)
        , color(defaultColor)
        , specular(0.4f, 0.4f, 0.4f, 1.0f)
        , position(Vector3f(0.0f, 0.0f, 0.0f))
        , rotation(Vector3f(0.0f, 0.0f, 0.0f))
        , scale(Vector3f(1.0f, 1.0f, 1.0f))
        , vao("halix.object3d/vao")
    {
        const JsonPath params = partJson.getAttribute("params", false);
        clearParam = ClearParam::parseAttributeAsObject(params, "clear", false, clearParam);
        depthParam = DepthParam::parseAttributeAsObject(params, "depth", false, defaultDepthParam);
        blendMode = JsonHelper::readBlendMode(params, "blend", false, defaultBlendMode);
        sceneName = params.readString("scene", false, "");
        cameraName = params.readString("camera", false, "");
        paramsPath = params.currentPath;
        demoFileName = params.fileName;
        // Any other text gives a cube, a misspelt "sphere" included.
        shape = equalsIgnoringAsciiCase(params.readString("shape", false, "cube"), "sphere") ? Shape::Sphere
                                                                                             : Shape::Cube;
        size = params.readVector3fArrayFormat("size", false, defaultSize);
        color = params.readColor("color", false, defaultColor);
        specular = params.readColor("specular", false, specular);
        shininess = params.readNumberf("shininess", false, shininess);
        // A share of the colour: beyond 1 the ambient term alone washes the shape out to white.
        ambient = static_cast<float>(DemoFileCheck::keepWithin(
            params.currentPath, "ambient", params.readNumberf("ambient", false, ambient), 0.0, 1.0, params.fileName));
        position = params.readVector3fKeyframes("position", false, position);
        rotation = params.readVector3fKeyframes("rotation", false, rotation);
        scale = params.readVector3fKeyframes("scale", false, scale);
        modelName = params.readString("model", false, "");
        clipName = params.readString("clip", false, "");
        // "aces" is the fallback text, and any unknown word also ends at Aces. "None" or
        // "REINHARD" match their modes because letter case is ignored.
        const UString tonemapText = params.readString("tonemap", false, "aces");
        tonemap = equalsIgnoringAsciiCase(tonemapText, "none")       ? Tonemap::None
                  : equalsIgnoringAsciiCase(tonemapText, "reinhard") ? Tonemap::Reinhard
                                                                     : Tonemap::Aces;
        // Only entries that are objects add a swap, and each adds one time and one source. So
        // swapTimes and swapSources stay the same length, and index i of one pairs with index i of
        // the other. Times keep file order and are not sorted.
        for (const JsonPath& swap : params.readItems("textureSwaps").array) {
            if (swap.expectObject("")) {
                swapTimes.push_back(swap.readNumberf("time", false, 0.0f));
                swapSources.push_back(swap.readString("source", false, ""));
            }
        }
    }

    // Everything moves, the GL-side members included. Clearing other.created makes the source's
    // destructor return early from destroy, so the resources now held here are released only once.
    Object3d(Object3d&& other)
        : DemoPart(std::move(other))
        , clearParam(std::move(other.clearParam))
        , depthParam(other.depthParam)
        , blendMode(other.blendMode)
        , sceneName(std::move(other.sceneName))
        , cameraName(std::move(other.cameraName))
        , paramsPath(other.paramsPath)
        , demoFileName(other.demoFileName)
        , shape(other.shape)
        , size(other.size)
        , color(other.color)
        , specular(other.specular)
        , shininess(other.shininess)
        , ambient(other.ambient)
        , position(std::move(other.position))
        , rotation(std::move(other.rotation))
        , scale(std::move(other.scale))
        , modelName(std::move(other.modelName))
        , clipName(std::move(other.clipName))
        , tonemap(other.tonemap)
        , swapTimes(std::move(other.swapTimes))
        , swapSources(std::move(other.swapSources))
        , swapPaths(std::move(other.swapPaths))
        , created(other.created)
        , modelLoaded(other.modelLoaded)
        , vao(std::move(other.vao))
        , material(std::move(other.material))
        , defaultDirectionalLights(std::move(other.defaultDirectionalLights))
        , defaultPointLights(std::move(other.defaultPointLights))
        , spotLights(std::move(other.spotLights))
        , camera(std::move(other.camera))
        , model(std::move(other.model))
        , modelShader(std::move(other.modelShader))
        , currentSwap(other.currentSwap)
    {
        other.created = false;
    }

    // The target's own model, shader, material and vertex array are released first.
    Object3d& operator=(Object3d&& other)
    {
        // A self-move would otherwise destroy the very resources it is about to take.
        if (this != &other) {
            // The qualified call goes straight to this class's destroy, without virtual dispatch.
            Object3d::destroy();
            clearParam = std::move(other.clearParam);
            depthParam = other.depthParam;
            blendMode = other.blendMode;
            sceneName = std::move(other.sceneName);
            cameraName = std::move(other.cameraName);
            paramsPath = other.paramsPath;
            demoFileName = other.demoFileName;
            shape = other.shape;
            size = other.size;
            color = other.color;
            specular = other.specular;
            shininess = other.shininess;
            ambient = other.ambient;
            position = std::move(other.position);
            rotation = std::move(other.rotation);
            scale = std::move(other.scale);
            modelName = std::move(other.modelName);
            clipName = std::move(other.clipName);
            tonemap = other.tonemap;
            swapTimes = std::move(other.swapTimes);
            swapSources = std::move(other.swapSources);
            swapPaths = std::move(other.swapPaths);
            created = other.created;
            modelLoaded = other.modelLoaded;
            vao = std::move(other.vao);
            material = std::move(other.material);
            defaultDirectionalLights = std::move(other.defaultDirectionalLights);
            defaultPointLights = std::move(other.defaultPointLights);
            spotLights = std::move(other.spotLights);
            camera = std::move(other.camera);
            model = std::move(other.model);
            modelShader = std::move(other.modelShader);
            currentSwap = other.currentSwap;
            // As in the move constructor, the source must not release what this part now owns.
            other.created = false;
        }
        return *this;
    }

    // A part that was never created, or was moved from, does nothing here.
    ~Object3d() override { Object3d::destroy(); }

    void create(IWindowOpengl& window) override
    {
        HALIX_ASSERT_MSG("halix-tavorin", isCreated() == false, "Already created!");
        // Each message the registry returns for the camera and scene names is reported with the
        // demo file's name, and creation then goes on.
        for (const std::string& mistake : SceneRegistry::instance().findUnknownNames(cameraName, sceneName, paramsPath)) {
            DemoFileCheck::report(IllegalFormatException("halix-tavorin", mistake, __PRETTY_FUNCTION__, __FILE__,
                                                         __LINE__, demoFileName.c_str()));
        }
        // If build throws, release frees whatever was already made and the exception goes on to
        // the caller. created stays false.
        try {
            build(window);
        } catch (...) {
            release();
            throw;
        }
        // The own camera is made only after build succeeds, so the failure path has no camera to
        // destroy. Its name carries the instance string, so two parts' cameras differ.
        camera.create(&window, UString("Tavorin/Object3d/owncam.") + getInstanceStr(), false);
        // Set before reset, because reset asserts that the part is created.
        created = true;
        reset(window);
    }

    void reset(IWindowOpengl&) override
    {
        HALIX_ASSERT_MSG("halix-tavorin", isCreated() == true, "DemoPart must be created before calling reset()");
        // The own camera starts at (0,2,6), looking at the origin with +y up. It gets a
        // perspective projection with 50 and the depth range 0.1 to 1000.
        camera.reset(Vector3f(0.0f, 2.0f, 6.0f), Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f));
        camera.setProjectionPerspective(50.0f, Range<float>(0.1f, 1000.0f));
        camera.setPosition(Vector3f(0.0f, 2.0f, 6.0f));
        camera.setTarget(Vector3f(0.0f, 0.0f, 0.0f));
        // With no swap counted as applied, the first render after a reset applies the swap due at
        // its time again, even one already on the model.
        currentSwap = -1;
    }

    void destroy() override
    {
        // A part never created, already destroyed or moved from returns here. This lets the
        // destructor and move assignment call destroy without a check.
        if (!created) {
            return;
        }
        camera.destroy();
        release();
        created = false;
    }

    bool isCreated() const override { return created; }

    void render(IWindowOpengl& window, const FrameTimestamp& timestamp) override
    {
        // Every track below, the clip time and the texture swaps are sampled at this part-relative
        // time.
        const float t = PartRenderState::partTime(timestamp);
        SceneRegistry& registry = SceneRegistry::instance();
        // A camera that the registry resolves from the part's camera and scene names is used.
        // Otherwise the part's own camera from create is used.
        ICamera* drawCamera = registry.resolveCamera(cameraName, sceneName);
        if (drawCamera == nullptr) {
            drawCamera = &camera;
        }
        const std::vector<DirectionalLight>* sceneDirectional = nullptr;
        const std::vector<PointLight>* scenePoint = nullptr;
        // Scene lights are looked up only when a scene is named. A null pointer means the default
        // lists from build are used.
        if (!sceneName.isEmpty()) {
            sceneDirectional = registry.getSceneDirectionalLights(sceneName);
            scenePoint = registry.getScenePointLights(sceneName);
        }

        PartRenderState::begin(clearParam, depthParam, blendMode, t);
        // Polygons are drawn filled, whatever mode an earlier GL user left set.
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);

        const Matrix4x4f m = modelMatrix(position.getValueInterpolated(t), rotation.getValueInterpolated(t),
                                         scale.getValueInterpolated(t));
        // Directional lights come from the scene whenever it has a list, even an empty one. Point
        // lights come from the scene only when its list is non-empty, so a named scene with no
        // point lights is still lit by the default point light at (0,6,6).
        const std::vector<DirectionalLight>& directional =
            sceneDirectional != nullptr ? *sceneDirectional : defaultDirectionalLights;
        const std::vector<PointLight>& point =
            scenePoint != nullptr && !scenePoint->empty() ? *scenePoint : defaultPointLights;

        // modelLoaded is true only after a model file has loaded. Otherwise the built-in shape is
        // drawn with its Phong material.
        if (modelLoaded && model) {
            const float duration = model->getActiveClipDuration();
            // The clip loops: with a duration of 2.5 s, t = 6 plays it at 1.0 s. A duration of 0
            // or less gets the raw part time, which also keeps fmod from taking a zero divisor.
            model->update(duration > 0.0f ? std::fmod(t, duration) : t);
            // The swap runs before drawing, so a swap whose time has come shows on this same
            // frame.
            applyTextureSwap(window, t);
            ShaderProgram& shader = *modelShader;
            // The program is bound first; the uniforms and the draw below go to it.
            shader.useProgram();
            shader.setUniform("view", drawCamera->getViewMatrix(), false);
            shader.setUniform("projection", drawCamera->getProjectionMatrix(), false);
            shader.setUniform("viewPos", drawCamera->getPosition(), false);
            setLightUniforms(shader, directional, point, spotLights);
            shader.setUniformi("uTonemap", static_cast<int>(tonemap), false);
            shader.setUniformf("alpha", 1.0f, false);
            model->render(window, shader, m, "model");
        } else if (material) {
            // The material gets the same camera and light lists as the model path. The model
            // matrix is set after apply, and then the shape is drawn.
            material->apply(window, timestamp, *drawCamera, directional, point, spotLights);
            material->updateModelMatrix(m);
            vao.render();
        }

        PartRenderState::end();
    }

private:
    // A clip name the model does not have would play no animation without a word.
    void reportUnknownClip() const
    {
        // Builds a quoted, comma-separated list: clips walk and run give "walk", "run". With no
        // clips the list stays empty and the message says the model has none.
        std::string clips;
        for (int i = 0; i < model->getClipCount(); ++i) {
            clips += (clips.empty() ? "\"" : ", \"") + model->getClipName(i) + "\"";
        }
        // The error names the field as the params path plus ".clip", and the model by its path
        // below the models folder.
        DemoFileCheck::report(IllegalFormatException(
            "halix-tavorin",
            "Unknown clip \"" + std::string(clipName.c_str()) + "\" in field \"" + paramsPath.c_str() +
                ".clip\"! The model " + (paths->pathModels() + modelName).c_str() +
                (clips.empty() ? std::string(" has no clips.") : " has the clips " + clips + "."),
            __PRETTY_FUNCTION__, __FILE__, __LINE__, demoFileName.c_str()));
    }

    // Lights, then the model and its shader or the built-in shape with its material.
    void build(IWindowOpengl& window)
    {
        // Each create sets these lists anew and release empties them. So a part created twice
        // holds two directional lights and one point light, not four and two.
        defaultDirectionalLights = {
            DirectionalLight{Vector3f(-0.4f, -0.9f, -0.5f), RgbaColorf(0.3f, 0.3f, 0.32f, 1.0f),
                             RgbaColorf(0.75f, 0.75f, 0.75f, 1.0f), RgbaColorf(0.5f, 0.5f, 0.5f, 1.0f)},
            DirectionalLight{Vector3f(0.6f, -0.1f, 0.55f), RgbaColorf(0.18f, 0.18f, 0.2f, 1.0f),
                             RgbaColorf(0.45f, 0.45f, 0.5f, 1.0f), RgbaColorf(0.0f, 0.0f, 0.0f, 1.0f)}};
        defaultPointLights = {PointLight{Vector3f(0.0f, 6.0f, 6.0f), 1.0f, 0.045f, 0.0075f,
                                         RgbaColorf(0.1f, 0.1f, 0.1f, 1.0f), RgbaColorf(0.5f, 0.5f, 0.5f, 1.0f),
                                         RgbaColorf(0.7f, 0.7f, 0.7f, 1.0f)}};
        modelLoaded = false;
        // An empty model name goes straight to the built-in shape below.
        if (!modelName.isEmpty()) {
            model = std::make_unique<Model3d>(UString("halix.object3d/model.") + getInstanceStr());
            // On a failed load the model is dropped and modelLoaded stays false, so the shape
            // below is built instead.
            if (model->createFromFile(window, paths->pathModels() + modelName)) {
                modelLoaded = true;
                // A named clip the model lacks is reported. With no clip named, a model with at
                // least one clip plays clip 0, and a model without clips plays none.
                if (!clipName.isEmpty()) {
                    if (!model->setClip(clipName)) {
                        reportUnknownClip();
                    }
                } else if (model->getClipCount() != 0) {
                    model->setClip(0);
                }
                const UString vertexFile = paths->pathShadersHalix() + "render/model/modelpbr3d.330.vert";
                const UString fragmentFile = paths->pathShadersHalix() + "render/model/modelpbr3d.330.frag";
                // The programs are keyed by the two file paths. The lambda creates and links a
                // program from them, and take returns it as a shared pointer held in modelShader.
                modelShader =
                    modelPrograms().take(window, vertexFile.c_str(), fragmentFile.c_str(), [&](ShaderProgram& made) {
                        made.createFromFiles(vertexFile, fragmentFile, true);
                        made.linkProgram();
                    });
                // Every swap's picture is read here, so that a missing one is told at create (and
                // by a check) and a swap reads no file; one that cannot be read is no swap.
                swapPaths.clear();
                // There is one entry per source, in order, so swapPaths[i] belongs to
                // swapTimes[i]. An empty source is stored as "" without calling
                // prepareBaseColorTexture.
                for (const UString& source : swapSources) {
                    const UString path = paths->pathTextures() + source;
                    const bool ready = !source.isEmpty() && model->prepareBaseColorTexture(window, path);
                    swapPaths.push_back(ready ? path : UString());
                }
            } else {
                model.reset();
            }
        }
        if (!modelLoaded) {
            // Only size.x reaches the sphere generator; the y and z sizes matter only to the cube.
            if (shape == Shape::Sphere) {
                VaoGenerator::sphere3d(vao, size.x, 24, 24, Vector3f(0.0f, 0.0f, 0.0f), 7);
            } else {
                VaoGenerator::cube3d(vao, size, Vector3f(0.0f, 0.0f, 0.0f), 7, RgbaColorf(1.0f, 0.5f, 0.2f, 1.0f),
                                     false);
            }
            vao.bind();
            // Ambient is the colour scaled by the clamped share. The default colour (0.8, 0.82,
            // 0.9) with ambient 0.55 gives (0.44, 0.451, 0.495), alpha 1.
            const RgbaColorf ambientColor(color.r * ambient, color.g * ambient, color.b * ambient, 1.0f);
            material = std::make_unique<MaterialColorPhong3d>();
            material->create(window, PhongMaterialParam(ambientColor, color, specular, shininess), "", "", "");
        }
    }

    // Everything build made; the lists empty, so a later create starts clean.
    void release()
    {
        // The model is freed before its shader share is handed back.
        model.reset();
        // The program goes back to the shared pool, where other parts may still hold it.
        modelPrograms().release(modelShader);
        // The choice rests on modelLoaded, which must still hold build's value here: only the
        // shape path owns a material and a built vertex array.
        if (!modelLoaded) {
            material.reset();
            vao.destroy();
        }
        defaultDirectionalLights.clear();
        defaultPointLights.clear();
        spotLights.clear();
        swapPaths.clear();
    }

    // The swap with the largest index whose time has come; applied once until the next reset.
    void applyTextureSwap(IWindowOpengl& window, float t)
    {
        // Scans every swap and keeps the last index whose time has passed, not the latest time.
        // With times [5, 2] at t = 6 the loop ends on index 1, the swap at 2 s. Before every swap
        // time k stays -1 and no texture changes.
        int k = -1;
        for (std::size_t i = 0; i < swapTimes.size(); ++i) {
            if (swapTimes[i] <= t) {
                k = static_cast<int>(i);
            }
        }
        // A swap is made only when the chosen index changes. An entry whose picture could not be
        // read is passed over and leaves currentSwap as it was, so each later frame checks it
        // again.
        if (k >= 0 && k != currentSwap && !swapPaths[static_cast<std::size_t>(k)].isEmpty()) {
            model->swapBaseColorTexture(window, swapPaths[static_cast<std::size_t>(k)]);
            currentSwap = k;
        }
    }

    ClearParam clearParam;
    DepthParam depthParam;
    BlendMode blendMode;
    UString sceneName;
    UString cameraName;
    // Where the names are, for the error of one that names nothing.
    UString paramsPath;
    UString demoFileName;
    Shape shape = Shape::Cube;
    Vector3f size;
    RgbaColorf color;
    RgbaColorf specular;
    // These in-class values are in place before the constructor body runs, where they are the
    // fallbacks for "shininess" and "ambient".
    float shininess = 24.0f;
    float ambient = 0.55f;
    Vector3fKeyframes position;
    Vector3fKeyframes rotation;
    Vector3fKeyframes scale;
    UString modelName;
    UString clipName;
    Tonemap tonemap = Tonemap::Aces;
    std::vector<float> swapTimes;
    std::vector<UString> swapSources;
    // The swap sources below the textures folder, made by create so a swap frame allocates nothing;
    // "" for a swap whose picture could not be read.
    std::vector<UString> swapPaths;
    bool created = false;
    // Picks the model path in render and tells release what to free.
    bool modelLoaded = false;
    Vao vao;
    // Owned on the shape path only.
    std::unique_ptr<MaterialColorPhong3d> material;
    std::vector<DirectionalLight> defaultDirectionalLights;
    std::vector<PointLight> defaultPointLights;
    // Never filled: no scene supplies spot lights.
    std::vector<SpotLight> spotLights;
    CameraTarget camera;
    std::unique_ptr<Model3d> model;
    // Shared with the window's other parts that draw models.
    std::shared_ptr<ShaderProgram> modelShader;
    // Index of the swap last applied since reset; -1 means none.
    int currentSwap = -1;
};

namespace reg_Object3d {

// Stores the creator and the reference text under "halix.object3d". The static flag below runs it
// during static initialization.
bool registerObject3d()
{
    DemoPartFactory::instance().creators["halix.object3d"] =
        [](const DemoPaths* paths, const JsonPath& partJson, int jsonOrder, double startOffset,
           int priorityOffset) -> DemoPart* {
        // Each call makes a new part that is not yet created; create must run before render.
        return new Object3d(paths, partJson, jsonOrder, startOffset, priorityOffset);
    };
    DemoPartReference::instance().meanings["halix.object3d"] = {
        "one 3D object (a model file, or a cube or sphere) lit by a scene's lights or its own.",
        {
            {"scene", "The scene (demo file's \"scenes\") whose lights light the object; \"\": a default light set."},
            {"camera",
             "The camera (demo file's \"cameras\") it is seen through; \"\": the scene's camera, else the part's own."},
            {"shape", "\"cube\" or \"sphere\" (letter case ignored; anything else is a cube), drawn when no model is "
                      "named or it cannot be loaded."},
            {"size", "Edge lengths of the cube, or diameters of the sphere."},
            {"color", "Colour of the cube or sphere."},
            {"specular", "Specular colour of the cube or sphere."},
            {"shininess", "Specular exponent of the cube or sphere."},
            {"ambient", "Ambient light share of the cube or sphere, 0..1."},
            {"position", "Where the object stands (world units)."},
            {"rotation", "Turns about x, y and z in degrees (applied z, then x, then y)."},
            {"scale", "Scale along x, y and z."},
            {"model", "A model file (glTF, OBJ) in the models folder; \"\": the built-in shape."},
            {"clip",
             "The model's animation clip to play, by name (one the model does not have is an error); \"\": none."},
            {"tonemap", "Tone mapping of a model: \"none\", \"reinhard\", anything else ACES (letter case ignored)."},
            {"textureSwaps", "Base-colour textures of a model swapped in at given part times."},
            {"textureSwaps[].time", "Part time of the swap, in seconds."},
            {"textureSwaps[].source", "The image, in the textures folder; read when the part is made (one that "
                                      "cannot be read gives an ERROR line and is no swap)."},
        }};
    return true;
}

// Initializing this flag is what runs the registration at start-up.
static const bool registered_Object3d = registerObject3d();

} // namespace reg_Object3d

} // namespace Halix
