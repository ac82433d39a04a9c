/*
 * Builds a stone pyramid vertex array, a texture and a shader once in create, then draws them
 * every frame with values from the shared beat clock. The camera position comes from
 * getCameraPosition and the model matrix from getSpinMatrix. Both are pure functions of the part's
 * parameters and the beat state, so render only gathers uniforms and issues one draw. The move
 * operations hand over every GPU object and clear the source's created flag, so only one instance
 * ever releases them. A static registration makes the part available under "tellvik.pyramid".
 */
#include "halixdemo/Pyramid.h"

#include "halixdemo/BeatStep.h"
#include "scenes/StonePyramid.h"

#include <Halix/Gpu/TextureParameters.h>
#include <Halix/Image/AspectRatio.h>
#include <Halix/Image/RgbaColorf.h>
#include <Halix/Render/BlendMode.h>
#include <Halix/Render/Opengl.h>
#include <Halix/Render/Render.h>
#include <Halix/System/Exceptions.h>
#include <Halix/System/Logger.h>
#include <Halix/Tavorin/Beat/BeatClock.h>
#include <Halix/Tavorin/Player/DemoPartFactory.h>
#include <Halix/Tavorin/Player/DemoPartReference.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

namespace Halix {

namespace {

// The layer count and stone size passed to StonePyramid::generatePyramid in create; the registered
// description counts 4901 stones for these values.
constexpr int layerCount = 50;
const Vector3f stoneSize(1.27f, 0.71f, 1.27f);

} // namespace

Pyramid::Pyramid(const DemoPaths* paths, const JsonPath& json, int jsonOrder, double startOffset, int priorityOffset)
    : DemoPart(paths, json, jsonOrder, startOffset, priorityOffset)
    , pyramid("tellvik/Pyramid")
{
    // Every parameter is optional: each read falls back to the member's initialiser when the key
    // is absent.
    const JsonPath params = json.getAttribute("params", false);
    // The default texture name is noted before the read below can overwrite textureFile.
    noteDefaultFile("texture", textureFile);
    textureFile = params.readString("texture", false, textureFile);
    cameraStart = params.readVector3fArrayFormat("cameraStart", false, cameraStart);
    cameraEnd = params.readVector3fArrayFormat("cameraEnd", false, cameraEnd);
    cameraTarget = params.readVector3fArrayFormat("cameraTarget", false, cameraTarget);
    fov = params.readNumberf("fov", false, fov);
    zoomWobble = params.readNumberf("zoomWobble", false, zoomWobble);
    lightDir = params.readVector3fArrayFormat("lightDir", false, lightDir);
    alpha = params.readNumberf("alpha", false, alpha);
    alphaBeat = params.readNumberf("alphaBeat", false, alphaBeat);
    noise = params.readNumberf("noise", false, noise);
    noiseBeat = params.readNumberf("noiseBeat", false, noiseBeat);
    spinStart = params.readNumberd("spinStart", false, spinStart);
    spinDegrees = params.readNumberf("spinDegrees", false, spinDegrees);
    spinEveryBeats = params.readInt("spinEveryBeats", false, spinEveryBeats);
    // The warning is given only when the spin would otherwise be on, since a negative spinStart
    // already disables it.
    if (spinEveryBeats <= 0 && spinStart >= 0.0) {
        // A step of no beats never steps: the pyramid stays still, which the author is told of.
        LOG_WARNING("demo", "\"" << params.fileName.c_str() << "\": " << params.currentPath.c_str()
                                  << ".spinEveryBeats is " << spinEveryBeats << ", below 1; the pyramid does not spin");
    }
    spinAxis = params.readVector3fArrayFormat("spinAxis", false, spinAxis);
    spinTurnFraction = params.readNumberf("spinTurnFraction", false, spinTurnFraction);
    // The instance string keeps each pyramid's vertex array id distinct when the part appears more
    // than once.
    pyramid.setId(UString("tellvik/Pyramid/") + getInstanceStr());
}

Pyramid::Pyramid(Pyramid&& other)
    : DemoPart(std::move(other))
    , textureFile(std::move(other.textureFile))
    , cameraStart(other.cameraStart)
    , cameraEnd(other.cameraEnd)
    , cameraTarget(other.cameraTarget)
    , fov(other.fov)
    , zoomWobble(other.zoomWobble)
    , lightDir(other.lightDir)
    , alpha(other.alpha)
    , alphaBeat(other.alphaBeat)
    , noise(other.noise)
    , noiseBeat(other.noiseBeat)
    , spinStart(other.spinStart)
    , spinDegrees(other.spinDegrees)
    , spinEveryBeats(other.spinEveryBeats)
    , spinAxis(other.spinAxis)
    , spinTurnFraction(other.spinTurnFraction)
    , created(other.created)
    , camera(std::move(other.camera))
    , pyramid(std::move(other.pyramid))
    , shader(std::move(other.shader))
    , texture(std::move(other.texture))
{
    // With created cleared, the moved-from part's destructor skips destroy and cannot release the
    // GPU objects now owned here.
    other.created = false;
}

Pyramid& Pyramid::operator=(Pyramid&& other)
{
    if (this != &other) {
        // This part's own GPU objects are released first, because the assignments below overwrite
        // their handles.
        destroy();
        DemoPart::operator=(std::move(other));
        textureFile = std::move(other.textureFile);
        cameraStart = other.cameraStart;
        cameraEnd = other.cameraEnd;
        cameraTarget = other.cameraTarget;
        fov = other.fov;
        zoomWobble = other.zoomWobble;
        lightDir = other.lightDir;
        alpha = other.alpha;
        alphaBeat = other.alphaBeat;
        noise = other.noise;
        noiseBeat = other.noiseBeat;
        spinStart = other.spinStart;
        spinDegrees = other.spinDegrees;
        spinEveryBeats = other.spinEveryBeats;
        spinAxis = other.spinAxis;
        spinTurnFraction = other.spinTurnFraction;
        created = other.created;
        camera = std::move(other.camera);
        pyramid = std::move(other.pyramid);
        shader = std::move(other.shader);
        texture = std::move(other.texture);
        other.created = false;
    }
    return *this;
}

Pyramid::~Pyramid()
{
    // Qualified so this class's destroy runs; it does nothing for a part that was never created or
    // was moved from.
    Pyramid::destroy();
}

void Pyramid::create(IWindowOpengl& window)
{
    HALIX_ASSERT_MSG("demo", isCreated() == false, "Already created!");
    camera.create(&window, UString("tellvik/Pyramid/camera.") + getInstanceStr(), false);
    StonePyramid::generatePyramid(pyramid, layerCount, stoneSize);

    const TextureParameters parameters("tellvik.pyramid.diffuse", TexturePixelFormat::Rgb,
                                       MinFilter::NearestMipmapLinear, MagFilter::Linear, WrapStyle::Repeat,
                                       WrapStyle::Repeat, false);
    texture.createFromFile(window, findFile(DemoPaths::Folder::Textures, textureFile), parameters,
                           TexturePixelFormat::Auto, false, AspectRatio());

    // The stones' array is bound while the shader is built and linked, and unbound afterwards, so
    // no vertex array is left bound when create returns.
    pyramid.bind();
    shader.createFromFiles(findFile(DemoPaths::Folder::Shaders, "pyramid.330.vert"),
                           findFile(DemoPaths::Folder::Shaders, "pyramid.330.frag"), true);
    shader.linkProgram();
    Vao::unbind();

    // The flag is set before reset, because reset asserts that the part is created.
    created = true;
    reset(window);
}

void Pyramid::reset(IWindowOpengl&)
{
    HALIX_ASSERT_MSG("demo", isCreated() == true, "DemoPart must be created before calling reset()");
    camera.reset(cameraStart, cameraTarget, Vector3f(0.0f, 1.0f, 0.0f));
    // The near and far planes are 0.5 and 3000.
    camera.setProjectionPerspective(fov, Range<float>(0.5f, 3000.0f));
}

void Pyramid::destroy()
{
    // Because of this check, destroy can be called repeatedly, for example by the destructor after
    // an explicit destroy.
    if (!created) {
        return;
    }
    texture.destroy();
    shader.destroy();
    pyramid.destroy();
    camera.destroy();
    created = false;
}

bool Pyramid::isCreated() const
{
    return created;
}

const Vao& Pyramid::getStones() const
{
    return pyramid;
}

// Progress is the share of the part's duration. For example, 5 s into a 20 s part gives 0.25. A
// zero or negative duration gives 0 instead of a division by zero.
Vector3f Pyramid::getCameraPosition(double seconds, float pulse) const
{
    const double duration = getDurationSeconds();
    const float progress = duration > 0.0 ? static_cast<float>(seconds / duration) : 0.0f;
    return BeatStep::dolly(cameraStart, cameraEnd, progress, zoomWobble, pulse);
}

Matrix4x4f Pyramid::getSpinMatrix(const BeatState& state) const
{
    // The negated comparisons make a NaN spinStart, bpm or time fall into the no-spin case as
    // well.
    if (!(spinStart >= 0.0) || spinEveryBeats <= 0 || !(state.bpm > 0.0) || !(state.time >= spinStart)) {
        return Matrix4x4f::Identity();
    }
    // A zero-length or non-finite axis has no direction to turn about: no spin rather than NaN.
    const float length = std::sqrt(spinAxis.x * spinAxis.x + spinAxis.y * spinAxis.y + spinAxis.z * spinAxis.z);
    if (!(length > 0.0f) || !std::isfinite(length)) {
        return Matrix4x4f::Identity();
    }
    // Converts seconds to spin steps on the beat grid. At 120 bpm with spinEveryBeats 4 and
    // beatOffset 0, one step passes every 2 s.
    const auto steps = [&](double seconds) {
        return (seconds - state.beatOffset) * state.bpm / 60.0 / static_cast<double>(spinEveryBeats);
    };
    // The first turn starts at the first step boundary at or after spinStart. Example: spinStart 5
    // s gives steps(5) = 2.5, which rounds up to 3, so the turn begins at 6 s.
    const double firstStep = std::ceil(steps(spinStart));
    // The clamp at 0 holds the pyramid still between spinStart and that first boundary.
    const double u = std::max(0.0, steps(state.time) - firstStep);
    const double completed = std::floor(u);
    // The turn is squeezed into the first spinTurnFraction of each step, then the pyramid holds
    // its position until the next step. The 0.01 floor keeps a zero or negative fraction from
    // dividing by zero.
    const float f = BeatStep::clamp01(
        static_cast<float>((u - completed) / std::max(static_cast<double>(spinTurnFraction), 0.01)));
    // Smoothstep easing, which starts and ends each turn with zero speed.
    const float eased = f * f * (3.0f - 2.0f * f);
    // Converts degrees to radians. Example with the numbers above: at 6.22 s, u = 0.11 and f =
    // 0.5, so eased = 0.5 and the angle is 45°. From 6.44 s until 8 s the angle stays at 90°.
    const float angle = (static_cast<float>(completed) + eased) * spinDegrees * 0.017453292f;

    // The matrix translates to cameraTarget, rotates about the normalised axis and translates
    // back, so the rotation pivots on the point the camera looks at.
    Matrix4x4f matrix = Matrix4x4f::Identity();
    matrix.translate(cameraTarget);
    matrix.rotate(angle, Vector3f(spinAxis.x / length, spinAxis.y / length, spinAxis.z / length));
    matrix.translate(Vector3f(-cameraTarget.x, -cameraTarget.y, -cameraTarget.z));
    return matrix;
}

void Pyramid::render(IWindowOpengl& window, const FrameTimestamp& time)
{
    const BeatState& s = BeatClock::instance().state();
    // t is taken as seconds since the part's start; uTime below adds getStartSeconds to it.
    const double t = static_cast<double>(time.elapsed.asMicroseconds()) / 1000000.0;
    camera.setTarget(cameraTarget);
    camera.setPosition(getCameraPosition(t, s.pulse));
    const double start = getStartSeconds();
    const float kick = BeatStep::clamp01(s.kickFollow);

    Render::clearScreen(RgbaColorf(0.0f, 0.0f, 0.0f, 0.0f), false, true);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    // Translucent blending is needed for the opacity below 1, which uAlpha gives by default.
    Opengl::blend(BlendMode::Transcluent);

    shader.useProgram();
    shader.setUniform("view", camera.getViewMatrix(), false);
    shader.setUniform("projection", camera.getProjectionMatrix(), false);
    shader.setUniform("model", getSpinMatrix(s), false);
    window.setActiveTextureUnit(0);
    shader.setUniformi("uTex", 0, false);
    texture.bind();
    shader.setUniform("uLightDir", lightDir, false);
    // With the defaults, the opacity is 0.4 between beats and 0.8 at a full kick of 1. The result
    // is clamped to the range 0 to 1.
    shader.setUniformf("uAlpha", BeatStep::clamp01(alpha + alphaBeat * kick), false);
    // With the defaults, the noise is 0.3 between beats and 0.3 × (1 + 1.6) = 0.78 at a full kick.
    shader.setUniformf("uNoise", noise * (1.0f + noiseBeat * kick), false);
    shader.setUniformf("uTime", static_cast<float>(start + t), false);

    pyramid.render();

    // Blending is turned back off so later parts start without it.
    Opengl::blend(BlendMode::None);
}

namespace reg_Pyramid {

// Maps the type name to a constructor and records the reference text and the files the part reads.
bool registerPyramid()
{
    DemoPartFactory::instance().creators["tellvik.pyramid"] =
        [](const DemoPaths* paths, const JsonPath& json, int jsonOrder, double startOffset,
           int priorityOffset) -> DemoPart* { return new Pyramid(paths, json, jsonOrder, startOffset, priorityOffset); };
    DemoPartReference::instance().meanings["tellvik.pyramid"] = {
        "a pyramid of 4901 stones spun in steps on the beat.",
        {
            {"texture", "The stones' image, in the textures folder."},
            {"cameraStart", "Camera position at the part's start."},
            {"cameraEnd", "Camera position at the part's end."},
            {"cameraTarget", "The point the camera looks at (and the spin's centre)."},
            {"fov", "Vertical field of view, degrees."},
            {"zoomWobble", "How far the beat pulse wobbles the camera."},
            {"lightDir", "Direction the light shines in."},
            {"alpha", "Opacity between beats."},
            {"alphaBeat", "Opacity added by the kick."},
            {"noise", "Shader noise between beats."},
            {"noiseBeat", "Shader noise added by the kick."},
            {"spinStart", "Demo time the spinning starts, seconds; negative: no spin."},
            {"spinDegrees", "Turn per step, degrees."},
            {"spinEveryBeats", "Beats per step; 0 or less: no spin."},
            {"spinAxis", "Axis of the turn; zero-length: no spin."},
            {"spinTurnFraction", "Share of a step spent turning."},
        }};
    DemoPartReference::instance().files["tellvik.pyramid"] =
        "Files it reads: textures `../tellvik/sandstone-bw-256.jpg` (the default of texture); shaders "
        "`pyramid.330.vert`, `pyramid.330.frag`.";
    return true;
}

// Runs the registration during static initialisation, before any demo script is read.
static const bool registered_Pyramid = registerPyramid();

} // namespace reg_Pyramid

} // namespace Halix
