/*
 * A demo part, registered under "tellvik.beatsync", that draws one quad through a shader fed each
 * frame from the shared BeatClock's state. The constructor reads the optional params, whose
 * fallbacks are the members' current values, and sorts a time-ordered pattern schedule. `create`
 * loads the clock from this part's beats file only when nothing has loaded it yet, then builds the
 * quad, the program and the camera and calls `reset`. `destroy` releases them once, guarded by
 * `created`. The moves hand `created` over and clear it in the source, so a moved-from part frees
 * nothing.
 */
#include "halixdemo/BeatSync.h"

#include "halixdemo/BeatStep.h"

#include <Halix/Image/RgbaColorf.h>
#include <Halix/Math/Matrix4x4f.h>
#include <Halix/Render/Render.h>
#include <Halix/Render/ShaderAttribute.h>
#include <Halix/Render/VaoGenerator.h>
#include <Halix/System/Exceptions.h>
#include <Halix/System/JsonPathArray.h>
#include <Halix/System/Logger.h>
#include <Halix/Tavorin/Beat/BeatClock.h>
#include <Halix/Tavorin/Player/DemoPartFactory.h>
#include <Halix/Tavorin/Player/DemoPartReference.h>

#include <epoxy/gl.h>

#include <algorithm>

namespace Halix {

BeatSync::BeatSync(const DemoPaths* paths, const JsonPath& partJson, int jsonOrder, double startOffset,
                   int priorityOffset)
    : DemoPart(paths, partJson, jsonOrder, startOffset, priorityOffset)
    , quad("tellvik/BeatSync")
{
    // The default names are noted before the params below may replace them.
    noteDefaultFile("shaderFrag", fragmentShaderFile);
    noteDefaultFile("shaderVert", vertexShaderFile);
    // Each read returns its third argument when the key is absent, so a missing param keeps the
    // member's value.
    const JsonPath params = partJson.getAttribute("params", false);
    beatsFileName = params.readString("beats", false, beatsFileName);
    fragmentShaderFile = params.readString("shaderFrag", false, fragmentShaderFile);
    vertexShaderFile = params.readString("shaderVert", false, vertexShaderFile);
    kickPulse = params.readNumberf("kickPulse", false, kickPulse);
    strobe = params.readNumberf("strobe", false, strobe);
    colorShift = params.readNumberf("colorShift", false, colorShift);
    pattern = params.readInt("pattern", false, pattern);
    for (const JsonPath& entry : params.readItems("patternSchedule").array) {
        const int32_t entryPattern = entry.readInt("pattern", true, 0);
        const double entryTime = entry.readNumberd("time", true, 0.0);
        // Entries are stored as (time, pattern), so the pair ordering sorts by time first and by
        // pattern on equal times.
        patternSchedule.emplace_back(entryTime, entryPattern);
    }
    // The schedule is sorted so that getScheduledPattern can stop at the first entry later than
    // the time asked.
    std::sort(patternSchedule.begin(), patternSchedule.end());
    quad.setId(UString("tellvik/BeatSync/") + fragmentShaderFile);
}

BeatSync::BeatSync(BeatSync&& other)
    : DemoPart(std::move(other))
    , beatsFileName(std::move(other.beatsFileName))
    , fragmentShaderFile(std::move(other.fragmentShaderFile))
    , vertexShaderFile(std::move(other.vertexShaderFile))
    , kickPulse(other.kickPulse)
    , strobe(other.strobe)
    , colorShift(other.colorShift)
    , pattern(other.pattern)
    , patternSchedule(std::move(other.patternSchedule))
    , created(other.created)
    , program(std::move(other.program))
    , quad(std::move(other.quad))
    , camera(std::move(other.camera))
{
    // Cleared so that only this part's destructor destroys the GPU objects now held here.
    other.created = false;
}

BeatSync& BeatSync::operator=(BeatSync&& other)
{
    if (this != &other) {
        // This part's own objects are released first, since the assignments below overwrite their
        // handles.
        destroy();
        DemoPart::operator=(std::move(other));
        beatsFileName = std::move(other.beatsFileName);
        fragmentShaderFile = std::move(other.fragmentShaderFile);
        vertexShaderFile = std::move(other.vertexShaderFile);
        kickPulse = other.kickPulse;
        strobe = other.strobe;
        colorShift = other.colorShift;
        pattern = other.pattern;
        patternSchedule = std::move(other.patternSchedule);
        created = other.created;
        program = std::move(other.program);
        quad = std::move(other.quad);
        camera = std::move(other.camera);
        other.created = false;
    }
    return *this;
}

BeatSync::~BeatSync()
{
    // Does nothing for a part that was never created or was moved from.
    BeatSync::destroy();
}

void BeatSync::create(IWindowOpengl& window)
{
    HALIX_ASSERT_MSG("demo", isCreated() == false, "Already created!");

    BeatClock& clock = BeatClock::instance();
    // A clock loaded elsewhere is kept as it is; this part's beats file is only used when no clock
    // has been loaded.
    if (!clock.isLoaded() && !beatsFileName.isEmpty()) {
        LOG_INFO("demo", "BeatSync bootstrapping BeatClock from \"" << beatsFileName << "\"");
        clock.load(findFile(DemoPaths::Folder::Music, beatsFileName));
    }
    // The part is still built without beats and renders with whatever state the clock reports.
    if (!clock.isLoaded()) {
        LOG_INFO("demo", "BeatSync: no beats loaded (set general.beats or a \"beats\" param) - inert");
    }

    const Vector2f r = window.getRenderResolution();
    // The quad is sized to the render resolution and centred at its middle, which matches the
    // pixel space that pixelProjection maps to -1..1.
    VaoGenerator::quad2d(quad, r, Vector2f(r.x * 0.5f, r.y * 0.5f), 1, RgbaColorf(1.0f, 0.5f, 0.2f, 1.0f), false);
    quad.bind();

    program.createFromFiles(findFile(DemoPaths::Folder::Shaders, vertexShaderFile),
                            findFile(DemoPaths::Folder::Shaders, fragmentShaderFile), false);
    // The attribute location must be bound before linking, because GL applies bindAttribLocation
    // only when a program is linked.
    program.bindAttribLocation(ShaderAttribute::Position);
    program.linkProgram();

    camera.create(&window, UString("tellvik/BeatSync/camera.") + getInstanceStr(), false);
    created = true;
    // Called last, because reset asserts that `created` is already true.
    reset(window);
}

void BeatSync::reset(IWindowOpengl&)
{
    HALIX_ASSERT_MSG("demo", isCreated() == true, "DemoPart must be created before calling reset()");
    camera.reset(Vector3f(0.0f, 0.0f, 3.0f), Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f));
    camera.setProjectionOrthographic(Range<float>(0.001f, 10.0f));
}

void BeatSync::destroy()
{
    if (!created) {
        return;
    }
    camera.destroy();
    program.destroy();
    quad.destroy();
    created = false;
}

bool BeatSync::isCreated() const
{
    return created;
}

// Example: for the schedule {(0, 2), (10, 5)}, 4 s gives 2 and 12 s gives 5. A time before the
// first entry, such as -1 s, also gives the front's 2. A NaN time fails the comparison at once and
// keeps the front.
int32_t BeatSync::getScheduledPattern(double seconds) const
{
    if (patternSchedule.empty()) {
        return pattern;
    }
    int32_t result = patternSchedule.front().second;
    for (const std::pair<double, int32_t>& entry : patternSchedule) {
        if (!(seconds >= entry.first)) {
            break;
        }
        result = entry.second;
    }
    return result;
}

void BeatSync::render(IWindowOpengl& window, const FrameTimestamp&)
{
    const BeatState& s = BeatClock::instance().state();

    Render::clearScreen(RgbaColorf(0.0f, 0.0f, 0.0f, 1.0f), true, true);
    // The quad covers the frame alone, so depth testing, depth writes and blending are turned off
    // for it. Only the depth state is restored after drawing.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);

    program.useProgram();
    const Vector2f r = window.getRenderResolution();
    program.setUniform("iResolution", Vector3f(r.x, r.y, 0.0f), false);
    program.setUniformf("iTime", static_cast<float>(s.time), false);
    program.setUniform("model", Matrix4x4f::Identity(), false);
    program.setUniform("view", camera.getViewMatrix(), false);
    program.setUniform("projection", BeatStep::pixelProjection(r), false);
    program.setUniformf("uKick", s.kickFollow, false);
    program.setUniformf("uMid", s.mid, false);
    program.setUniformf("uHigh", s.high, false);
    program.setUniformf("uBeatPulse", s.pulse, false);
    program.setUniformf("uBarPhase", s.barPhase, false);
    // The shift grows with the bar: at bar 4 with a colorShift of 1, the value is 4 * 1 * 0.11 =
    // 0.44.
    program.setUniformf("uColorShift", static_cast<float>(s.bar) * colorShift * 0.11f, false);
    program.setUniformf("uKickAmt", kickPulse, false);
    program.setUniformf("uStrobe", strobe, false);
    program.setUniformi("uBar", s.bar, false);
    program.setUniformi("uBeatInBar", s.beatInBar, false);
    program.setUniformi("uVariant", getScheduledPattern(s.time), false);

    quad.render();

    // Depth testing and writes are turned back on with LEQUAL for whatever renders next; blending
    // stays disabled.
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
}

namespace reg_BeatSync {

bool registerBeatSync()
{
    // The creator is assigned by key, so a later registration under the same name replaces it.
    DemoPartFactory::instance().creators["tellvik.beatsync"] =
        [](const DemoPaths* paths, const JsonPath& partJson, int jsonOrder, double startOffset,
           int priorityOffset) -> DemoPart* {
        return new BeatSync(paths, partJson, jsonOrder, startOffset, priorityOffset);
    };
    DemoPartReference::instance().meanings["tellvik.beatsync"] = {
        "a full-frame shader driven by the beat clock and a pattern schedule.",
        {
            {"beats", "A beats file in the music folder, loaded when the demo names none."},
            {"shaderFrag", "The fragment shader, in the shaders folder."},
            {"shaderVert", "The vertex shader, in the shaders folder."},
            {"kickPulse", "How strongly the kick drives the picture."},
            {"strobe", "How strongly the beat flashes the picture."},
            {"colorShift", "How far the colours shift with the bars."},
            {"pattern", "The pattern drawn when the schedule is empty; -1 lets the shader choose."},
            {"patternSchedule", "Pattern changes over demo time."},
            {"patternSchedule[].pattern", "The pattern from \"time\" on."},
            {"patternSchedule[].time", "Demo time of the change, seconds."},
        }};
    DemoPartReference::instance().files["tellvik.beatsync"] =
        "Files it reads: shaders `beatsync.330.vert` and `beatsync.330.frag` (the defaults of shaderVert and "
        "shaderFrag).";
    return true;
}

// The initializer runs registerBeatSync when this file's statics are initialized; the value itself
// is otherwise unused.
static const bool registered_BeatSync = registerBeatSync();

} // namespace reg_BeatSync

} // namespace Halix
