/*
 * Runs one demo from its description file. create loads the description, or takes one handed over
 * by setLoadedDemo, and applies the debug overrides. It then builds the renderer, audio, scenes,
 * beat clock, parts, overlay, camera, the parts' frame buffer and the post-processing graph;
 * destroy tears them down. Each frame, handleInput and handleEvent reach the live reloader when
 * there is one, then the player, then the overlay. render draws the parts into the frame buffer
 * and runs it through the graph, then shows it through the overlay or copies it to the screen.
 * setLoadedDemo, setDebugOverrides, setLiveReloadEnabled and preCreate only store values that
 * create reads, so they must come before it. The scene registry, beat clock and audio manager are
 * shared instances that create fills and destroy clears.
 */
#include <Halix/Tavorin/TavorinDemo.h>

#include <Halix/Audio/AudioManagerDemoBass.h>
#include <Halix/Camera/CameraTarget.h>
#include <Halix/Gpu/Fbo.h>
#include <Halix/Gpu/ResourceManager.h>
#include <Halix/Gpu/Texture.h>
#include <Halix/Gpu/TextureParameters.h>
#include <Halix/Image/RgbaColorf.h>
#include <Halix/Render/Render.h>
#include <Halix/System/Exceptions.h>
#include <Halix/System/Logger.h>
#include <Halix/System/ThreadStart.h>
#include <Halix/Tavorin/Beat/BeatClock.h>
#include <Halix/Tavorin/Editor/EditorCommands.h>
#include <Halix/Tavorin/Editor/EscapeKey.h>
#include <Halix/Tavorin/Editor/TavorinUi.h>
#include <Halix/Tavorin/Reload/LiveReloader.h>
#include <Halix/Tavorin/Scene/SceneRegistry.h>
#include <Halix/Tavorin/Settings/DemoFileCheck.h>

#include <epoxy/gl.h>

#include <exception>
#include <string>
#include <utility>

namespace Halix {

namespace {

// While a check runs, a mistake in one step of making the demo is noted and the next steps still
// run, so that one check lists them all; otherwise it ends the making as any error does.
template <typename Step>
void checkedStep(Step step)
{
    // Outside a check the step runs bare, so its exception leaves create at once.
    if (!DemoFileCheck::isRunning()) {
        step();
        return;
    }
    try {
        // Only exceptions of the Halix exception interface are noted; any other kind still leaves
        // this function.
        step();
    } catch (const ExceptionInterface& mistake) {
        DemoFileCheck::note(mistake);
    }
}

const char* const cameraId = "halix-tavorin/TavorinDemo/camera";
const char* const fboId = "Halix-Tavorin/TavorinDemo/fbo";

} // namespace

// Only records the file name; nothing is loaded until create, or until setLoadedDemo hands over a
// loaded description.
TavorinDemo::TavorinDemo(const UString& demoFileName)
    : demoFileName(demoFileName)
{
}

// Takes over the source's player, overlay, camera and frame buffer and leaves the source owning
// none of them. No live reloader comes across, so this object starts without one.
TavorinDemo::TavorinDemo(TavorinDemo&& other)
    : created(other.created)
    , quitting(other.quitting)
    , demoFileName(std::move(other.demoFileName))
    , player(std::move(other.player))
    , audioDevice(std::move(other.audioDevice))
    , mute(other.mute)
    , ui(other.ui)
    , camera(other.camera)
    , fbo(other.fbo)
{
    // With created cleared, the source's destroy returns early, so it never stops the player or
    // clears the shared instances that now serve this object.
    other.created = false;
    other.ui = nullptr;
    other.camera = nullptr;
    other.fbo = nullptr;
    other.reloader.reset();
    // The handler told the source's live reload, which ends with it.
    player.setPartFailureHandler(nullptr);
    rebindUi();
}

TavorinDemo& TavorinDemo::operator=(TavorinDemo&& other)
{
    if (this != &other) {
        // Tears down whatever this object had built before it takes over the source's parts.
        destroy();
        created = other.created;
        quitting = other.quitting;
        demoFileName = std::move(other.demoFileName);
        player = std::move(other.player);
        audioDevice = std::move(other.audioDevice);
        mute = other.mute;
        // destroy frees the overlay only when created; this also frees one left by a create that
        // threw part-way.
        delete ui;
        ui = other.ui;
        camera = other.camera;
        fbo = other.fbo;
        other.created = false;
        other.ui = nullptr;
        other.camera = nullptr;
        other.fbo = nullptr;
        other.reloader.reset();
        // As in the move constructor, the handler captured the source's reloader, which was just
        // reset.
        player.setPartFailureHandler(nullptr);
        rebindUi();
    }
    return *this;
}

void TavorinDemo::rebindUi()
{
    // The overlay taken over still points at the source's player: a new one bound to this object
    // takes over its state (its move assignment keeps its own application and player).
    if (ui != nullptr) {
        TavorinUi* rebound = new TavorinUi(*this, player);
        *rebound = std::move(*ui);
        // The old overlay still refers to the source object, and its state now lives in the
        // rebound one.
        delete ui;
        ui = rebound;
        // Live reload, whose errors it showed, stays with the source and ends there.
        ui->setErrorStripText(nullptr);
    }
}

TavorinDemo::~TavorinDemo()
{
    // The reloader goes first because destroy resets it only when created, and a create that threw
    // after making it leaves created false.
    reloader.reset();
    destroy();
    // A demo whose create failed part-way may still hold its overlay and camera.
    delete ui;
    delete camera;
}

void TavorinDemo::setLoadedDemo(DemoPlayerSettings&& loaded)
{
    HALIX_ASSERT_MSG("halix-tavorin", isCreated() == false, "Already created!");
    // create skips loading once playerCreated is set, so the handed-over settings must be complete
    // and come from demoFileName.
    HALIX_ASSERT_MSG("halix-tavorin", loaded.isCreated() && loaded.sourceFileName == demoFileName,
                     "The demo handed over must be loaded from the demo's own file.");
    // The player is the description: taking the load over is what createFromFile would build.
    static_cast<DemoPlayerSettings&>(player) = std::move(loaded);
    player.playerCreated = true;
}

// Held until create applies them: an Unset mode keeps the file's value, a negative rangeStart
// means no range override, and a negative rangeEnd means play to the demo's duration.
void TavorinDemo::setDebugOverrides(PlayMode playMode, DebugMode debugMode, double rangeStart, double rangeEnd)
{
    playModeOverride = playMode;
    debugModeOverride = debugMode;
    playbackRangeStart = rangeStart;
    playbackRangeEnd = rangeEnd;
}

void TavorinDemo::setUiHotkeysEnabled(bool enabled)
{
    // The assertion names the overlay as callers know it from the failure text.
    TavorinUi* const tavorinUi = ui;
    HALIX_ASSERT_MSG("halix-tavorin", tavorinUi != nullptr, "create() must be called before this method.");
    tavorinUi->setHotkeysEnabled(enabled);
}

void TavorinDemo::setLiveReloadEnabled(bool enabled)
{
    // Read only by create, and there only in development play mode.
    liveReloadEnabled = enabled;
}

LiveReloader* TavorinDemo::getLiveReloader() const
{
    // Null before create, when live reload is off, outside development mode, and after destroy or
    // a move.
    return reloader.get();
}

void TavorinDemo::setScreenCopyEnabled(bool enabled)
{
    // Matters only when the overlay is hidden; with the overlay shown, render hands it the frame
    // instead.
    screenCopyEnabled = enabled;
}

TavorinUi* TavorinDemo::getUi() const
{
    return ui;
}

// Stored for create, which opens the audio manager on this device and applies the mute state;
// after create they take effect only at the next create.
void TavorinDemo::preCreate(const AudioDevice& device, bool muteAudio)
{
    audioDevice = device;
    mute = muteAudio;
}

void TavorinDemo::create(IWindowOpengl& window)
{
    HALIX_ASSERT_MSG("halix-tavorin", isCreated() == false, "Already created!");
    LOG_INFO("halix-tavorin", "Demo create " << std::string(50, '='));

    // Loads the description from the file unless setLoadedDemo already handed one over.
    if (!player.playerCreated) {
        player.createFromFile(demoFileName);
    }
    LOG_INFO("halix-tavorin", "Halix::DemoPlayer(==== Player model ==== playState = \""
                                  << playStateToString(player.playState).c_str() << "\")");

    DemoPlayerDebugSettings& debug = player.debug;
    if (playModeOverride != PlayMode::Unset) {
        debug.playMode = playModeOverride;
        LOG_INFO("halix-tavorin", "debug.playMode override: " << playModeToString(playModeOverride).c_str());
    }
    if (debugModeOverride != DebugMode::Unset) {
        debug.debugMode = debugModeOverride;
        LOG_INFO("halix-tavorin", "debug.debugMode override: " << debugModeToString(debugModeOverride).c_str());
    }
    if (playbackRangeStart >= 0.0) {
        // For example, start 12 and end -1 on a 90-second demo give the range 12 to 90, enabled;
        // start 12 with end 12 sets the range but leaves it disabled, since the end must exceed
        // the start.
        const double end = playbackRangeEnd >= 0.0 ? playbackRangeEnd : player.general.duration;
        debug.playbackRange = Ranged(playbackRangeStart, end);
        debug.playbackRangeEnabled = end > playbackRangeStart;
        LOG_INFO("halix-tavorin", "debug.playbackRange override: " << playbackRangeStart << " - " << end
                                                                    << "s (enabled="
                                                                    << (debug.playbackRangeEnabled ? 1 : 0) << ")");
    }

    // Live reload learns from the files read from here on what depends on which file.
    std::unique_ptr<FileReadRecorder> reads;
    // The overrides are applied first, so a development mode set through setDebugOverrides also
    // turns live reload on.
    if (liveReloadEnabled && debug.playMode == PlayMode::Development) {
        reloader = std::make_unique<LiveReloader>(player, graph);
        // The recorder lives only while create runs; watchFilesRead takes what it gathered near
        // the end.
        reads = std::make_unique<FileReadRecorder>();
        // A part's mistake, at create too, is the strip's to show while the rest plays on: its
        // author mends it with the demo running.
        LiveReloader* const partsReloader = reloader.get();
        player.setPartFailureHandler([partsReloader](const DemoPart& part, const std::exception_ptr& failure) {
            partsReloader->setPartAside(part, failure);
        });
    }
    // When a check and live reload both apply, this handler replaces the reloader's, so part
    // mistakes go to the check's list rather than the strip.
    if (DemoFileCheck::isRunning()) {
        // The frames a recording draws, at which a check tries the parts that run scripts.
        DemoFileCheck::setDemoFrames(player.general.targetFps, player.general.duration);
        // A check lists every part's mistake, as a development run shows each in its strip.
        player.setPartFailureHandler([](const DemoPart&, const std::exception_ptr& failure) {
            try {
                // Only Halix exceptions are noted; any other kind leaves the handler.
                std::rethrow_exception(failure);
            } catch (const ExceptionInterface& mistake) {
                DemoFileCheck::note(mistake);
            }
        });
    }
    const DemoPaths& paths = player.paths;
    Render::create(window, paths.pathShaders(), paths.pathShadersHalix());
    window.getResourceManager().setupDefaultTexture(paths.pathFallbackTexture());

    AudioManagerDemoBass& audio = AudioManagerDemoBass::instance();
    audio.create(audioDevice.id, 44100, 0, nullptr);
    audio.setMuted(mute);
    // The music decodes on a worker while the parts are built; createDemoParts loads it.
    audio.prefetchAudio(paths.findFile(DemoPaths::Folder::Music, player.general.musicFileName));

    // Each owner scope tags the files read inside it, so the recorded reads are grouped under
    // scenes, beats, overlay or post-processing.
    checkedStep([&] {
        const FileReadRecorder::OwnerScope owner(LiveReloader::getScenesOwner());
        SceneRegistry::instance().populate(window, player.cameras, player.scenes);
    });
    // An empty beats file name means the demo has no beat clock to load.
    if (!player.general.beatsFileName.isEmpty()) {
        checkedStep([&] {
            const FileReadRecorder::OwnerScope owner(LiveReloader::getBeatsOwner());
            const FileMember beats = player.getFileMember("beats");
            beats.use([&] { BeatClock::instance().load(paths.pathMusic() + player.general.beatsFileName, beats); });
        });
    }
    // Parts are built after the scene registry and beat clock have been filled.
    checkedStep([&] { player.createDemoParts(window, audio); });

    // The overlay and camera are raw pointers owned here and freed by destroy or the destructor.
    ui = new TavorinUi(*this, player);
    {
        const FileReadRecorder::OwnerScope owner(LiveReloader::getOverlayOwner());
        ui->create(window);
    }

    // Its view is set by reset, which create calls last.
    camera = new CameraTarget();
    camera->create(&window, cameraId, true);

    fbo = window.getResourceManager().createFbo(&window, fboId);
    fbo->createColorTexture(TextureParameters("iChannel0", TexturePixelFormat::Rgb, MinFilter::Nearest,
                                              MagFilter::Nearest, WrapStyle::ClampToEdge, WrapStyle::ClampToEdge,
                                              false),
                            0, 0);
    fbo->createDepthTexture(TextureParameters("iDepth", TexturePixelFormat::DepthComponent, MinFilter::Nearest,
                                              MagFilter::Nearest, WrapStyle::ClampToEdge, WrapStyle::ClampToEdge,
                                              false),
                            0);
    if (!fbo->isComplete()) {
        // Both attachments were made: what is left for the driver to refuse is memory.
        throwNotEnoughMemory("halix-tavorin", "make the demo's frame buffer (the graphics driver refused it)",
                             fbo->getResolution().toString().c_str());
    }

    // The graph is built after the frame buffer that render feeds into it.
    checkedStep([&] {
        const FileReadRecorder::OwnerScope owner(LiveReloader::getPostFxOwner());
        graph.create(window, player.postfx, &player.paths);
    });
    // Live reload is wired to the overlay only once both exist: it watches the recorded reads and
    // its error text shows in the overlay's strip.
    if (reloader) {
        reloader->watchFilesRead(*reads, ui);
        ui->setErrorStripText(&reloader->getErrorText());
        ui->getCommands()->setLiveReloader(reloader.get());
    }
    window.setMouseCursorShown(debug.playMode == PlayMode::Development);

    // created is set before reset because reset asserts it.
    created = true;
    reset(window);
    LOG_INFO("halix-tavorin", "Demo create DONE " << std::string(45, '='));
}

void TavorinDemo::reset(IWindowOpengl& window)
{
    HALIX_ASSERT_MSG("halix-tavorin", isCreated() == true, "ITavorinApp must be created before calling reset()");
    // Each reset puts the camera at z = 3 looking at the origin, with an orthographic range of
    // 0.001 to 10, and then restarts the demo.
    camera->reset(Vector3f(0.0f, 0.0f, 1.0f), Vector3f(0.0f, 1.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f));
    camera->setTarget(Vector3f(0.0f, 0.0f, 0.0f));
    camera->setPosition(Vector3f(0.0f, 0.0f, 3.0f));
    camera->setProjectionOrthographic(Range<float>(0.001f, 10.0f));
    player.startDemo(window);
}

void TavorinDemo::destroy()
{
    // A second call, or one on an uncreated or moved-from object, does nothing.
    if (!created) {
        return;
    }
    // The handler and reloader go before the player stops, so no part failure during teardown
    // reaches a freed reloader.
    player.setPartFailureHandler(nullptr);
    reloader.reset();
    player.stopDemo();
    SceneRegistry::instance().clear();
    BeatClock::instance().clear();
    graph.destroy();
    LOG_INFO("halix-tavorin", "Demo destroy " << std::string(49, '='));
    if (camera != nullptr) {
        camera->destroy();
        delete camera;
        camera = nullptr;
    }
    delete ui;
    ui = nullptr;
    Render::destroy();
    player.destroy();
    static_cast<IAudioManagerDemo&>(AudioManagerDemoBass::instance()).destroy();
    created = false;
    LOG_INFO("halix-tavorin", "Demo destroy DONE " << std::string(44, '='));
}

bool TavorinDemo::isCreated() const
{
    return created;
}

void TavorinDemo::handleInput(IWindowOpengl& window, const FrameTimestamp& time)
{
    if (reloader) {
        reloader->update(window);
    }
    player.handleInput(window, time);
    ui->handleInput(window, time);
    // The player's own quit request becomes this object's flag, which the caller reads through
    // isQuitting.
    if (player.quitting) {
        quit();
    }
}

void TavorinDemo::handleEvent(IWindowOpengl& window, const FrameTimestamp& time, const Event& event)
{
    if (reloader) {
        reloader->handleEvent(window, event);
    }
    player.handleEvent(window, time, event);
    ui->handleEvent(window, time, event);
}

void TavorinDemo::render(IWindowOpengl& window, const FrameTimestamp& time)
{
    // The scene registry and beat clock follow the player's position rather than wall time; the
    // beat clock also gets the frame step in seconds, e.g. 16667 microseconds gives 0.016667.
    const double t = player.currentSeconds;
    SceneRegistry::instance().update(t);
    BeatClock::instance().update(t, static_cast<double>(time.dt.asMicroseconds()) / 1e6);

    fbo->bind();
    if (!player.hasPartToDraw()) {
        // The parts' buffer holds what they drew this frame: where none draws, it is as when made.
        fbo->applyViewport();
        Render::clearScreen(RgbaColorf(0.0f, 0.0f, 0.0f, 0.0f), true, true);
    }
    player.render(window, time);
    fbo->unbind();

    // The frame the graph returns is what both the overlay and the screen copy show.
    Fbo& frame = graph.apply(window, *fbo, static_cast<float>(t));
    window.applyScreenViewport(window.getRenderViewport());
    // With the overlay on, it shows the frame in its own view and the plain copy below is skipped.
    if (ui->getEnableUi()) {
        ui->updateRenderTexture(frame.getColorReadTexture(0, 0));
        ui->render(window, time);
        return;
    }

    // With the copy off and no overlay, nothing reaches the screen, yet the frame can still be
    // read through the read methods.
    if (!screenCopyEnabled) {
        return;
    }
    const TavorinDemoGeneralSettings& general = player.general;
    float aspect = general.contentAspectRatio.value;
    // A content aspect ratio of zero means using the frame texture's target ratio; if the frame
    // has no colour texture, zero is passed on.
    if (aspect == 0.0f) {
        Texture* colour = frame.getColorReadTexture(0, 0);
        aspect = colour != nullptr ? colour->getAspectRatioTarget().value : 0.0f;
    }
    Render::blitFboToScreen(window, frame, aspect, general.borderColor, true);
    // The strip is drawn after the copy, so it sits on top of the demo image.
    ui->renderErrorStrip(window, time);
}

bool TavorinDemo::isQuitting() const
{
    return quitting;
}

void TavorinDemo::requestQuit(bool escape)
{
    // With the overlay's hotkeys on, the overlay handles the request; otherwise it quits at once.
    if (ui != nullptr && ui->hotkeysEnabled) {
        ui->requestQuit(escape);
    } else {
        quit();
    }
}

void TavorinDemo::handleEscape(const Event& event)
{
    if (ui != nullptr && ui->hotkeysEnabled) {
        ui->handleEscape(event);
    } else if (EscapeKey::decide(event, EscapeKey::Overlay()) == EscapeKey::Action::Quit) {
        quit();
    }
}

void TavorinDemo::quit()
{
    // Only sets the flag; teardown is left to whoever polls isQuitting.
    quitting = true;
}

UString TavorinDemo::getSourceJsonFileName() const
{
    return demoFileName;
}

const DemoPlayerSettings* TavorinDemo::getDemoPlayerSettings() const
{
    // The player is itself a DemoPlayerSettings, so its address is returned.
    return &player;
}

const Texture* TavorinDemo::getRenderFrameTexture() const
{
    // Reads the graph's current frame for the parts' buffer without applying the graph again; null
    // when there is no frame buffer.
    return fbo != nullptr ? graph.getFrame(*fbo).getColorReadTexture(0, 0) : nullptr;
}

bool TavorinDemo::isRenderFrameKeptThroughNextFrame() const
{
    return fbo != nullptr && graph.keepsFrameThroughNextApply(*fbo);
}

Texture* TavorinDemo::finishedFrame() const
{
    // Shared by both read paths, so each waits for the graphics pipeline only when a frame exists.
    Texture* colour = fbo != nullptr ? graph.getFrame(*fbo).getColorReadTexture(0, 0) : nullptr;
    if (colour != nullptr) {
        // The read-back must see the finished frame: Mesa's software rasteriser otherwise hands
        // back an earlier frame now and then (seen under load in record mode).
        glFinish();
    }
    return colour;
}

bool TavorinDemo::saveRenderFboToFile(const UString& fileName, const ImageSaveFormat& format) const
{
    Texture* colour = finishedFrame();
    if (colour == nullptr) {
        return false;
    }
    // The texture is bound only around the save, and unbound whether or not the save succeeded.
    colour->bind();
    const bool saved = colour->saveToFile(fileName, format, 0);
    colour->unbind();
    return saved;
}

bool TavorinDemo::readRenderFrame(Image& image) const
{
    Texture* colour = finishedFrame();
    if (colour == nullptr) {
        return false;
    }
    // As with saving, the texture is bound only for the read and unbound after it.
    colour->bind();
    const bool read = colour->readImage(image, 0);
    colour->unbind();
    return read;
}

} // namespace Halix
