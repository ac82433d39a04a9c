// "frostane311.egajs": a 16-colour indexed framebuffer drawn by one JavaScript function per frame.
//
// The script file holds a single function expression, compiled once in create and called every
// render with (seconds, framebuffer, firstFrame). The framebuffer is the part's own width x height
// byte buffer of palette indices (row 0 at the top), handed to the engine as one external buffer
// object made in create, so nothing is copied either way. The indices are expanded through the fixed EGA palette into
// the texture's CPU copy, uploaded and drawn as a keyframed 2D sprite.
//
// Script errors, syntax errors included, are caught by the engine's protected calls and leave
// create or render as IllegalFormatException "Duktape JavaScript error" (a mistake in the demo's
// script, not a fault of the program) with the script's file name and the engine's message as
// resources; the engine stays usable. Indices 16..255 show `offPaletteColor` (opaque magenta),
// and the index equal to "transparentColor" is drawn with alpha 0. The script runs in an
// EgaJsScript: a call that runs longer than 2 s is stopped and fails the same way, its resources
// naming the timeout, and the script's heap has a budget of 512 MB, so that no script can hang
// the program or exhaust the machine.
#include <Halix/Camera/CameraParam.h>
#include <Halix/Camera/CameraTarget.h>
#include <Halix/Gpu/Texture.h>
#include <Halix/Gpu/TextureParameters.h>
#include <Halix/Image/AspectRatio.h>
#include <Halix/Image/ColorGenerator.h>
#include <Halix/Image/Image.h>
#include <Halix/Math/Align.h>
#include <Halix/Math/FloatKeyframes.h>
#include <Halix/Math/RefScale.h>
#include <Halix/Math/Vector2Keyframes.h>
#include <Halix/Math/Vector3Keyframes.h>
#include <Halix/Param/ClearParam.h>
#include <Halix/Param/DepthParam.h>
#include <Halix/Render/BlendMode.h>
#include <Halix/Render/Opengl.h>
#include <Halix/Render/Render.h>
#include <Halix/System/Exceptions.h>
#include <Halix/System/FileReader.h>
#include <Halix/System/JsonHelper3d.h>
#include <Halix/System/Logger.h>
#include <Halix/Tavorin/Player/DemoPart.h>
#include <Halix/Tavorin/Player/DemoPartFactory.h>
#include <Halix/Tavorin/Player/DemoPartReference.h>
#include <Halix/Tavorin/Reload/LiveReloader.h>
#include <Halix/Tavorin/Settings/DemoFileCheck.h>
#include <Halix/Time/Timestamp.h>

#include "frostane2022/EgaJsScript.h"
#include "frostane2022/PreparedScripts.h"

#include <epoxy/gl.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

#include <time.h>

namespace Halix {

namespace {

constexpr const char* component = "halix-3d";

ClearParam defaultClearParam;
DepthParam defaultDepthParam(false, false);
const Vector3f defaultCameraPosition(0.0f, 0.0f, 9.9f);
const Vector3f defaultCameraTarget(0.0f, 0.0f, 0.0f);
const Vector3f defaultCameraDesiredUp(0.0f, 1.0f, 0.0f);
const Range<float> defaultCameraNearFarPlane(0.001f, 10.0f);
CameraParam defaultCameraParam;
const Vector2f defaultPosition(0.5f, 0.5f);
const Align defaultAlign{AlignHorizontal::Center, AlignVertical::Center};
const Vector2f defaultRelSize(1.0f, 1.0f);
const Vector2i defaultResolution(320, 200);
const BlendMode defaultBlendMode = BlendMode::Transcluent;
const RefScale defaultRefScale = RefScale::ViewportSize;

// Each side of the framebuffer: the indexed buffer and its texture are made at this size.
constexpr int maxResolution = 4096;

constexpr int paletteSize = 16;
constexpr uint8_t egaPalette[paletteSize][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF}};

// What an index without a palette entry (16..255) shows: a colour no EGA picture contains.
constexpr uint8_t offPaletteColor[3] = {0xFF, 0x00, 0xFF};

// The message of EgaJsScript's failures that the script caused.
constexpr const char* scriptErrorMessage = "Duktape JavaScript error";

// The processor time the calling thread has used, as the scripts' time limit counts it.
std::chrono::nanoseconds threadProcessorTime()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// Where the part's failures say they come from: the operation the player called.
constexpr const char* createFunction = "virtual void Halix::EgaJs::create(Halix::IWindowOpengl&)";
constexpr const char* renderFunction =
    "virtual void Halix::EgaJs::render(Halix::IWindowOpengl&, const Halix::FrameTimestamp&)";

} // namespace

class EgaJs : public DemoPart {
public:
    EgaJs(const DemoPaths* paths, const JsonPath& json, int jsonOrder, double startOffset, int priorityOffset)
        : DemoPart(paths, json, jsonOrder, startOffset, priorityOffset)
        , clearParam(defaultClearParam)
        , depthParam(defaultDepthParam)
        , cameraParam(defaultCameraParam)
        , blendMode(defaultBlendMode)
        , alignFromPosition(defaultAlign)
        , relSize(defaultRelSize)
        , refScale(defaultRefScale)
        , angle(0.0f)
        , alpha(1.0f)
        , resolution(defaultResolution)
    {
        resetPalette();
        const JsonPath params = json.getAttribute("params", false);
        clearParam = ClearParam::parseAttributeAsObject(params, "clear", false, defaultClearParam);
        depthParam = DepthParam::parseAttributeAsObject(params, "depth", false, defaultDepthParam);
        blendMode = JsonHelper::readBlendMode(params, "blend", false, defaultBlendMode);
        position = params.readVector2fKeyframes("position", false, Vector2fKeyframes(defaultPosition));
        alignFromPosition = params.readAlign("alignFromPosition", false, defaultAlign);
        relSize = params.readVector2fArrayFormat("relSize", false, defaultRelSize);
        refScale = params.readRefScale("refScale", false, defaultRefScale);
        angle = params.readFloatKeyframes("angle", false, FloatKeyframes(0.0f));
        alpha = params.readFloatKeyframes("alpha", false, FloatKeyframes(1.0f));
        source = params.readString("source", true, "");
        sourceField = params.currentPath + ".source";
        demoFileName = params.fileName;
        initialFramebufferSource = params.readString("initialFramebufferSource", false, "");
        resolution = params.readVector2iArrayFormat("resolution", false, defaultResolution);
        transparentColor = params.readNumberi("transparentColor", false, 256);
        if (resolution.x < 1 || resolution.y < 1 || resolution.x > maxResolution || resolution.y > maxResolution) {
            throw IllegalFormatException(component,
                                         std::string("Invalid value ") + resolution.toString().c_str() +
                                             " in field \"" + params.currentPath.c_str() +
                                             ".resolution\"! EgaJs resolution must be 1 to 4096 pixels per side",
                                         __PRETTY_FUNCTION__, __FILE__, __LINE__, params.fileName.c_str());
        }
    }

    EgaJs(EgaJs&& other) : DemoPart(std::move(other)) { takeOver(other); }

    virtual EgaJs& operator=(EgaJs&& other)
    {
        if (this != &other) {
            destroy();
            DemoPart::operator=(std::move(other));
            takeOver(other);
        }
        return *this;
    }

    ~EgaJs() override { EgaJs::destroy(); }

    void create(IWindowOpengl& window) override
    {
        HALIX_ASSERT_MSG(component, isCreated() == false, "Already created!");
        this->window = &window;
        camera.create(&window, UString("Quarnell/EgaJs/camera.") + getInstanceStr(), false);
        try {
            createResources(window);
        } catch (...) {
            release();
            throw;
        }
        if (DemoFileCheck::isRunning()) {
            try {
                runAtEveryFrame();
            } catch (const ErrorException& e) {
                release();
                throwScriptError(e);
            }
        }
        created = true;
        reset(window);
    }

    void reset(IWindowOpengl&) override
    {
        HALIX_ASSERT_MSG(component, isCreated() == true, "DemoPart must be created before calling reset()");
        camera.set(cameraParam, 0.0f);
        std::memcpy(framebuffer, initialFramebuffer, pixelCount());
        firstFrame = true;
    }

    void destroy() override
    {
        if (!created) {
            return;
        }
        release();
        created = false;
    }

    bool isCreated() const override { return created; }

    void handleInput(IWindowOpengl&, const FrameTimestamp& time) override
    {
        const float t = partSeconds(time);
        camera.setPosition(cameraParam.position.getValueInterpolated(t));
        camera.setTarget(cameraParam.target.getValueInterpolated(t));
        camera.setDesiredUp(cameraParam.desiredUp.getValueInterpolated(t));
        if (cameraParam.projection == ProjectionType::Perspective) {
            camera.setFovY(cameraParam.fovY.getValueInterpolated(t));
        } else if (cameraParam.projection == ProjectionType::Orthographic) {
            camera.setOrthographicZoomLevel(cameraParam.zoom.getValueInterpolated(t));
            camera.setOrthographicRotation(cameraParam.rotation.getValueInterpolated(t));
        }
    }

    void render(IWindowOpengl& window, const FrameTimestamp& time) override
    {
        const float t = partSeconds(time);

        try {
            engine->call(t, firstFrame, renderFunction);
        } catch (const ErrorException& e) {
            throwScriptError(e);
        }
        firstFrame = false;

        uint8_t* pixels = texture->getPixelData();
        const std::size_t count = pixelCount();
        for (std::size_t i = 0; i < count; ++i) {
            std::memcpy(pixels + 4 * i, &expansion[framebuffer[i]], 4);
        }
        texture->updateFromInternal();

        Render::clearScreen(clearParam.flag, clearParam.color.getValueInterpolated(t));
        if (depthParam.depthTest) {
            glDepthFunc(GL_LEQUAL);
            glEnable(GL_DEPTH_TEST);
        } else {
            glDisable(GL_DEPTH_TEST);
        }
        glDepthMask(depthParam.depthWrite ? GL_TRUE : GL_FALSE);
        Opengl::blend(blendMode);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);

        const float angleNow = angle.getValueInterpolated(t);
        const float alphaNow = alpha.getValueInterpolated(t);
        const Vector2f positionNow = position.getValueInterpolated(t);
        Render::draw2d(window, camera, *texture, Vector3f(positionNow.x, positionNow.y, 0.0f), alignFromPosition,
                       relSize, refScale, alphaNow, angleNow, Vector2f(0.0f, 0.0f), false);

        glDisable(GL_BLEND);
        glBlendEquation(GL_FUNC_ADD);
    }

    // Loads the EGA palette (the constructor already did).
    void resetPalette()
    {
        std::memcpy(palette, egaPalette, sizeof(palette));
        buildExpansion();
    }

private:
    static float partSeconds(const FrameTimestamp& time) { return partSeconds(time.elapsed); }

    static float partSeconds(const Timestamp& elapsed)
    {
        return static_cast<float>(static_cast<double>(elapsed.asMicroseconds()) / 1000000.0);
    }

    std::size_t pixelCount() const
    {
        return static_cast<std::size_t>(resolution.x) * static_cast<std::size_t>(resolution.y);
    }

    // The RGBA bytes of every possible index, so the per-frame expansion is one table look-up.
    void buildExpansion()
    {
        for (int k = 0; k < 256; ++k) {
            const uint8_t* rgb = k < paletteSize ? palette[k] : offPaletteColor;
            const uint8_t rgba[4] = {rgb[0], rgb[1], rgb[2], static_cast<uint8_t>(k == transparentColor ? 0 : 255)};
            std::memcpy(&expansion[k], rgba, 4);
        }
    }

    // A check runs the script at each frame time a recording draws the part, in order, the first
    // as a first frame (each call within its time limit, nothing drawn), so that a script that
    // throws or runs on at any of them is listed as a recording would find it: the part then fails
    // as a part that cannot be made, which the check lists with its member. The calls share the
    // check's processor time for scripts; every script a frame draws runs at least once (one no
    // frame draws is not run, as a recording never runs it), and where that time runs out one
    // WARNING says from which of the part's times on its frames were not tried.
    void runAtEveryFrame()
    {
        const double start = getStartSeconds();
        bool first = true;
        float lastTried = 0.0f;
        float notTried = -1.0f;
        DemoFileCheck::forEachFrameTime(start, getEndSeconds(), [&](double demoSeconds) {
            const float t = partSeconds(Timestamp::seconds(demoSeconds - start));
            if (!first && DemoFileCheck::getScriptTimeLeft() <= std::chrono::nanoseconds(0)) {
                notTried = t;
                return false;
            }
            const std::chrono::nanoseconds before = threadProcessorTime();
            engine->call(t, first, renderFunction);
            DemoFileCheck::spendScriptTime(threadProcessorTime() - before);
            first = false;
            lastTried = t;
            return true;
        });
        if (notTried >= 0.0f) {
            LOG_WARNING(component, "\"" << demoFileName << "\": the script " << paths->pathJavascript() + source
                                        << " (field \"" << sourceField << "\") was tried at its frames to " << lastTried
                                        << " s; the check's " << DemoFileCheck::scriptTimeBudget.count()
                                        << " s of processor time for scripts ran out, so its frames from " << notTried
                                        << " s on were not tried");
        }
    }

    // The engine's failure of the script's own making (every one but an engine that cannot start),
    // told as an error in the script's file.
    [[noreturn]] void throwScriptError(const ErrorException& e) const
    {
        if (e.getMessage() != scriptErrorMessage) {
            throw e;
        }
        throw IllegalFormatException(e.getComponent(), e.getMessage(), e.getFunction(), e.getFileName(), e.getLine(),
                                     std::string((paths->pathJavascript() + source).c_str()) + ": " +
                                         e.getResources());
    }

    // create's steps after the camera; on failure release() frees what was made.
    void createResources(IWindowOpengl& window)
    {
        loadScript();
        framebuffer = new uint8_t[pixelCount()]();
        try {
            // Compiled on live reload's worker when this part is made again for a saved script.
            engine = PreparedScripts::take(paths->pathJavascript() + source);
            if (!engine) {
                engine = std::make_unique<EgaJsScript>(script.c_str(), createFunction);
            }
            engine->attach(framebuffer, pixelCount());
        } catch (const ErrorException& e) {
            throwScriptError(e);
        }

        buildExpansion();
        const AspectRatio aspectRatio(resolution, "4:3");
        const TextureParameters parameters("EgaJs", TexturePixelFormat::Rgba, MinFilter::Nearest, MagFilter::Nearest,
                                           WrapStyle::ClampToEdge, WrapStyle::ClampToEdge, false);
        texture = new Texture();
        texture->createEmpty(window, resolution, parameters, TexturePixelFormat::Rgba, true, aspectRatio);

        initialFramebuffer = new uint8_t[pixelCount()]();
        if (!initialFramebufferSource.isEmpty()) {
            loadInitialFramebuffer(aspectRatio);
        }
    }

    void loadScript()
    {
        requireFileName("source", source);
        const UString path = paths->pathJavascript() + source;
        switch (FileReader::getKind(path)) {
        case FileReader::Kind::Missing:
            throw FileNotFoundException(component, "Cannot load JavaScript. File not found!", createFunction,
                                        __FILE__, __LINE__, path.c_str());
        case FileReader::Kind::Folder:
            throw FileNotFoundException(component, "Cannot load JavaScript. The source is a folder, not a file!",
                                        createFunction, __FILE__, __LINE__, path.c_str());
        default:
            break;
        }
        std::string bytes;
        std::string reason;
        if (!EgaJsScript::readSource(path, bytes, reason)) {
            throw IoErrorException(component, "Cannot load JavaScript. File found, but could not be loaded: " + reason,
                                   createFunction, __FILE__, __LINE__, path.c_str());
        }
        script = UString();
        script.append(bytes);
    }

    void loadInitialFramebuffer(const AspectRatio& aspectRatio)
    {
        Image image;
        image.createFromFile(paths->pathTextures() + initialFramebufferSource, false, aspectRatio);
        const Vector2i size = image.getResolutioni();
        if (size.x != resolution.x || size.y != resolution.y) {
            UString message("Image resolution (=");
            message.append(size.toString());
            message.append(") does not match demopart resolution (=");
            message.append(resolution.toString());
            message.append(")!");
            throw IllegalFormatException(component, message.c_str(), createFunction, __FILE__, __LINE__,
                                         (paths->pathTextures() + initialFramebufferSource).c_str());
        }
        const uint8_t* pixels = image.getPixelData();
        const int bytesPerPixel = image.getBytesPerPixel();
        const std::size_t count = pixelCount();
        for (std::size_t i = 0; i < count; ++i) {
            const uint8_t* rgb = pixels + i * static_cast<std::size_t>(bytesPerPixel);
            int index = 0;
            while (index < paletteSize && std::memcmp(rgb, palette[index], 3) != 0) {
                ++index;
            }
            if (index == paletteSize) {
                std::ostringstream message;
                message << "Image has unknown color (" << int(rgb[0]) << "," << int(rgb[1]) << "," << int(rgb[2])
                        << ") not in EGA palette at coordinates (" << i % static_cast<std::size_t>(resolution.x)
                        << "," << static_cast<double>(i / static_cast<std::size_t>(resolution.x)) << ")!";
                throw IllegalFormatException(component, message.str().c_str(), createFunction, __FILE__, __LINE__,
                                             (paths->pathTextures() + initialFramebufferSource).c_str());
            }
            initialFramebuffer[i] = static_cast<uint8_t>(index);
        }
    }

    // The engine first: its buffer object points at the working buffer.
    void release()
    {
        engine.reset();
        delete[] framebuffer;
        framebuffer = nullptr;
        delete[] initialFramebuffer;
        initialFramebuffer = nullptr;
        if (texture != nullptr) {
            texture->destroy();
            delete texture;
            texture = nullptr;
        }
        camera.destroy();
    }

    // Moves every member of `other` here; the engine, texture and buffers change owner.
    void takeOver(EgaJs& other)
    {
        clearParam = std::move(other.clearParam);
        depthParam = other.depthParam;
        cameraParam = std::move(other.cameraParam);
        blendMode = other.blendMode;
        position = std::move(other.position);
        alignFromPosition = other.alignFromPosition;
        relSize = other.relSize;
        refScale = other.refScale;
        angle = std::move(other.angle);
        alpha = std::move(other.alpha);
        source = std::move(other.source);
        sourceField = std::move(other.sourceField);
        demoFileName = std::move(other.demoFileName);
        initialFramebufferSource = std::move(other.initialFramebufferSource);
        resolution = other.resolution;
        transparentColor = other.transparentColor;
        created = std::exchange(other.created, false);
        window = std::exchange(other.window, nullptr);
        camera = std::move(other.camera);
        script = std::move(other.script);
        engine = std::move(other.engine);
        texture = std::exchange(other.texture, nullptr);
        std::memcpy(palette, other.palette, sizeof(palette));
        expansion = other.expansion;
        initialFramebuffer = std::exchange(other.initialFramebuffer, nullptr);
        framebuffer = std::exchange(other.framebuffer, nullptr);
        firstFrame = other.firstFrame;
    }

    ClearParam clearParam;
    DepthParam depthParam;
    CameraParam cameraParam;
    BlendMode blendMode;
    Vector2fKeyframes position;
    Align alignFromPosition;
    Vector2f relSize;
    RefScale refScale;
    FloatKeyframes angle;
    FloatKeyframes alpha;
    UString source;
    // For the lines of a check: the member naming the script, and the demo file.
    UString sourceField;
    UString demoFileName;
    UString initialFramebufferSource;
    Vector2i resolution;
    int32_t transparentColor = 256;
    bool created = false;
    IWindowOpengl* window = nullptr;
    CameraTarget camera;
    UString script;
    // Owned apart from the part: the engine keeps pointing at it when the part is moved.
    std::unique_ptr<EgaJsScript> engine;
    Texture* texture = nullptr;
    uint8_t palette[paletteSize][3] = {};
    std::array<uint32_t, 256> expansion{};
    uint8_t* initialFramebuffer = nullptr;
    uint8_t* framebuffer = nullptr;
    bool firstFrame = true;
};

namespace reg_EgaJs {

bool registerEgaJs()
{
    DemoPartFactory::instance().creators["frostane311.egajs"] =
        [](const DemoPaths* paths, const JsonPath& json, int jsonOrder, double startOffset,
           int priorityOffset) -> DemoPart* { return new EgaJs(paths, json, jsonOrder, startOffset, priorityOffset); };
    defaultClearParam = ClearParam(ClearFlag::ColorDepth, RgbaColorfKeyframes(ColorGenerator::getColor(ColorRgb(0))));
    defaultCameraParam = CameraParam(CameraType::Target, ProjectionType::Orthographic,
                                     Vector3fKeyframes(defaultCameraPosition), Vector3fKeyframes(defaultCameraTarget),
                                     Vector3fKeyframes(defaultCameraDesiredUp), FloatKeyframes(90.0f),
                                     defaultCameraNearFarPlane, false, FloatKeyframes(1.0f), FloatKeyframes(0.0f),
                                     -1.0f, 1.0f, -1.0f, 1.0f);
    // A saved script is compiled on a worker while the part runs the last good one.
    LiveReloader::addPreparation(
        "js", [](const UString& script) { PreparedScripts::prepare(script, createFunction); },
        [](const UString& script) { PreparedScripts::forget(script); });
    DemoPartReference::instance().meanings["frostane311.egajs"] = {
        "a 16-colour EGA-style framebuffer drawn by a JavaScript function every frame.",
        {
            {"position", "Where the picture sits: a fraction of the view, 0..1 from the top-left corner."},
            {"alignFromPosition", "Which point of the picture sits at \"position\"."},
            {"relSize", "The picture's size, relative to what \"refScale\" names."},
            {"refScale", "Which size relSize is relative to: the image's or the viewport's, keeping its aspect ratio "
                         "or not (see demo-file.md)."},
            {"angle", "Counter-clockwise turn about the aligned point, degrees."},
            {"alpha", "Opacity, 0..1."},
            {"source", "The script file (one function expression), in the javascript folder."},
            {"initialFramebufferSource",
             "An image in the textures folder that fills the framebuffer before the first frame; \"\": all 0."},
            {"resolution", "Framebuffer width and height, pixels."},
            {"transparentColor", "The palette index drawn transparent; 256: none."},
        }};
    return true;
}

static const bool registered_EgaJs = registerEgaJs();

} // namespace reg_EgaJs

} // namespace Halix
