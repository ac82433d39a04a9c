#include <Halix/Tavorin/TavorinMain.h>

#include <Halix/Image/ColorGenerator.h>
#include <Halix/Input/InputManager.h>
#include <Halix/Render/Opengl.h>
#include <Halix/Render/Render.h>
#include <Halix/Render/RenderStats.h>
#include <Halix/System/Exceptions.h>
#include <Halix/System/LogBanner.h>
#include <Halix/System/Logger.h>
#include <Halix/System/UsableCores.h>
#include <Halix/Tavorin/Editor/EscapeKey.h>
#include <Halix/Tavorin/Record/FrameRecorder.h>
#include <Halix/Tavorin/Record/InterruptSignals.h>
#include <Halix/Tavorin/Record/RecordFolder.h>
#include <Halix/Tavorin/Record/RecordFrameSaver.h>
#include <Halix/Tavorin/Record/VideoFileWriter.h>
#include <Halix/Tavorin/Settings/DemoFileCheck.h>
#include <Halix/Tavorin/Setup/TavorinSetupDialog.h>
#include <Halix/Tavorin/TavorinDemo.h>
#include <Halix/Time/FrameTimer.h>
#include <Halix/Time/RecordFrameTimer.h>
#include <Halix/Window/ContextSettings.h>
#include <Halix/Window/InitWrapperSdl3.h>
#include <Halix/Window/TerminateHandler.h>
#include <Halix/Window/WindowOpengl.h>

#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

namespace Halix {

namespace {

constexpr uint8_t windowResized = 5;
constexpr uint8_t windowCloseRequest = 15;

constexpr uint32_t sdlWindowFullscreen = 1;
constexpr uint32_t sdlWindowResizable = 32;

constexpr int exitUserError = 1;
constexpr int exitUsage = 2;

constexpr const char* loadingTheDemo = "loading the demo";

// A signal that came before the demo ran: said once, on standard error, as the watchdog says it
// when the load does not return in time.
void reportStoppedEarly(const InterruptSignals& signals)
{
    if (InterruptSignals::tellTheEnd()) {
        std::cout << std::flush;
        std::cerr << "Stopped while " << loadingTheDemo << " (" << signals.getSignalName() << ")" << std::endl;
    }
    InterruptSignals::setEndTold(128 + signals.getSignal());
}

// A file, format or parameter error while the demo loads is the user's to mend (a missing or
// broken demo file, music or texture, a bad value in it, a video driver that cannot start): one
// line naming the exception's type, message and resources on standard error, no stack trace and
// no message box (a box would wait for a click, and a scripted run would hang on it). After a
// signal the error is most likely the signal's doing (an interrupted read): the run just ends as
// the signal asks.
int reportUserError(const ExceptionInterface& error, const InterruptSignals& signals)
{
    if (signals.getSignal() != 0) {
        reportStoppedEarly(signals);
        return 128 + signals.getSignal();
    }
    // A compiler's log spans lines: the error stays one line.
    const std::string line = DemoFileCheck::errorLine(error);
    std::cout << std::flush;
    std::cerr << line << std::endl;
    InterruptSignals::setEndTold(exitUserError);
    return exitUserError;
}

// The number of frame writers whose buffers fit in the memory the machine has free; 0 after
// printing the error when not even one does (a huge --record size on a small machine is refused
// before the demo loads, instead of being killed mid-run).
unsigned recordWorkersWithinMemory(const Vector2i& size)
{
    const uint64_t available = RecordFrameSaver::getAvailableMemory();
    const unsigned workers =
        RecordFrameSaver::workersWithinMemory(size, RecordFrameSaver::defaultWorkerCount(), available);
    if (workers == 0) {
        const uint64_t frame = static_cast<uint64_t>(size.x) * static_cast<uint64_t>(size.y) * 4;
        std::cout << std::flush;
        std::cerr << "Error: a recording of " << size.x << "x" << size.y << " needs about "
                  << RecordFrameSaver::getMemoryNeeded(frame, 1) / (1024 * 1024) << " MB of memory; "
                  << available / (1024 * 1024) << " MB are available" << std::endl;
    }
    return workers;
}

// The record size must also fit the context's largest texture: the frame is rendered into one.
bool recordSizeFitsTextures(const Vector2i& size)
{
    const int limit = Opengl::getMaxTextureSize();
    if (size.x <= limit && size.y <= limit) {
        return true;
    }
    std::cout << std::flush;
    std::cerr << "Error: invalid --record size '" << size.x << " " << size.y
              << "' (this OpenGL's largest texture side is " << limit << ")" << std::endl;
    return false;
}

// The main loop: plays (and with `recorder` records, frames timed by `recordTimer`) until the demo
// quits, the user ends it or a signal comes.
void playFrames(TavorinDemo& app, WindowOpengl& window, const InterruptSignals& signals, FrameRecorder* recorder,
                RecordFrameTimer* recordTimer, FrameTimer& frameTimer)
{
    const bool record = recorder != nullptr;
    // A recording ends at once on any quit, telling why it stopped early. Otherwise the application may
    // first ask about unsaved edits.
    const auto quitBy = [&app, recorder](const char* reason) {
        if (recorder) {
            recorder->stop(reason);
            app.quit();
        } else {
            app.requestQuit(false);
        }
    };
    while (!app.isQuitting()) {
        if (signals.getSignal() != 0) {
            app.quit();
            break;
        }
        FrameTimestamp frameTimestamp;
        if (record) {
            recordTimer->update();
            frameTimestamp = FrameTimestamp(recordTimer->getUpdateFrame(), recordTimer->getRenderFrame(),
                                            recordTimer->getDt(), recordTimer->getElapsed(),
                                            recordTimer->getTargetDt(),
                                            static_cast<double>(recordTimer->getDt().asMicroseconds()) / 1e6);
        } else {
            frameTimer.update();
            frameTimestamp = FrameTimestamp(frameTimer.getUpdateFrame(), frameTimer.getRenderFrame(),
                                            frameTimer.getDt(), frameTimer.getElapsed(), frameTimer.getTargetDt(),
                                            frameTimer.getLastAverageDt());
        }

        Event event;
        while (window.pollEvent(event)) {
            if (event.type == Event::Quit) {
                quitBy("quit event");
            } else if (event.type == Event::Window && event.window.kind == windowCloseRequest) {
                quitBy("window closed");
            } else if (event.type == Event::Window && event.window.kind == windowResized) {
                window.onResize();
            } else if (EscapeKey::isEscape(event)) {
                // A recording has no overlay: a press ends it.
                if (!recorder) {
                    app.handleEscape(event);
                } else if (EscapeKey::decide(event, EscapeKey::Overlay()) == EscapeKey::Action::Quit) {
                    quitBy("Escape");
                }
            } else {
                app.handleEvent(window, frameTimestamp, event);
            }
        }

        app.handleInput(window, frameTimestamp);
        window.makeActive();
        {
            // A frame can take longer than the grace period after a signal (a large recording on
            // a software rasteriser, a busy machine): it is finished and, when recording, kept.
            // A play's swap is left out: it waits for the display.
            const InterruptSignals::Work drawing;
            app.render(window, frameTimestamp);
            if (record) {
                window.swapScreenBuffer();
            }
        }
        if (!record) {
            window.swapScreenBuffer();
        }

        if (record) {
            if (!recorder->addFrame(app.getRenderFrameTexture(), recordTimer->getRenderFrame(),
                                    app.isRenderFrameKeptThroughNextFrame())) {
                app.quit();
            }
            recordTimer->addRenderFrame();
        } else {
            frameTimer.addRenderFrame();
        }
        RenderStats::reset();
    }
}

// What a run makes, torn down in order once its end is told (the program's main keeps it, so that
// an error's line comes before the teardown): the recorder (its read-back holds GL objects of the
// window's context; a video file still open is finished under its name), the demo (its parts
// release theirs while the context lives), the input manager, the window, and last the platform
// layer. A run an error ended only drops the recorder, the demo and the window, in that order, and
// leaves the platform layer up: a demo whose create failed still holds the sound device, which is
// closed at exit and needs it.
class PlayerRun
{
public:
    std::unique_ptr<FrameRecorder> recorder;
    std::optional<WindowOpengl> window;
    std::optional<TavorinDemo> app;
    bool inputManager = false;

    PlayerRun() = default;
    PlayerRun(const PlayerRun&) = delete;
    PlayerRun& operator=(const PlayerRun&) = delete;

    ~PlayerRun()
    {
        if (std::uncaught_exceptions() > errorsAtStart) {
            failed = true;
        }
        tearDown();
    }

    void setFailed() { failed = true; }

    void tearDown()
    {
        if (tornDown) {
            return;
        }
        tornDown = true;
        recorder.reset();
        if (failed) {
            app.reset();
            window.reset();
            return;
        }
        if (app) {
            app->destroy();
            app.reset();
        }
        if (inputManager) {
            InputManager::instance().destroy();
        }
        if (window) {
            window->close();
            window.reset();
        }
        InitWrapperSdl3::instance().destroy();
    }

private:
    const int errorsAtStart = std::uncaught_exceptions();
    bool failed = false;
    bool tornDown = false;
};

// `recorded` is set once a recording's closing line is out: its exit code stands, whatever comes
// after.
int runPlayer(PlayerRun& run, TavorinSetupDialog& setupDialog, int argc, char** argv, const UString& windowTitle,
              InterruptSignals& signals, bool& recorded)
{
    if (!setupDialog.readCommandLine(argc, argv)) {
        return setupDialog.commandLineError ? exitUsage : 0;
    }
    // A check collects the mistakes of the load and of making the demo instead of ending at the first.
    std::optional<DemoFileCheck> check;
    if (setupDialog.check) {
        check.emplace();
    }
    // An ERROR line written meanwhile is a mistake too (something the demo names could not be
    // used); a WARNING line is a warning.
    const unsigned errorsBefore = LogBanner::getErrorCount();
    const unsigned warningsBefore = LogBanner::getWarningCount();
    const auto reportCheck = [&check, &setupDialog, errorsBefore, warningsBefore]() {
        std::cout << std::flush;
        for (const std::string& line : check->getErrorLines()) {
            std::cerr << line << '\n';
        }
        const std::size_t mistakes = check->getErrorLines().size() + (LogBanner::getErrorCount() - errorsBefore);
        std::cerr << DemoFileCheck::summaryLine(setupDialog.inputFile.c_str(), mistakes,
                                                LogBanner::getWarningCount() - warningsBefore)
                  << std::endl;
        return mistakes == 0 ? 0 : exitUserError;
    };
    signals.setActivity(loadingTheDemo);
    bool loaded = false;
    try {
        loaded = setupDialog.loadAndChoose();
    } catch (const ExceptionInterface& mistake) {
        // Without a loaded file there is nothing more to check.
        if (!check || signals.getSignal() != 0) {
            throw;
        }
        DemoFileCheck::note(mistake);
        return reportCheck();
    }
    if (!loaded || signals.getSignal() != 0) {
        if (signals.getSignal() != 0) {
            reportStoppedEarly(signals);
        }
        return setupDialog.commandLineError ? exitUsage : 0;
    }
    // The activity stays until the demo is made (window, context, parts): a signal meanwhile stops
    // the load.

    // Only once every argument is known to be right (the playback range needs the demo's length)
    // is anything made in the record folder.
    const bool record = setupDialog.record;
    std::unique_ptr<FrameRecorder>& recorder = run.recorder;
    if (record) {
        // No box for anything, crash reports included: nobody may be there to click it.
        setenv("HALIX_NO_MSGBOX", "1", 1);
        const unsigned workers = recordWorkersWithinMemory(setupDialog.recordResolution);
        const bool video = setupDialog.recordVideoFormat != VideoFileFormat::Unset;
        // A video needs the encoders' module: without it nothing is made.
        UString codecsFailure;
        if (video && !VideoFileWriter::loadCodecs(codecsFailure)) {
            std::cout << std::flush;
            std::cerr << "Error: Cannot record a video: " << codecsFailure.c_str() << std::endl;
            return exitUserError;
        }
        const UString videoName =
            video ? FrameRecorder::getVideoFileName(setupDialog.inputFile, setupDialog.recordVideoFormat) : UString();
        const bool ready =
            workers != 0 &&
            (video ? RecordFolder::prepareVideo(setupDialog.recordPath, videoName, setupDialog.overwrite)
                   : RecordFolder::prepare(setupDialog.recordPath,
                                           RecordFrameSaver::getExtension(setupDialog.recordFormat),
                                           setupDialog.overwrite));
        if (!ready) {
            return exitUserError;
        }
        if (video) {
            recorder =
                std::make_unique<FrameRecorder>(setupDialog.recordPath, setupDialog.recordVideoFormat, videoName,
                                                setupDialog.recordResolution, signals, setupDialog.recordVideoPreset);
        } else {
            recorder =
                std::make_unique<FrameRecorder>(setupDialog.recordPath, setupDialog.recordFormat, signals, workers);
        }
    }

    // The window outlives the demo: a demo whose create fails releases its parts while the
    // window's context is still there.
    WindowOpengl& window = run.window.emplace("demo");
    TavorinDemo& app = run.app.emplace(setupDialog.inputFile);
    app.setDebugOverrides(setupDialog.playModeOverride, setupDialog.debugModeOverride,
                          setupDialog.playbackRangeStart, setupDialog.playbackRangeEnd);

    LOG_INFO("demo", "Demo - Halix-3d create (only output) " << std::string(50, '='));
    ContextSettings contextSettings(3, 3, MultisampleAntialiasLevel::MsaaOff(), 24, 8, false);
    Logger::instance().getOut() << "  Requested: " << contextSettings.toStringDebug().c_str() << '\n';

    const TavorinDemoGeneralSettings& dialogGeneral = setupDialog.settings.general;
    window.create(*setupDialog.displayMode, *setupDialog.display, windowTitle,
                  setupDialog.fullscreen ? sdlWindowFullscreen : sdlWindowResizable, *setupDialog.downscaleRatio,
                  dialogGeneral.contentAspectRatio, dialogGeneral.pixelAspectRatio, contextSettings,
                  setupDialog.vsync ? SwapInterval(-1) : SwapInterval(0), setupDialog.recordResolution);
    contextSettings = window.getSettings();
    Logger::instance().getOut() << "  Got: " << contextSettings.toStringDebug().c_str() << '\n' << std::flush;
    Opengl::printInfo(false);
    if (record && !recordSizeFitsTextures(setupDialog.recordResolution)) {
        return exitUsage;
    }
    if (!setupDialog.fullscreen) {
        Align topLeft;
        topLeft.horizontal = AlignHorizontal::Left;
        topLeft.vertical = AlignVertical::Top;
        window.setPositionAlignedOnDisplay(*setupDialog.display, topLeft);
    }

    InputManager::instance().create();
    run.inputManager = true;
    window.show();
    window.makeActive();
    Render::clearScreen(ColorGenerator::getColor(ColorRgb(0)), true, true);
    window.swapScreenBuffer();

    HALIX_ASSERT_MSG("demo", setupDialog.audioDevice != nullptr, "audioDevice cannot be null!");
    app.preCreate(*setupDialog.audioDevice, setupDialog.muteAudio);
    // The dialog has read the demo file already: the demo is built on that load, not a second one.
    app.setLoadedDemo(std::move(setupDialog.settings));
    // A recording watches nothing: it must render exactly what the files said at its start.
    app.setLiveReloadEnabled(!record && !check);
    app.create(window);
    signals.setActivity(nullptr);
    if (signals.getSignal() != 0) {
        reportStoppedEarly(signals);
        return 128 + signals.getSignal();
    }
    if (check) {
        return reportCheck();
    }
    if (record) {
        app.setUiHotkeysEnabled(false);
        app.setScreenCopyEnabled(false);
    }

    const double targetFps = (setupDialog.vsync || setupDialog.unrestrictedFps)
                                 ? 0.0
                                 : static_cast<double>(setupDialog.displayMode->refreshRate);
    const TavorinDemoGeneralSettings& general = app.getDemoPlayerSettings()->general;
    FrameTimer frameTimer(targetFps, Timestamp::seconds(0.5));
    // Only recording needs a valid "targetFps": an interactive demo with 0 still plays.
    std::unique_ptr<RecordFrameTimer> recordTimer;
    if (record) {
        recordTimer = std::make_unique<RecordFrameTimer>(general.targetFps);
        const double seconds = FrameRecorder::getRecordedSeconds(*app.getDemoPlayerSettings());
        if (!recorder->start(*app.getDemoPlayerSettings(), recordTimer->getFrameCount(seconds))) {
            app.quit();
        }
    }

    try {
        playFrames(app, window, signals, recorder.get(), recordTimer.get(), frameTimer);
    } catch (...) {
        // An error ends a recording as a signal does: the frames made so far are kept (a video is
        // finished), and the read-back's GL objects go while the window's context lives. The
        // caller tells the error.
        if (recorder) {
            recorder->stop("an error");
            recorder->finish();
            recorder.reset();
        }
        throw;
    }

    // Every queued frame is written before the program goes on to exit.
    const int result = record ? recorder->finish() : 0;
    recorded = record;
    // What is left is teardown: a recording has told its end, a play a signal ended says nothing.
    if (record) {
        InterruptSignals::setEndTold(result);
    } else if (signals.getSignal() != 0) {
        InterruptSignals::setEndTold(128 + signals.getSignal());
    }
    return result;
}

} // namespace

int tavorin_main(int argc, char** argv, const UString& defaultDemoFile, const UString& appName,
                 const UString& windowTitle, const UString& helpFooter)
{
    // Ours from the start, before the platform layer would install its own handlers (which turn
    // the signals into quit events and only while its event loop runs): a signal at any moment
    // ends the run with 128 + the signal, never as a success.
    std::optional<InterruptSignals> signalsHeld;
    try {
        signalsHeld.emplace();
    } catch (const std::system_error&) {
        std::cerr << "Error: Not enough memory to start the program's signal watchdog" << std::endl;
        return exitUserError;
    }
    InterruptSignals& signals = *signalsHeld;
    signals.boundTheExit();
    // The processors' load is counted from here to where the demo's pictures are decoded ahead.
    UsableCores::beginIdleReading();
    // From the first line on (the platform's video driver starts before the command line is read)
    // a signal stops the load.
    signals.setActivity(loadingTheDemo);
    setTerminateHandlerWindowOpengl("Tavorin crashed!");
    // A check shows nothing and plays nothing: it never needs a display or a sound card. Drivers
    // the user chose stay. It prints only its findings (--verbose brings the INFO lines back), and
    // the help only itself.
    bool checking = false;
    bool verbose = false;
    const bool help = TavorinSetupDialog::asksOnlyForHelp(argc, argv);
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        checking = checking || arg == "--check" || arg == "-C";
        verbose = verbose || arg == "--verbose" || arg == "-v";
    }
    if (checking) {
        setenv("SDL_VIDEO_DRIVER", "offscreen", 0);
        setenv("SDL_AUDIO_DRIVER", "dummy", 0);
    }
    if ((checking && !verbose) || help) {
        LogBanner::setInfoShown(false);
    }
    LOG_INFO("demo", "Setup dialog " << std::string(49, '='));
    TavorinSetupDialog setupDialog(defaultDemoFile, appName);
    setupDialog.helpFooter = helpFooter;
    // Only the families a user's files and settings raise end here; anything else (assertions,
    // other exceptions) still reaches the terminate handler's crash report.
    int result = 0;
    bool recorded = false;
    PlayerRun run;
    const auto failed = [&run, &signals](const ExceptionInterface& error) {
        run.setFailed();
        return reportUserError(error, signals);
    };
    try {
        result = runPlayer(run, setupDialog, argc, argv, windowTitle, signals, recorded);
    } catch (const FileNotFoundException& e) {
        result = failed(e);
    } catch (const IllegalFormatException& e) {
        result = failed(e);
    } catch (const IllegalParametersException& e) {
        result = failed(e);
    } catch (const IoErrorException& e) {
        result = failed(e);
    } catch (const ObjectNotFoundException& e) {
        // A demo part type nobody registered: a typing error in the demo file.
        result = failed(e);
    } catch (const MemoryAllocationFailedException& e) {
        result = failed(e);
    } catch (const std::bad_alloc&) {
        // Where no reader named what ran out, the demo file does.
        result = failed(MemoryAllocationFailedException("halix-tavorin", "Not enough memory to load or play the demo",
                                                        __PRETTY_FUNCTION__, __FILE__, __LINE__,
                                                        setupDialog.inputFile.c_str()));
    }
    // A run that failed or was stopped, and a check, have told their end: their teardown, which a
    // graphics driver that lost one of its threads may never finish, is bounded once the
    // recording is closed under its name. A play's and a recording's complete end are not cut.
    if (result != 0 || checking) {
        const int told = signals.getSignal() != 0 && !recorded ? 128 + signals.getSignal() : result;
        run.recorder.reset();
        std::cout << std::flush;
        signals.boundTheTeardown(told);
        run.tearDown();
        return told;
    }
    run.tearDown();
    return signals.getSignal() != 0 && !recorded ? 128 + signals.getSignal() : result;
}

void redirectToExistingConsole() {}

} // namespace Halix
