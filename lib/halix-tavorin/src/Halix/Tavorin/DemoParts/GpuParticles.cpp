// "halix.gpuparticles": a particle fountain on the GPU, its emitter and launch velocity moved along
// keyframe tracks, stepped by the bounded frame step and drawn through a registered camera or the
// part's own.
#include <Halix/Camera/CameraTarget.h>
#include <Halix/Image/ColorGenerator.h>
#include <Halix/Math/Vector3Keyframes.h>
#include <Halix/Param/ClearParam.h>
#include <Halix/Particle/GpuParticleParams.h>
#include <Halix/Particle/GpuParticleSystem.h>
#include <Halix/Render/BlendMode.h>
#include <Halix/Render/Render.h>
#include <Halix/System/Exceptions.h>
#include <Halix/System/JsonHelper3d.h>
#include <Halix/Tavorin/Player/DemoPart.h>
#include <Halix/Tavorin/Player/DemoPartFactory.h>
#include <Halix/Tavorin/Player/DemoPartReference.h>
#include <Halix/Tavorin/Scene/SceneRegistry.h>
#include <Halix/Tavorin/Settings/DemoFileCheck.h>

#include "FrameStep.h"
#include "PartRenderState.h"

#include <epoxy/gl.h>

#include <memory>
#include <utility>

namespace Halix {

namespace {

// The largest step handed to the simulation: a seek or a stall never fires a burst.
constexpr float maxStepSeconds = 0.1f;

} // namespace

// The constructor reads every parameter, and create builds the GPU particle system and the part's
// own camera. render steps the simulation and draws it each frame. destroy, called by the
// destructor and by move assignment, releases both only while created is true.
class GpuParticles : public DemoPart {
public:
    GpuParticles(const DemoPaths* paths, const JsonPath& partJson, int jsonOrder, double startOffset,
                 int priorityOffset)
        : DemoPart(paths, partJson, jsonOrder, startOffset, priorityOffset)
        , clearParam(ClearFlag::ColorDepth, RgbaColorfKeyframes(ColorGenerator::getColor(ColorRgb(0))))
        , emitterPosition(Vector3f(0.0f, 0.0f, 0.0f))
        , velocity(Vector3f(0.0f, 2.5f, 0.0f))
    {
        const JsonPath params = partJson.getAttribute("params", false);
        // The scene and camera names are kept with the params path and the file name, so that
        // create can report a name that matches nothing.
        sceneName = params.readString("scene", false, "");
        cameraName = params.readString("camera", false, "");
        paramsPath = params.currentPath;
        demoFileName = params.fileName;
        // clearParam is still parsed, with its black default, but it is used only when "clear" is
        // written.
        clearGiven = params.isDefined("clear");
        clearParam = ClearParam::parseAttributeAsObject(params, "clear", false, clearParam);
        const GpuParticleParams defaults;
        particleParams.maxParticles = params.readInt("maxParticles", false, defaults.maxParticles);
        // The particle system's own bound, refused here with the member's path rather than at create.
        const double givenMaxParticles = params.isNumber("maxParticles")
                                             ? params.readNumberd("maxParticles", false, defaults.maxParticles)
                                             : defaults.maxParticles;
        // The bound is checked on the number as written, before any integer conversion. So
        // 2000000, 0 and NaN all fail the check.
        if (!(givenMaxParticles >= 1.0 && givenMaxParticles <= 1048576.0)) {
            DemoFileCheck::reportInvalidValue(params.currentPath, "maxParticles", givenMaxParticles,
                                              "from 1 to 1048576 particles", params.fileName);
            // A check reads on with the default, so that create does not report the count again.
            particleParams.maxParticles = defaults.maxParticles;
        }
        // Every missing member keeps the GpuParticleParams default.
        particleParams.emitterPositionSpread =
            params.readVector3fArrayFormat("emitterPositionSpread", false, defaults.emitterPositionSpread);
        particleParams.velocitySpread = params.readVector3fArrayFormat("velocitySpread", false, defaults.velocitySpread);
        particleParams.gravity = params.readVector3fArrayFormat("gravity", false, defaults.gravity);
        particleParams.lifeMin = params.readNumberf("lifeMin", false, defaults.lifeMin);
        particleParams.lifeMax = params.readNumberf("lifeMax", false, defaults.lifeMax);
        particleParams.sizeStart = params.readNumberf("sizeStart", false, defaults.sizeStart);
        particleParams.sizeEnd = params.readNumberf("sizeEnd", false, defaults.sizeEnd);
        particleParams.colorStart = params.readColor("colorStart", false, defaults.colorStart);
        particleParams.colorEnd = params.readColor("colorEnd", false, defaults.colorEnd);
        particleParams.blend = JsonHelper::readBlendMode(params, "blend", false, defaults.blend);
        // By default the emitter stays at the origin and particles are launched at 2.5 units per
        // second straight up.
        emitterPosition = params.readVector3fKeyframes("emitterPosition", false, emitterPosition);
        velocity = params.readVector3fKeyframes("velocity", false, velocity);
        texture = params.readString("texture", false, "");
    }

    GpuParticles(GpuParticles&& other)
        : DemoPart(std::move(other))
        , sceneName(std::move(other.sceneName))
        , cameraName(std::move(other.cameraName))
        , paramsPath(other.paramsPath)
        , demoFileName(other.demoFileName)
        , clearParam(std::move(other.clearParam))
        , clearGiven(other.clearGiven)
        , particleParams(other.particleParams)
        , emitterPosition(std::move(other.emitterPosition))
        , velocity(std::move(other.velocity))
        , texture(std::move(other.texture))
        , created(other.created)
        , particleSystem(std::move(other.particleSystem))
        , camera(std::move(other.camera))
        , lastTime(other.lastTime)
    {
        // With created false, the moved-from destructor does not destroy the camera or the
        // particle system that moved out of it.
        other.created = false;
    }

    // The target's own particle system and camera are released first.
    GpuParticles& operator=(GpuParticles&& other)
    {
        if (this != &other) {
            GpuParticles::destroy();
            sceneName = std::move(other.sceneName);
            cameraName = std::move(other.cameraName);
            paramsPath = other.paramsPath;
            demoFileName = other.demoFileName;
            clearParam = std::move(other.clearParam);
            clearGiven = other.clearGiven;
            particleParams = other.particleParams;
            emitterPosition = std::move(other.emitterPosition);
            velocity = std::move(other.velocity);
            texture = std::move(other.texture);
            created = other.created;
            particleSystem = std::move(other.particleSystem);
            camera = std::move(other.camera);
            lastTime = other.lastTime;
            other.created = false;
        }
        return *this;
    }

    ~GpuParticles() override { GpuParticles::destroy(); }

    void create(IWindowOpengl& window) override
    {
        HALIX_ASSERT_MSG("halix-tavorin", isCreated() == false, "Already created!");
        // Each camera or scene name that is not known is handed to DemoFileCheck::report with the
        // file name.
        for (const std::string& mistake : SceneRegistry::instance().findUnknownNames(cameraName, sceneName, paramsPath)) {
            DemoFileCheck::report(IllegalFormatException("halix-tavorin", mistake, __PRETTY_FUNCTION__, __FILE__,
                                                         __LINE__, demoFileName.c_str()));
        }
        // The first parameters come from the emitter and velocity tracks at time 0.
        const GpuParticleParams params = paramsAt(0.0f);
        auto system = std::make_unique<GpuParticleSystem>();
        // The texture name is joined to the textures folder. An empty name passes an empty path.
        system->create(window, params, paths->pathShadersHalix(),
                       texture.isEmpty() ? UString() : paths->pathTextures() + texture);
        particleSystem = std::move(system);
        // getInstanceStr keeps the camera name distinct for each instance of the part.
        camera.create(&window, UString("Tavorin/GpuParticles/owncam.") + getInstanceStr(), false);
        // created is set first because reset asserts it.
        created = true;
        reset(window);
    }

    void reset(IWindowOpengl&) override
    {
        HALIX_ASSERT_MSG("halix-tavorin", isCreated() == true, "DemoPart must be created before calling reset()");
        // The part's own camera looks from (0, 2, 8) at (0, 1, 0), with y as up.
        camera.reset(Vector3f(0.0f, 2.0f, 8.0f), Vector3f(0.0f, 1.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f));
        camera.setProjectionPerspective(50.0f, Range<float>(0.1f, 1000.0f));
        camera.setPosition(Vector3f(0.0f, 2.0f, 8.0f));
        camera.setTarget(Vector3f(0.0f, 1.0f, 0.0f));
        // The next render steps from time 0, so its step is the part time capped at 0.1 s.
        lastTime = 0.0f;
    }

    void destroy() override
    {
        // The guard makes destroy harmless when it is called again or on a moved-from part.
        if (!created) {
            return;
        }
        camera.destroy();
        particleSystem.reset();
        created = false;
    }

    bool isCreated() const override { return created; }

    void render(IWindowOpengl& window, const FrameTimestamp& timestamp) override
    {
        const float t = PartRenderState::partTime(timestamp);
        // Example: with lastTime at 1.0, t = 1.5 gives a step of 0.1 and t = 0.9 gives a step of
        // 0. Either way lastTime becomes t.
        const float dt = FrameStep::next(t, lastTime, maxStepSeconds);
        // A null result means the names resolve to nothing, and the part's own camera is used.
        ICamera* drawCamera = SceneRegistry::instance().resolveCamera(cameraName, sceneName);
        if (drawCamera == nullptr) {
            drawCamera = &camera;
        }
        if (clearGiven) {
            Render::clearScreen(clearParam.flag, clearParam.color.getValueInterpolated(t));
        }
        // The polygon mode is global GL state, so it is set to filled before every draw.
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        // update and render use the same parameters, so the simulation and the drawing agree on
        // this frame's emitter.
        const GpuParticleParams params = paramsAt(t);
        particleSystem->update(dt, t, params);
        particleSystem->render(window, *drawCamera, params);
    }

private:
    // The stored parameters with the emitter position and velocity of the tracks at `seconds`.
    GpuParticleParams paramsAt(float seconds) const
    {
        GpuParticleParams params = particleParams;
        // Only the emitter position and the velocity follow tracks; the other parameters stay as
        // read.
        params.emitterPosition = emitterPosition.getValueInterpolated(seconds);
        params.velocity = velocity.getValueInterpolated(seconds);
        return params;
    }

    UString sceneName;
    UString cameraName;
    // Where the names are, for the error of one that names nothing.
    UString paramsPath;
    UString demoFileName;
    ClearParam clearParam;
    // Only a "clear" written in the file makes the part clear.
    bool clearGiven = false;
    GpuParticleParams particleParams;
    Vector3fKeyframes emitterPosition;
    Vector3fKeyframes velocity;
    // Relative to the textures folder; empty: no texture.
    UString texture;
    bool created = false;
    // Owned by the part; it is empty until create and is reset by destroy.
    std::unique_ptr<GpuParticleSystem> particleSystem;
    CameraTarget camera;
    // The part time seen by the last render, which FrameStep::next advances.
    float lastTime = 0.0f;
};

namespace reg_GpuParticles {

bool registerGpuParticles()
{
    // Runs during static initialisation, as for the other parts.
    DemoPartFactory::instance().creators["halix.gpuparticles"] =
        [](const DemoPaths* paths, const JsonPath& partJson, int jsonOrder, double startOffset,
           int priorityOffset) -> DemoPart* {
        return new GpuParticles(paths, partJson, jsonOrder, startOffset, priorityOffset);
    };
    // The reference text for each parameter, matching the members the constructor reads.
    DemoPartReference::instance().meanings["halix.gpuparticles"] = {
        "a particle fountain on the graphics processor with keyframed emitter and velocity.",
        {
            {"scene", "The scene whose camera is used when \"camera\" is empty."},
            {"camera",
             "The camera (demo file's \"cameras\") it is seen through; \"\": the scene's, else the part's own."},
            {"maxParticles", "Particles alive at most, 1..1048576."},
            {"emitterPositionSpread", "Random spread around the emitter, per axis."},
            {"velocitySpread", "Random spread of the launch velocity, per axis."},
            {"gravity", "Acceleration, units per second squared."},
            {"lifeMin", "Shortest life, seconds."},
            {"lifeMax", "Longest life, seconds."},
            {"sizeStart", "Particle size at birth."},
            {"sizeEnd", "Particle size at death."},
            {"colorStart", "Colour at birth."},
            {"colorEnd", "Colour at death (blended over the life)."},
            {"emitterPosition", "Where particles are born."},
            {"velocity", "Launch velocity."},
            {"texture", "A sprite image in the textures folder; \"\": round soft dots."},
        }};
    return true;
}

// Initialising this constant runs the registration when the library is loaded.
static const bool registered_GpuParticles = registerGpuParticles();

} // namespace reg_GpuParticles

} // namespace Halix
