// "lumbrix.snake": one procedural snake. A flat grid is bent by the vertex shader into a wavy body
// travelling along a path; every shape and colour choice is a uniform of "snake.330.vert" /
// "snake.330.frag" in the demo's shader folder. With a positive "outlineWidth" an enlarged copy
// is drawn first with its front faces culled, so only a rim in "outlineColor" stays around the
// body drawn after it.
#include <Halix/Camera/CameraFps.h>
#include <Halix/Image/RgbaColorf.h>
#include <Halix/Math/Range.h>
#include <Halix/Math/Vector3.h>
#include <Halix/Render/ShaderProgram.h>
#include <Halix/Render/Vao.h>
#include <Halix/Render/VaoGenerator.h>
#include <Halix/System/Exceptions.h>
#include <Halix/Tavorin/Player/DemoPart.h>
#include <Halix/Tavorin/Player/DemoPartFactory.h>
#include <Halix/Tavorin/Player/DemoPartReference.h>

#include <epoxy/gl.h>

#include <utility>

namespace Halix {

namespace {

// Tag passed to HALIX_ASSERT_MSG in create and reset.
constexpr const char* component = "demo";

} // namespace

// Holds the params as plain fields with their defaults, and the GPU objects as the camera, vaoBody
// and program. The created flag decides whether destroy has anything to release. The constructor
// only reads JSON, create builds the GPU objects, and render only sets GL state and uniforms
// before drawing the one grid once or twice.
class Snake : public DemoPart {
public:
    Snake(const DemoPaths* paths, const JsonPath& json, int jsonOrder, double startOffset, int priorityOffset)
        : DemoPart(paths, json, jsonOrder, startOffset, priorityOffset)
        , vaoBody("Snake::vaoBody")
    {
        // The "params" object is optional. Each read passes the field's current value as its
        // default, so a missing key keeps the initializer below: with no "radius", radius stays
        // 0.42.
        const JsonPath params = json.getAttribute("params", false);
        radius = params.readNumberf("radius", false, radius);
        bodyLength = params.readNumberf("bodyLength", false, bodyLength);
        amplitude = params.readNumberf("amplitude", false, amplitude);
        waveLength = params.readNumberf("waveLength", false, waveLength);
        speed = params.readNumberf("speed", false, speed);
        startX = params.readNumberf("startX", false, startX);
        depthWobble = params.readNumberf("depthWobble", false, depthWobble);
        patternRepeats = params.readNumberf("patternRepeats", false, patternRepeats);
        outlineWidth = params.readNumberf("outlineWidth", false, outlineWidth);
        pathDrift = params.readNumberf("pathDrift", false, pathDrift);
        pathDriftY = params.readNumberf("pathDriftY", false, pathDriftY);
        pathAmpX = params.readNumberf("pathAmpX", false, pathAmpX);
        pathFreqX = params.readNumberf("pathFreqX", false, pathFreqX);
        pathPhaseX = params.readNumberf("pathPhaseX", false, pathPhaseX);
        pathPhaseY = params.readNumberf("pathPhaseY", false, pathPhaseY);
        baseY = params.readNumberf("baseY", false, baseY);
        baseZ = params.readNumberf("baseZ", false, baseZ);
        eyes = params.readBool("eyes", false, eyes);
        pattern = params.readBool("pattern", false, pattern);
        glint = params.readNumberf("glint", false, glint);
        bodyColor = params.readColor("bodyColor", false, bodyColor);
        patternColor = params.readColor("patternColor", false, patternColor);
        bellyColor = params.readColor("bellyColor", false, bellyColor);
        outlineColor = params.readColor("outlineColor", false, outlineColor);
        // Read in array format. The camera's orientation is fixed by reset; only its position
        // comes from this param.
        cameraPosition = params.readVector3fArrayFormat("cameraPosition", false, cameraPosition);
    }

    // DemoPart is moved first, then takeOver copies the params and takes the GPU objects. The
    // source ends with created false, so its destructor releases nothing.
    Snake(Snake&& other) : DemoPart(std::move(other)) { takeOver(other); }

    // The self-assignment guard matters, because destroy followed by a move from itself would
    // leave nothing. This part's own GPU objects are released before the moved ones overwrite
    // them.
    virtual Snake& operator=(Snake&& other)
    {
        if (this != &other) {
            destroy();
            DemoPart::operator=(std::move(other));
            takeOver(other);
        }
        return *this;
    }

    // Calls this class's destroy. A never-created or moved-from snake returns at once.
    ~Snake() override { Snake::destroy(); }

    // The camera is created outside the try, so it exists before anything that can throw. If the
    // grid or the shader fails, release drops all three objects and rethrows with created still
    // false. created is set before reset because reset asserts it.
    void create(IWindowOpengl& window) override
    {
        HALIX_ASSERT_MSG(component, isCreated() == false, "Already created!");
        this->window = &window;
        camera.create(&window, UString("Snake/camera.") + getInstanceStr(), false);
        try {
            // A fixed flat grid of 220 by 28 cells. The vertex shader does all the bending, so no
            // mesh depends on the params.
            VaoGenerator::gridPlane3d(vaoBody, Vector2f(0.05f, 0.05f), Vector2i(220, 28), Vector2f(1.0f, 1.0f),
                                      Vector3f(0.0f, 0.0f, 0.0f), 31, RgbaColorf(1.0f, 1.0f, 1.0f, 1.0f));
            vaoBody.bind();
            program.createFromFiles(findFile(DemoPaths::Folder::Shaders, "snake.330.vert"),
                                    findFile(DemoPaths::Folder::Shaders, "snake.330.frag"), true);
            program.linkProgram();
            Vao::unbind();
        } catch (...) {
            release();
            throw;
        }
        created = true;
        reset(window);
    }

    // Resets the camera to the origin with y up, yaw -90 and pitch 0, then moves it to
    // cameraPosition. The projection is 60 degrees with near 0.1 and far 100.
    void reset(IWindowOpengl&) override
    {
        HALIX_ASSERT_MSG(component, isCreated() == true, "DemoPart must be created before calling reset()");
        camera.reset(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f), -90.0f, 0.0f);
        camera.setPosition(cameraPosition);
        camera.setProjectionPerspective(60.0f, Range<float>(0.1f, 100.0f));
    }

    // Does nothing unless created, so repeated calls and the destructor's call are harmless.
    void destroy() override
    {
        if (!created) {
            return;
        }
        release();
        created = false;
    }

    bool isCreated() const override { return created; }

    // Part time in seconds from microseconds. The head's arc position is speed times t plus
    // startX: at t = 2.5 with the defaults, 2.5 × 1.65 − 13 gives uHeadArc −8.875.
    void render(IWindowOpengl&, const FrameTimestamp& time) override
    {
        const float t = static_cast<float>(static_cast<double>(time.elapsed.asMicroseconds()) / 1000000.0);

        // Sets depth test with GL_LEQUAL, blending off and culling on for both passes. The end of
        // render turns culling and depth testing off again and leaves blending off.
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glBlendEquation(GL_FUNC_ADD);
        glEnable(GL_CULL_FACE);

        program.useProgram();
        program.setUniform("view", camera.getViewMatrix(), true);
        program.setUniform("projection", camera.getProjectionMatrix(), true);
        program.setUniformf("uHeadArc", t * speed + startX, true);
        program.setUniformf("uBodyLength", bodyLength, true);
        program.setUniformf("uRadius", radius, true);
        program.setUniformf("uAmpY", amplitude, true);
        // Converts the wavelength into an angular frequency of 2π / waveLength: the default 5.5
        // gives about 1.1424.
        program.setUniformf("uFreqY", 6.2831855f / waveLength, true);
        program.setUniformf("uPhaseY", pathPhaseY, true);
        program.setUniformf("uDrift", pathDrift, true);
        program.setUniformf("uDriftY", pathDriftY, true);
        program.setUniformf("uAmpX", pathAmpX, true);
        program.setUniformf("uFreqX", pathFreqX, true);
        program.setUniformf("uPhaseX", pathPhaseX, true);
        program.setUniformf("uBaseY", baseY, true);
        program.setUniformf("uBaseZ", baseZ, true);
        program.setUniformf("uDepthWobble", depthWobble, true);
        program.setUniformf("uPatternRepeats", patternRepeats, true);
        // Booleans reach the shader as floats, 1.0 or 0.0.
        program.setUniformf("uEyes", eyes ? 1.0f : 0.0f, true);
        program.setUniformf("uPattern", pattern ? 1.0f : 0.0f, true);
        program.setUniformf("uGlint", glint, true);
        program.setUniform("uCameraPos", camera.getPosition(), true);
        // Only the RGB parts of the colours are passed; their alpha values play no part.
        program.setUniformRgb("uBodyColor", bodyColor, true);
        program.setUniformRgb("uPatternColor", patternColor, true);
        program.setUniformRgb("uBellyColor", bellyColor, true);
        program.setUniformRgb("uOutlineColor", outlineColor, true);

        // Skipped when outlineWidth is zero or negative. The outline pass sets its own expand and
        // pass uniforms, and with front faces culled only the far side of the enlarged copy is
        // drawn.
        if (outlineWidth > 0.0f) {
            glCullFace(GL_FRONT);
            program.setUniformf("uOutlineExpand", outlineWidth, true);
            program.setUniformf("uOutlinePass", 1.0f, true);
            vaoBody.render();
        }
        // Expand and pass are written every frame, even without an outline pass. This way the body
        // pass never inherits the outline values left in the program by the pass before.
        glCullFace(GL_BACK);
        program.setUniformf("uOutlineExpand", 0.0f, true);
        program.setUniformf("uOutlinePass", 0.0f, true);
        vaoBody.render();

        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
    }

private:
    // Releases in the reverse order of creation. It is shared by create's failure path and
    // destroy, and it leaves created to the caller.
    void release()
    {
        program.destroy();
        vaoBody.destroy();
        camera.destroy();
    }

    // Copies every param, then exchanges created and window so the source reads as never created
    // and has no window. The camera, grid and program are moved, so only this object owns them.
    void takeOver(Snake& other)
    {
        radius = other.radius;
        bodyLength = other.bodyLength;
        amplitude = other.amplitude;
        waveLength = other.waveLength;
        speed = other.speed;
        startX = other.startX;
        depthWobble = other.depthWobble;
        patternRepeats = other.patternRepeats;
        outlineWidth = other.outlineWidth;
        pathDrift = other.pathDrift;
        pathDriftY = other.pathDriftY;
        pathAmpX = other.pathAmpX;
        pathFreqX = other.pathFreqX;
        pathPhaseX = other.pathPhaseX;
        pathPhaseY = other.pathPhaseY;
        baseY = other.baseY;
        baseZ = other.baseZ;
        eyes = other.eyes;
        pattern = other.pattern;
        glint = other.glint;
        bodyColor = other.bodyColor;
        patternColor = other.patternColor;
        bellyColor = other.bellyColor;
        outlineColor = other.outlineColor;
        cameraPosition = other.cameraPosition;
        created = std::exchange(other.created, false);
        window = std::exchange(other.window, nullptr);
        camera = std::move(other.camera);
        vaoBody = std::move(other.vaoBody);
        program = std::move(other.program);
    }

    float radius = 0.42f;
    float bodyLength = 10.0f;
    float amplitude = 1.7f;
    float waveLength = 5.5f;
    float speed = 1.65f;
    float startX = -13.0f;
    float depthWobble = 0.5f;
    float patternRepeats = 26.0f;
    float outlineWidth = 0.055f;
    float pathDrift = 1.0f;
    float pathDriftY = 0.0f;
    float pathAmpX = 0.0f;
    float pathFreqX = 0.35f;
    float pathPhaseX = 0.0f;
    float pathPhaseY = 0.0f;
    float baseY = 0.0f;
    float baseZ = 0.0f;
    bool eyes = true;
    bool pattern = true;
    float glint = 1.0f;
    RgbaColorf bodyColor{0.0f, 0.64f, 0.26f, 1.0f};
    RgbaColorf patternColor{0.0f, 0.18f, 0.54f, 1.0f};
    RgbaColorf bellyColor{0.99f, 0.96f, 0.82f, 1.0f};
    RgbaColorf outlineColor{0.02f, 0.09f, 0.06f, 1.0f};
    Vector3f cameraPosition{0.0f, 0.6f, 9.0f};
    bool created = false;
    IWindowOpengl* window = nullptr;
    CameraFps camera;
    Vao vaoBody;
    ShaderProgram program;
};

namespace reg_Snake {

// Registers the creator, the reference text and the file list under the same type key. It returns
// true only so that it can initialise the static below.
bool registerSnake()
{
    DemoPartFactory::instance().creators["lumbrix.snake"] =
        [](const DemoPaths* paths, const JsonPath& json, int jsonOrder, double startOffset,
           int priorityOffset) -> DemoPart* { return new Snake(paths, json, jsonOrder, startOffset, priorityOffset); };
    DemoPartReference::instance().meanings["lumbrix.snake"] = {
        "a procedural snake shaped and coloured by its shaders' uniforms.",
        {
            {"radius", "Body radius."},
            {"bodyLength", "Body length."},
            {"amplitude", "Sideways swing of the wave."},
            {"waveLength", "Length of one wave along the body."},
            {"speed", "Travel speed along the path, units per second."},
            {"startX", "Where the head starts on x."},
            {"depthWobble", "Swing of the wave in depth."},
            {"patternRepeats", "Pattern repeats along the body."},
            {"outlineWidth", "Width of the dark rim; 0: none."},
            {"pathDrift", "How far the path drifts sideways."},
            {"pathDriftY", "How far the path drifts up and down."},
            {"pathAmpX", "Swing of the path along x."},
            {"pathFreqX", "Frequency of that swing, per second."},
            {"pathPhaseX", "Phase of the path along x."},
            {"pathPhaseY", "Phase of the path along y."},
            {"baseY", "Height of the path."},
            {"baseZ", "Depth of the path."},
            {"eyes", "Whether eyes are drawn."},
            {"pattern", "Whether the back pattern is drawn."},
            {"glint", "Strength of the highlights."},
            {"bodyColor", "Body colour."},
            {"patternColor", "Pattern colour."},
            {"bellyColor", "Belly colour."},
            {"outlineColor", "Rim colour."},
            {"cameraPosition", "Where the camera stands (it looks at the origin)."},
        }};
    DemoPartReference::instance().files["lumbrix.snake"] =
        "Files it reads: shaders `snake.330.vert`, `snake.330.frag`.";
    return true;
}

// Runs the registration during static initialisation. This puts "lumbrix.snake" in the factory
// that main's --describe checks and that the player creates parts from.
static const bool registered_Snake = registerSnake();

} // namespace reg_Snake

} // namespace Halix
