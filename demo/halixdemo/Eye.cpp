/*
 * Draws a window-sized quad with a shader whose gaze offset jumps with the beat, faded in and out
 * over the part's span. The constructor reads optional parameters over the member defaults. create
 * builds the quad, shader and camera and must come before reset and render; destroy releases them,
 * guarded by the created flag that the moves hand over. Each render reads the process-wide
 * BeatClock state, takes the gaze from the beat index and the opacity from alpha and getFade, and
 * restores the depth and blend state it changed. A static initializer registers the part under
 * "tellvik.eye" together with its parameter descriptions.
 */
#include "halixdemo/Eye.h"

#include "halixdemo/BeatStep.h"

#include <Halix/Image/RgbaColorf.h>
#include <Halix/Math/Matrix4x4f.h>
#include <Halix/Render/BlendMode.h>
#include <Halix/Render/Opengl.h>
#include <Halix/Render/ShaderAttribute.h>
#include <Halix/Render/VaoGenerator.h>
#include <Halix/System/Exceptions.h>
#include <Halix/Tavorin/Beat/BeatClock.h>
#include <Halix/Tavorin/Player/DemoPartFactory.h>
#include <Halix/Tavorin/Player/DemoPartReference.h>

#include <epoxy/gl.h>

#include <algorithm>

namespace Halix {

Eye::Eye(const DemoPaths* paths, const JsonPath& json, int jsonOrder, double startOffset, int priorityOffset)
    : DemoPart(paths, json, jsonOrder, startOffset, priorityOffset)
    , quad("tellvik/Eye")
{
    // The default file names are noted before params may replace them.
    noteDefaultFile("shaderFrag", fragmentShaderFile);
    noteDefaultFile("shaderVert", vertexShaderFile);
    const JsonPath params = json.getAttribute("params", false);
    // Each read is optional and falls back to the current member value, so an absent key keeps the
    // member's initial value.
    fragmentShaderFile = params.readString("shaderFrag", false, fragmentShaderFile);
    vertexShaderFile = params.readString("shaderVert", false, vertexShaderFile);
    gazeAmount = params.readNumberf("gazeAmount", false, gazeAmount);
    gazeEveryBeats = params.readInt("gazeEveryBeats", false, gazeEveryBeats);
    musicOffset = params.readNumberd("musicOffset", false, musicOffset);
    fadeIn = params.readNumberf("fadeIn", false, fadeIn);
    fadeOut = params.readNumberf("fadeOut", false, fadeOut);
    alpha = params.readNumberf("alpha", false, alpha);
    // The quad's id gets the instance string as a suffix, so each instance of the part has its own
    // id.
    quad.setId(UString("tellvik/Eye/") + getInstanceStr());
}

Eye::Eye(Eye&& other)
    : DemoPart(std::move(other))
    , fragmentShaderFile(std::move(other.fragmentShaderFile))
    , vertexShaderFile(std::move(other.vertexShaderFile))
    , gazeAmount(other.gazeAmount)
    , gazeEveryBeats(other.gazeEveryBeats)
    , musicOffset(other.musicOffset)
    , fadeIn(other.fadeIn)
    , fadeOut(other.fadeOut)
    , alpha(other.alpha)
    , created(other.created)
    , shader(std::move(other.shader))
    , quad(std::move(other.quad))
    , camera(std::move(other.camera))
{
    // The moved-from part must no longer count as created; otherwise its destructor's destroy()
    // would release the resources this part now holds.
    other.created = false;
}

Eye& Eye::operator=(Eye&& other)
{
    if (this != &other) {
        // This part's own resources are released before the moved ones overwrite them; the
        // self-check keeps a self-move from destroying what it would keep.
        destroy();
        DemoPart::operator=(std::move(other));
        fragmentShaderFile = std::move(other.fragmentShaderFile);
        vertexShaderFile = std::move(other.vertexShaderFile);
        gazeAmount = other.gazeAmount;
        gazeEveryBeats = other.gazeEveryBeats;
        musicOffset = other.musicOffset;
        fadeIn = other.fadeIn;
        fadeOut = other.fadeOut;
        alpha = other.alpha;
        created = other.created;
        shader = std::move(other.shader);
        quad = std::move(other.quad);
        camera = std::move(other.camera);
        other.created = false;
    }
    return *this;
}

Eye::~Eye()
{
    // The call is qualified, so it goes to this class's destroy even though destroy is virtual.
    Eye::destroy();
}

void Eye::create(IWindowOpengl& window)
{
    HALIX_ASSERT_MSG("demo", isCreated() == false, "Already created!");
    const Vector2f r = window.getRenderResolution();
    // The quad spans the full render resolution and is centred at half of it.
    VaoGenerator::quad2d(quad, r, Vector2f(r.x * 0.5f, r.y * 0.5f), 1, RgbaColorf(1.0f, 0.5f, 0.2f, 1.0f), false);
    quad.bind();

    shader.createFromFiles(findFile(DemoPaths::Folder::Shaders, vertexShaderFile),
                           findFile(DemoPaths::Folder::Shaders, fragmentShaderFile), false);
    // Attribute locations take effect only when the program is linked, so the binding must come
    // before linkProgram.
    shader.bindAttribLocation(ShaderAttribute::Position);
    shader.linkProgram();

    camera.create(&window, UString("tellvik/Eye/camera.") + getInstanceStr(), false);
    // created is set before reset because reset asserts that the part is created.
    created = true;
    reset(window);
}

void Eye::reset(IWindowOpengl&)
{
    HALIX_ASSERT_MSG("demo", isCreated() == true, "DemoPart must be created before calling reset()");
    // The camera looks from z = 3 at the origin. render uses only its view matrix and takes the
    // projection from BeatStep::pixelProjection.
    camera.reset(Vector3f(0.0f, 0.0f, 3.0f), Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f));
    camera.setProjectionOrthographic(Range<float>(0.001f, 10.0f));
}

void Eye::destroy()
{
    // A second call, or a call on a moved-from part, returns here, so both the destructor and
    // operator= can call destroy.
    if (!created) {
        return;
    }
    camera.destroy();
    shader.destroy();
    quad.destroy();
    created = false;
}

bool Eye::isCreated() const
{
    return created;
}

float Eye::getFade(double seconds) const
{
    const float tf = static_cast<float>(seconds);
    const float duration = static_cast<float>(getDurationSeconds());
    float f = 1.0f;
    // Fade-in ramps up linearly: with fadeIn 2 s, t = 0.5 gives 0.25.
    if (fadeIn > 0.0f && fadeIn > tf) {
        f = tf / fadeIn;
    }
    // Fade-out ramps down to the part's end: with duration 10 s and fadeOut 2 s, t = 9 gives 0.5.
    // Past the end, or on NaN, g is held at 0; where both fades overlap, the smaller value wins.
    if (fadeOut > 0.0f && tf > duration - fadeOut) {
        float g = (duration - tf) / fadeOut;
        if (!(g > 0.0f)) {
            g = 0.0f;
        }
        f = std::min(g, f);
    }
    return f;
}

Vector2f Eye::getGaze(const BeatState& state) const
{
    // The beat index is grouped into steps of gazeEveryBeats beats, and the gaze depends only on
    // the step, not on the time within it.
    const uint32_t step = static_cast<uint32_t>(BeatStep::stepIndex(BeatStep::beatIndex(state), gazeEveryBeats));
    // x and y use different arguments derived from the step (step 3 gives 16 and 17), computed in
    // unsigned arithmetic that wraps; y is scaled to 0.8 of gazeAmount.
    return Vector2f(BeatStep::unitSigned(step * 5u + 1u) * gazeAmount,
                    BeatStep::unitSigned(step * 5u + 2u) * gazeAmount * 0.8f);
}

void Eye::render(IWindowOpengl& window, const FrameTimestamp& time)
{
    const BeatState& s = BeatClock::instance().state();
    // This gives part-local seconds from microseconds; iTime adds the part's start and musicOffset
    // on top.
    const double t = static_cast<double>(time.elapsed.asMicroseconds()) / 1000000.0;
    const double start = getStartSeconds();
    const float fade = getFade(t);

    // The overlay is drawn with translucent blending and without depth test or depth writes, so it
    // lies over whatever was drawn before it.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    Opengl::blend(BlendMode::Transcluent);

    shader.useProgram();
    const Vector2f r = window.getRenderResolution();
    shader.setUniform("iResolution", Vector3f(r.x, r.y, 0.0f), false);
    shader.setUniformf("iTime", static_cast<float>(start + t + musicOffset), false);
    shader.setUniform("model", Matrix4x4f::Identity(), false);
    shader.setUniform("view", camera.getViewMatrix(), false);
    shader.setUniform("projection", BeatStep::pixelProjection(r), false);
    shader.setUniform("uGaze", getGaze(s), false);
    shader.setUniformf("uBeat", BeatStep::clamp01(s.kickFollow), false);
    shader.setUniformf("uAlpha", BeatStep::clamp01(alpha * fade), false);

    quad.render();

    // Blending is switched off, and depth testing is restored with LEQUAL and writes on, undoing
    // the state changes this part made.
    Opengl::blend(BlendMode::None);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
}

namespace reg_Eye {

bool registerEye()
{
    // The factory maps the type name "tellvik.eye" to a creator that builds an Eye from the given
    // arguments.
    DemoPartFactory::instance().creators["tellvik.eye"] =
        [](const DemoPaths* paths, const JsonPath& json, int jsonOrder, double startOffset,
           int priorityOffset) -> DemoPart* { return new Eye(paths, json, jsonOrder, startOffset, priorityOffset); };
    DemoPartReference::instance().meanings["tellvik.eye"] = {
        "a shader-drawn eye whose gaze jumps on the beat.",
        {
            {"shaderFrag", "The fragment shader, in the shaders folder."},
            {"shaderVert", "The vertex shader, in the shaders folder."},
            {"gazeAmount", "How far the gaze jumps."},
            {"gazeEveryBeats", "Beats between two jumps."},
            {"musicOffset", "Seconds added to the shader's \"iTime\"."},
            {"fadeIn", "Fade-in at the part's start, seconds; 0 or less: none."},
            {"fadeOut", "Fade-out at the part's end, seconds; 0 or less: none."},
            {"alpha", "Opacity."},
        }};
    DemoPartReference::instance().files["tellvik.eye"] =
        "Files it reads: shaders `beatsync.330.vert` and `eye.330.frag` (the defaults of shaderVert and "
        "shaderFrag).";
    return true;
}

// Initialising this static runs registerEye during the static initialization of this file's
// objects, so no other code has to call it.
static const bool registered_Eye = registerEye();

} // namespace reg_Eye

} // namespace Halix
