#include <Halix/Tavorin/TavorinMain.h>

#include <Halix/Image/ColorGenerator.h>
#include <Halix/Input/InputManager.h>
#include <Halix/Render/Opengl.h>
#include <Halix/Render/Render.h>
#include <Halix/Render/RenderStats.h>
#include <Halix/System/Exceptions.h>
#include <Halix/System/Logger.h>
#include <Halix/Tavorin/FrameRecorder.h>
#include <Halix/Tavorin/TavorinDemo.h>
#include <Halix/Tavorin/TavorinSetupDialog.h>
#include <Halix/Time/FrameTimer.h>
#include <Halix/Time/RecordFrameTimer.h>
#include <Halix/Window/ContextSettings.h>
#include <Halix/Window/InitWrapperSdl3.h>
#include <Halix/Window/TerminateHandler.h>
#include <Halix/Window/WindowOpengl.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <utility>

namespace Halix {

namespace {

constexpr uint8_t windowResized = 5;
constexpr uint8_t windowCloseRequest = 15;
constexpr uint8_t keyboardKey = 1;
constexpr uint32_t keyEscape = 27;

constexpr uint32_t sdlWindowFullscreen = 1;
constexpr uint32_t sdlWindowResizable = 32;

constexpr int exitUserError = 1;
constexpr int exitUsage = 2;

// A file, format or parameter error while the demo loads is the user's to mend (a missing or
// broken demo file, music or texture, a bad value in it): one line naming the exception's type,
// message and resources on standard error, no stack trace, and a box only where a user sees
// windows and nothing is being recorded.
int reportUserError(const ExceptionInterface& error, bool record)
{
    std::string line = "Error: " + error.getType() + ": " + error.getMessage();
    if (!error.getResources().empty()) {
        line += " [" + error.getResources() + "]";
    }
    std::cout << std::flush;
    std::cerr << line << std::endl;
    if (!record) {
        showErrorMessageBoxWhenSeen("Tavorin stopped", line.c_str());
    }
    return exitUserError;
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

int runPlayer(TavorinSetupDialog& setupDialog, int argc, char** argv, const UString& windowTitle)
{
    if (!setupDialog.run(argc, argv)) {
        InitWrapperSdl3::instance().destroy();
        return setupDialog.commandLineError ? exitUsage : 0;
    }
    const bool record = setupDialog.record;
    std::unique_ptr<FrameRecorder> recorder;
    if (record) {
        setenv("HALIX_NO_MSGBOX", "1", 1);
        if (!FrameRecorder::prepareFolder(setupDialog.recordPath)) {
            InitWrapperSdl3::instance().destroy();
            return 1;
        }
        recorder = std::make_unique<FrameRecorder>(setupDialog.recordPath, setupDialog.recordFormat);
    }

    // The window outlives the demo: a demo whose create fails releases its parts while the
    // window's context is still there.
    WindowOpengl window("demo");
    TavorinDemo app(setupDialog.inputFile);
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
        window.close();
        InitWrapperSdl3::instance().destroy();
        return exitUsage;
    }
    if (!setupDialog.fullscreen) {
        Align topLeft;
        topLeft.horizontal = AlignHorizontal::Left;
        topLeft.vertical = AlignVertical::Top;
        window.setPositionAlignedOnDisplay(*setupDialog.display, topLeft);
    }

    InputManager::instance().create();
    window.show();
    window.makeActive();
    Render::clearScreen(ColorGenerator::getColor(ColorRgb(0)), true, true);
    window.swapScreenBuffer();

    HALIX_ASSERT_MSG("demo", setupDialog.audioDevice != nullptr, "audioDevice cannot be null!");
    app.preCreate(*setupDialog.audioDevice, setupDialog.muteAudio);
    // The dialog has read the demo file already: the demo is built on that load, not a second one.
    app.setLoadedDemo(std::move(setupDialog.settings));
    app.create(window);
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
        if (!recorder->start(general.targetFps, recordTimer->getFrameCount(seconds))) {
            app.quit();
        }
    }

    while (!app.isQuitting()) {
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
            if (event.type == Event::Quit ||
                (event.type == Event::Window && event.window.kind == windowCloseRequest)) {
                app.requestQuit(false);
            } else if (event.type == Event::Window && event.window.kind == windowResized) {
                window.onResize();
            } else if (event.type == Event::Keyboard && event.keyboard.kind == keyboardKey &&
                       event.keyboard.key == keyEscape) {
                app.requestQuit(true);
            } else {
                app.handleEvent(window, frameTimestamp, event);
            }
        }

        app.handleInput(window, frameTimestamp);
        window.makeActive();
        app.render(window, frameTimestamp);
        window.swapScreenBuffer();

        if (record) {
            if (!recorder->addFrame(app, recordTimer->getRenderFrame())) {
                app.quit();
            }
            recordTimer->addRenderFrame();
        } else {
            frameTimer.addRenderFrame();
        }
        RenderStats::reset();
    }

    // Every queued frame is written before the program goes on to exit.
    const int result = record ? recorder->finish() : 0;
    recorder.reset();
    app.destroy();
    InputManager::instance().destroy();
    window.close();
    InitWrapperSdl3::instance().destroy();
    return result;
}

} // namespace

int tavorin_main(int argc, char** argv, const UString& defaultDemoFile, const UString& appName,
                 const UString& windowTitle)
{
    setTerminateHandlerWindowOpengl("Tavorin crashed!");
    LOG_INFO("demo", "Setup dialog " << std::string(49, '='));

    TavorinSetupDialog setupDialog(defaultDemoFile, appName);
    // Only the families a user's files and settings raise end here; anything else (assertions,
    // other exceptions) still reaches the terminate handler's crash report.
    try {
        return runPlayer(setupDialog, argc, argv, windowTitle);
    } catch (const FileNotFoundException& e) {
        return reportUserError(e, setupDialog.record);
    } catch (const IllegalFormatException& e) {
        return reportUserError(e, setupDialog.record);
    } catch (const IllegalParametersException& e) {
        return reportUserError(e, setupDialog.record);
    } catch (const IoErrorException& e) {
        return reportUserError(e, setupDialog.record);
    } catch (const ObjectNotFoundException& e) {
        // A demo part type nobody registered: a typing error in the demo file.
        return reportUserError(e, setupDialog.record);
    }
}

void redirectToExistingConsole() {}

} // namespace Halix
