#pragma once

#include <Halix/Audio/AudioDevice.h>
#include <Halix/Tavorin/Editor/ITavorinApp.h>
#include <Halix/Tavorin/Player/DemoPlayer.h>
#include <Halix/Tavorin/PostFx/PostProcessGraph.h>
#include <Halix/Tavorin/Settings/DebugMode.h>
#include <Halix/Tavorin/Settings/PlayMode.h>
#include <Halix/Tavorin/TavorinExport.h>

#include <memory>

namespace Halix {

class CameraTarget;
class LiveReloader;
class Fbo;
class TavorinUi;
class Texture;

// The application object: owns the timeline player (and so the loaded demo), wires the renderer,
// the audio manager, the scene registry and the beat clock to it, renders every frame into an
// off-screen frame buffer, runs the post-processing graph over it and shows the result: in the
// editor overlay while the overlay is shown, else copied to the window letterboxed to the demo's
// aspect ratio.
class HALIX_TAVORIN_API TavorinDemo : public ITavorinApp {
public:
    explicit TavorinDemo(const UString& demoFileName);
    // Takes over the flags, the file name, the player, the audio choice, the camera and the frame
    // buffer; the overrides and the post-processing graph stay (a new object starts with none).
    TavorinDemo(TavorinDemo&& other);
    TavorinDemo& operator=(TavorinDemo&& other);
    TavorinDemo(const TavorinDemo&) = delete;
    TavorinDemo& operator=(const TavorinDemo&) = delete;
    ~TavorinDemo() override;

    // Hands over the demo file as it was already read (the setup dialog's load of the same file,
    // with its parts constructed): create then builds on it instead of reading and parsing the
    // file again. `loaded` must be loaded from this object's file and this object not yet created;
    // it is left empty.
    void setLoadedDemo(DemoPlayerSettings&& loaded);
    // Command-line overrides, applied in create. Unset / a negative start mean "not given"; a
    // negative end means the demo's end.
    void setDebugOverrides(PlayMode playMode, DebugMode debugMode, double rangeStart, double rangeEnd);
    // Requires create.
    void setUiHotkeysEnabled(bool enabled);
    // Whether render copies the frame to the window while the overlay is hidden (on at first). A
    // recording switches it off: the frames it saves are read from the frame buffer, and the copy
    // to a window nobody may be looking at cost as much as the rest of a frame of a plain demo.
    void setScreenCopyEnabled(bool enabled);
    // Live reload (LiveReloader) in development play mode, on unless switched off before create
    // (a recording does: it watches nothing).
    void setLiveReloadEnabled(bool enabled);
    // The live reloader of a created demo in development play mode, else null. A move ends live
    // reload for the moved demo.
    LiveReloader* getLiveReloader() const;
    // The editor overlay; null before create and after destroy.
    TavorinUi* getUi() const;

    void preCreate(const AudioDevice& audioDevice, bool mute) override;
    // Loads the whole demo and starts it. Failures propagate; the object then stays not created.
    void create(IWindowOpengl& window) override;
    void reset(IWindowOpengl& window) override;
    void destroy() override;
    bool isCreated() const override;
    void handleInput(IWindowOpengl& window, const FrameTimestamp& time) override;
    void handleEvent(IWindowOpengl& window, const FrameTimestamp& time, const Event& event) override;
    void render(IWindowOpengl& window, const FrameTimestamp& time) override;
    bool isQuitting() const override;
    void quit() override;
    // Through the overlay's commands while the overlay's hotkeys act (not while recording).
    void requestQuit(bool escape) override;
    // An Escape key event, which the main loop keeps from handleEvent: the overlay's decision while
    // its hotkeys act (TavorinUi::handleEscape), else a press quits.
    void handleEscape(const Event& event);
    UString getSourceJsonFileName() const override;
    const DemoPlayerSettings* getDemoPlayerSettings() const override;
    bool saveRenderFboToFile(const UString& fileName, const ImageSaveFormat& format) const override;
    // Reads the last rendered frame (as saveRenderFboToFile saves it) into `image`, top row first.
    // An image of the frame's size and pixel format is filled in place, without allocating;
    // another one is made anew. False when there is no frame buffer.
    bool readRenderFrame(Image& image) const;
    // The frame buffer's colour texture holding the last rendered frame (origin BottomLeft), for
    // reads queued on the GL context after render; null without a frame buffer.
    const Texture* getRenderFrameTexture() const;
    // True when the next render draws its frame into another texture than getRenderFrameTexture's
    // (a post-processing output alternates between two buffers), which then stays as it is.
    bool isRenderFrameKeptThroughNextFrame() const;

private:
    void rebindUi();
    // The frame buffer's colour texture once the frame in it is finished; null without one.
    Texture* finishedFrame() const;

    bool created = false;
    bool quitting = false;
    UString demoFileName;
    DemoPlayer player;
    AudioDevice audioDevice;
    bool mute = false;
    PlayMode playModeOverride = PlayMode::Unset;
    DebugMode debugModeOverride = DebugMode::Unset;
    double playbackRangeStart = -1.0;
    double playbackRangeEnd = -1.0;
    bool screenCopyEnabled = true;
    bool liveReloadEnabled = true;
    std::unique_ptr<LiveReloader> reloader;
    TavorinUi* ui = nullptr;
    CameraTarget* camera = nullptr;
    // Owned by the window's resource manager.
    Fbo* fbo = nullptr;
    PostProcessGraph graph;
};

} // namespace Halix
