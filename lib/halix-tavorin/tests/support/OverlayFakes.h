#pragma once

// The editor overlay's surroundings in tests: an audio manager that records what it is told, and
// the application as the overlay sees it (quit recorded, frames saved from the harness's target).

#include <Halix/Audio/IAudioManagerDemo.h>
#include <Halix/Gpu/Fbo.h>
#include <Halix/Gpu/Texture.h>
#include <Halix/Tavorin/Editor/ITavorinApp.h>
#include <Halix/Tavorin/Editor/TavorinUi.h>
#include <Halix/Tavorin/Player/DemoPlayer.h>

#include <GlHarness.h>

#include <memory>
#include <string>
#include <vector>

namespace HalixTest {

using namespace Halix;

class RecordingAudio : public IAudioManagerDemo
{
public:
    std::vector<std::string> calls;

    void loadAudio(const UString&, const UString&) override {}
    void playAudio(const UString& track, double) override { calls.push_back(std::string("play ") + track.c_str()); }
    void pauseAudio(const UString& track) override { calls.push_back(std::string("pause ") + track.c_str()); }
    void resumeAudio(const UString& track) override { calls.push_back(std::string("resume ") + track.c_str()); }
    void stopAudio(const UString&) override {}
    void setAudioPosition(const UString& track, double seconds) override
    {
        calls.push_back(std::string("seek ") + track.c_str() + " " + std::to_string(seconds));
    }
    double getAudioPosition(const UString&) override { return 0.0; }
    double getAudioLength(const UString&) override { return 300.0; }
    void pauseAll() override { calls.push_back("pauseAll"); }
    void resumeAll() override { calls.push_back("resumeAll"); }
    void stopAll() override {}
    void setMuted(bool) override {}
    bool isMuted() const override { return false; }
    void destroy() override {}
};

// The application as the overlay sees it: quit is recorded, the frame saved is the harness's.
class FakeApp : public ITavorinApp
{
public:
    GlHarness* harness = nullptr;
    DemoPlayer* player = nullptr;
    bool quitting = false;

    void preCreate(const AudioDevice&, bool) override {}
    void create(IWindowOpengl&) override {}
    void reset(IWindowOpengl&) override {}
    void destroy() override {}
    bool isCreated() const override { return true; }
    void handleInput(IWindowOpengl&, const FrameTimestamp&) override {}
    void handleEvent(IWindowOpengl&, const FrameTimestamp&, const Event&) override {}
    void render(IWindowOpengl&, const FrameTimestamp&) override {}
    bool isQuitting() const override { return quitting; }
    void quit() override { quitting = true; }
    UString getSourceJsonFileName() const override { return ""; }
    const DemoPlayerSettings* getDemoPlayerSettings() const override { return player; }
    bool saveRenderFboToFile(const UString& fileName, const ImageSaveFormat& format) const override
    {
        return harness->getTarget().getColorReadTexture(0, 0)->saveToFile(fileName, format, 0);
    }
};

// The overlay's fonts, icons and theme from the build's GUI data beside the test programs.
inline void useBuildGuiData(DemoPlayer& player)
{
    player.paths.guiFonts = "data/gui/fonts/";
    player.paths.guiIcons = "data/gui/icons/";
    player.paths.guiStyles = "data/gui/styles/";
    player.debug.fontFileName = "RobotoCondensed-Regular.ttf";
}

// Loads `fileName` into `player`, builds its parts and returns the overlay over it, created in the
// harness's window with the GUI data beside the test programs.
inline std::unique_ptr<TavorinUi> startOverlay(GlHarness& harness, const std::string& fileName, DemoPlayer& player,
                                               IAudioManagerDemo& audio, FakeApp& app)
{
    player.createFromFile(fileName.c_str());
    useBuildGuiData(player);
    player.createDemoParts(harness.getWindow(), audio);
    app.harness = &harness;
    app.player = &player;
    auto ui = std::make_unique<TavorinUi>(app, player);
    ui->create(harness.getWindow());
    return ui;
}

} // namespace HalixTest
