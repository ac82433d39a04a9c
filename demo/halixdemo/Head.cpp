/*
 * A demo part that draws a loaded model with the engine's PBR vertex shader and the demo's head
 * fragment shader. It turns the model to a new pseudo-random orientation every "beatsPerTurn"
 * beats and moves the camera from "cameraStart" to "cameraEnd" over the part's duration, wobbled
 * by the beat pulse. The constructor only reads parameters; create builds the camera, model,
 * shader and one directional light, then calls reset to place the camera. Each render reads the
 * shared BeatClock state, recomputes light direction and model matrix, and draws. The model is a
 * raw owned pointer, released by destroy and handed over by the move operations.
 */
#include "halixdemo/Head.h"

#include "halixdemo/BeatStep.h"

#include <Halix/Image/RgbaColorf.h>
#include <Halix/Material/LightUniforms.h>
#include <Halix/Render/BlendMode.h>
#include <Halix/Render/Opengl.h>
#include <Halix/Render/Render.h>
#include <Halix/System/Exceptions.h>
#include <Halix/System/Logger.h>
#include <Halix/Tavorin/Beat/BeatClock.h>
#include <Halix/Tavorin/Player/DemoPartFactory.h>
#include <Halix/Tavorin/Player/DemoPartReference.h>

#include <epoxy/gl.h>

#include <cstring>
#include <utility>
#include <vector>

namespace Halix {

namespace {

// Angles are given in degrees and multiplied by this before each rotate call.
constexpr float degreesToRadians = 0.017453292f;

// Same length and the same letters, ASCII case ignored.
bool equalsIgnoringCase(const UString& text, const char* word)
{
    const char* a = text.c_str();
    if (std::strlen(a) != std::strlen(word)) {
        return false;
    }
    for (; *a != '\0'; ++a, ++word) {
        const char x = (*a >= 'A' && *a <= 'Z') ? static_cast<char>(*a - 'A' + 'a') : *a;
        if (x != *word) {
            return false;
        }
    }
    return true;
}

} // namespace

Head::Head(const DemoPaths* paths, const JsonPath& json, int jsonOrder, double startOffset, int priorityOffset)
    : DemoPart(paths, json, jsonOrder, startOffset, priorityOffset)
{
    // Every key is optional: each read passes the member's current value as the fallback for a
    // missing key.
    const JsonPath params = json.getAttribute("params", false);
    // Called while modelFile still holds its in-class value, before the parameter can replace it.
    noteDefaultFile("model", modelFile);
    modelFile = params.readString("model", false, modelFile);
    pivot = params.readVector3fArrayFormat("pivot", false, pivot);
    position = params.readVector3fArrayFormat("position", false, position);
    scale = params.readNumberf("scale", false, scale);
    cameraStart = params.readVector3fArrayFormat("cameraStart", false, cameraStart);
    cameraEnd = params.readVector3fArrayFormat("cameraEnd", false, cameraEnd);
    cameraTarget = params.readVector3fArrayFormat("cameraTarget", false, cameraTarget);
    fov = params.readNumberf("fov", false, fov);
    zoomWobble = params.readNumberf("zoomWobble", false, zoomWobble);
    baseYaw = params.readNumberf("baseYaw", false, baseYaw);
    yawRange = params.readNumberf("yawRange", false, yawRange);
    pitchRange = params.readNumberf("pitchRange", false, pitchRange);
    rollRange = params.readNumberf("rollRange", false, rollRange);
    beatsPerTurn = params.readInt("beatsPerTurn", false, beatsPerTurn);
    noise = params.readNumberf("noise", false, noise);
    harsh = params.readNumberf("harsh", false, harsh);
    lightFrontBias = params.readNumberf("lightFrontBias", false, lightFrontBias);
    alpha = params.readNumberf("alpha", false, alpha);
    const UString tonemapName = params.readString("tonemap", false, "aces");
    // "none" gives 0, "reinhard" 1, and any other text, including an empty or misspelt one, 2; the
    // number goes to the shader as "uTonemap".
    tonemap = equalsIgnoringCase(tonemapName, "none") ? 0 : equalsIgnoringCase(tonemapName, "reinhard") ? 1 : 2;
}

Head::Head(Head&& other)
    : DemoPart(std::move(other))
    , modelFile(std::move(other.modelFile))
    , pivot(other.pivot)
    , position(other.position)
    , scale(other.scale)
    , cameraStart(other.cameraStart)
    , cameraEnd(other.cameraEnd)
    , cameraTarget(other.cameraTarget)
    , fov(other.fov)
    , zoomWobble(other.zoomWobble)
    , baseYaw(other.baseYaw)
    , yawRange(other.yawRange)
    , pitchRange(other.pitchRange)
    , rollRange(other.rollRange)
    , beatsPerTurn(other.beatsPerTurn)
    , noise(other.noise)
    , harsh(other.harsh)
    , lightFrontBias(other.lightFrontBias)
    , tonemap(other.tonemap)
    , alpha(other.alpha)
    , created(other.created)
    , camera(std::move(other.camera))
    , model(other.model)
    , shader(std::move(other.shader))
    , directionalLights(std::move(other.directionalLights))
    , pointLights(std::move(other.pointLights))
{
    // The source gives up the model pointer and its created flag, so its destructor's destroy
    // returns early and cannot free the model now owned here.
    other.created = false;
    other.model = nullptr;
}

Head& Head::operator=(Head&& other)
{
    if (this != &other) {
        // This part's own GL objects and model are released before the other's are taken over;
        // after destroy the model is null, so the delete does nothing then.
        destroy();
        delete model;
        DemoPart::operator=(std::move(other));
        modelFile = std::move(other.modelFile);
        pivot = other.pivot;
        position = other.position;
        scale = other.scale;
        cameraStart = other.cameraStart;
        cameraEnd = other.cameraEnd;
        cameraTarget = other.cameraTarget;
        fov = other.fov;
        zoomWobble = other.zoomWobble;
        baseYaw = other.baseYaw;
        yawRange = other.yawRange;
        pitchRange = other.pitchRange;
        rollRange = other.rollRange;
        beatsPerTurn = other.beatsPerTurn;
        noise = other.noise;
        harsh = other.harsh;
        lightFrontBias = other.lightFrontBias;
        tonemap = other.tonemap;
        alpha = other.alpha;
        created = other.created;
        camera = std::move(other.camera);
        model = other.model;
        shader = std::move(other.shader);
        directionalLights = std::move(other.directionalLights);
        pointLights = std::move(other.pointLights);
        other.created = false;
        other.model = nullptr;
    }
    return *this;
}

Head::~Head()
{
    // Qualified call to this class's destroy; it returns at once for a part that was never created
    // or was moved from.
    Head::destroy();
}

void Head::create(IWindowOpengl& window)
{
    // create must not run twice without destroy in between.
    HALIX_ASSERT_MSG("demo", isCreated() == false, "Already created!");
    camera.create(&window, UString("tellvik/Head/camera.") + getInstanceStr(), false);

    model = new Model3d(UString("tellvik/Head/model.") + getInstanceStr());
    const UString modelPath = findFile(DemoPaths::Folder::Models, modelFile);
    // An empty name and a failed load both leave model null; render then skips drawing, and the
    // shader is never built, since it is used only with a model.
    if (modelFile.isEmpty()) {
        // Drawn as no model, as one that cannot be loaded.
        LOG_ERROR("demo", emptyFileNameText("model") << " Nothing is drawn. [" << settings->fileName << "]");
        delete model;
        model = nullptr;
    } else if (!model->createFromFile(window, modelPath)) {
        LOG_INFO("demo", "Head failed to load model \"" << modelPath << "\"");
        delete model;
        model = nullptr;
    } else {
        // Shader creation is tied to a successful model load.
        shader.createFromFiles(paths->pathShadersHalix() + "render/model/modelpbr3d.330.vert",
                               findFile(DemoPaths::Folder::Shaders, "head.330.frag"), true);
        shader.linkProgram();
    }

    // A single directional light facing -Z; render overwrites its direction every frame through
    // getLightDirection. No point lights are used.
    directionalLights.clear();
    DirectionalLight light;
    light.direction = Vector3f(0.0f, 0.0f, -1.0f);
    light.ambient = RgbaColorf(0.08f, 0.09f, 0.12f, 1.0f);
    light.diffuse = RgbaColorf(1.0f, 1.0f, 1.05f, 1.0f);
    light.specular = RgbaColorf(0.35f, 0.35f, 0.45f, 1.0f);
    directionalLights.push_back(light);
    pointLights.clear();

    // created is set before reset because reset asserts isCreated.
    created = true;
    reset(window);
}

void Head::reset(IWindowOpengl&)
{
    HALIX_ASSERT_MSG("demo", isCreated() == true, "DemoPart must be created before calling reset()");
    // The camera starts at cameraStart, looking at cameraTarget with +Y up; near and far planes
    // are fixed at 0.05 and 1000.
    camera.reset(cameraStart, cameraTarget, Vector3f(0.0f, 1.0f, 0.0f));
    camera.setProjectionPerspective(fov, Range<float>(0.05f, 1000.0f));
}

void Head::destroy()
{
    if (!created) {
        return;
    }
    delete model;
    model = nullptr;
    shader.destroy();
    camera.destroy();
    directionalLights.clear();
    pointLights.clear();
    created = false;
}

bool Head::isCreated() const
{
    return created;
}

int32_t Head::getTonemap() const
{
    return tonemap;
}

Matrix4x4f Head::getModelMatrix(const BeatState& state) const
{
    // All beats within one step of beatsPerTurn give the same step, so the head holds an
    // orientation until the next turn. Seeds step*5+1, +2, +3 give each axis its own value: step 2
    // uses 11, 12 and 13.
    const uint32_t step = static_cast<uint32_t>(BeatStep::stepIndex(BeatStep::beatIndex(state), beatsPerTurn));
    const float yaw = BeatStep::unitSigned(step * 5u + 1u) * yawRange + baseYaw;
    const float pitch = BeatStep::unitSigned(step * 5u + 2u) * pitchRange;
    const float roll = BeatStep::unitSigned(step * 5u + 3u) * rollRange;

    // Read from the last call back, a vertex is shifted so the pivot sits at the origin, scaled,
    // rotated by roll, pitch, then yaw, and placed with the pivot at position.
    Matrix4x4f matrix = Matrix4x4f::Identity();
    matrix.translate(position);
    matrix.rotate(yaw * degreesToRadians, Vector3f(0.0f, 1.0f, 0.0f));
    matrix.rotate(pitch * degreesToRadians, Vector3f(1.0f, 0.0f, 0.0f));
    matrix.rotate(roll * degreesToRadians, Vector3f(0.0f, 0.0f, 1.0f));
    matrix.scale(scale);
    matrix.translate(Vector3f(-pivot.x, -pivot.y, -pivot.z));
    return matrix;
}

Vector3f Head::getLightDirection(const BeatState& state) const
{
    // The light changes every beat, not every turn; its x and y come from seeds beat*5+11 and +12,
    // and z is fixed at -lightFrontBias, so larger values push it further along -Z.
    const uint32_t beat = static_cast<uint32_t>(BeatStep::beatIndex(state));
    return Vector3f(BeatStep::unitSigned(beat * 5u + 11u), BeatStep::unitSigned(beat * 5u + 12u), -lightFrontBias);
}

void Head::setModelLights(ShaderProgram& shader, const std::vector<DirectionalLight>& directionalLights,
                          const std::vector<PointLight>& pointLights)
{
    // Built once; the upload takes spot lights too, and this part has none.
    static const std::vector<SpotLight> noSpotLights;
    LightUniforms::upload(shader, directionalLights, pointLights, noSpotLights);
}

void Head::render(IWindowOpengl& window, const FrameTimestamp& time)
{
    const BeatState& s = BeatClock::instance().state();
    // t is seconds since the part started and p the fraction of its duration: 3 s into a 12 s part
    // gives p = 0.25. A duration of zero or less keeps p at 0, holding the camera at cameraStart.
    const double t = static_cast<double>(time.elapsed.asMicroseconds()) / 1000000.0;
    const double duration = getDurationSeconds();
    float p = duration > 0.0 ? static_cast<float>(t / duration) : 0.0f;
    camera.setTarget(cameraTarget);
    camera.setPosition(BeatStep::dolly(cameraStart, cameraEnd, p, zoomWobble, s.pulse));

    if (!directionalLights.empty()) {
        directionalLights.front().direction = getLightDirection(s);
    }
    const Matrix4x4f modelMatrix = getModelMatrix(s);

    Render::clearScreen(RgbaColorf(0.0f, 0.0f, 0.0f, 0.0f), false, true);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    // Opacity below 0.999 blends over earlier parts; otherwise the head is drawn opaque.
    Opengl::blend(alpha < 0.999f ? BlendMode::Transcluent : BlendMode::None);

    // With no model nothing is drawn, but the clear and depth state above still apply.
    if (model != nullptr) {
        const double start = getStartSeconds();
        shader.useProgram();
        shader.setUniform("view", camera.getViewMatrix(), false);
        shader.setUniform("projection", camera.getProjectionMatrix(), false);
        shader.setUniform("viewPos", camera.getPosition(), false);
        setModelLights(shader, directionalLights, pointLights);
        shader.setUniformi("uTonemap", tonemap, false);
        shader.setUniformf("alpha", alpha, false);
        shader.setUniformf("uNoise", noise, false);
        shader.setUniformf("uHarsh", harsh, false);
        // The shader gets demo time, part-relative t plus the part's start, so noise does not
        // restart at each part.
        shader.setUniformf("uTime", static_cast<float>(t + start), false);
        // Built once, not on every frame.
        static const UString modelUniform("model");
        model->render(window, shader, modelMatrix, modelUniform);
    }

    // Blend state is reset after drawing, so later parts start with blending off and the default
    // add equation.
    glDisable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
}

namespace reg_Head {

// Registers the factory under "tellvik.head" together with the parameter and file descriptions.
bool registerHead()
{
    DemoPartFactory::instance().creators["tellvik.head"] =
        [](const DemoPaths* paths, const JsonPath& json, int jsonOrder, double startOffset,
           int priorityOffset) -> DemoPart* { return new Head(paths, json, jsonOrder, startOffset, priorityOffset); };
    DemoPartReference::instance().meanings["tellvik.head"] = {
        "a glTF head in physically based shading, turning on the beat.",
        {
            {"model", "The model file, in the models folder."},
            {"pivot", "The model point it turns about."},
            {"position", "Where the pivot stands."},
            {"scale", "Uniform scale."},
            {"cameraStart", "Camera position at the part's start."},
            {"cameraEnd", "Camera position at the part's end."},
            {"cameraTarget", "The point the camera looks at."},
            {"fov", "Vertical field of view, degrees."},
            {"zoomWobble", "How far the beat pulse wobbles the camera."},
            {"baseYaw", "Yaw all turns are around, degrees."},
            {"yawRange", "Largest random yaw away from baseYaw, degrees."},
            {"pitchRange", "Largest random pitch, degrees."},
            {"rollRange", "Largest random roll, degrees."},
            {"beatsPerTurn", "Beats between two turns."},
            {"noise", "Shader noise strength."},
            {"harsh", "Contrast of the lighting."},
            {"lightFrontBias", "How much the random light favours the front."},
            {"alpha", "Opacity; below 0.999 the head blends over earlier parts."},
            {"tonemap", "\"none\", \"reinhard\", anything else ACES (letter case ignored)."},
        }};
    DemoPartReference::instance().files["tellvik.head"] =
        "Files it reads: models `head.glb` (the default of model); shaders `head.330.frag`.";
    return true;
}

// Runs registerHead during static initialisation, so the part type is known before any demo script
// is read.
static const bool registered_Head = registerHead();

} // namespace reg_Head

} // namespace Halix
