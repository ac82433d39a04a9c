#pragma once

#include <Halix/Window/GfxExport.h>

#include <cstdint>

namespace Halix {

// Starts the platform's subsystems on demand, each once, and stops them at shutdown. Everything in
// the layer that needs video, audio or game controllers calls the matching require* first, so
// display queries, the audio device list and windows work before any manager is created.
class HALIX_GFX_API InitWrapperSdl3
{
public:
    // Made on the first call; starts nothing.
    static InitWrapperSdl3& instance();

    // Each starts its subsystem once; the first start logs the platform version and driver.
    // When video or audio cannot start (no display, no sound output) and the user named no driver,
    // the headless driver ("offscreen" video, "dummy" audio) starts instead, said in one INFO line.
    // A subsystem that cannot start throws ErrorException with the platform's message; when its
    // driver was named by the user (SDL_VIDEO_DRIVER, SDL_AUDIO_DRIVER) IllegalParametersException
    // "Cannot start the <video|audio> driver "<name>" named by <variable>", resources the
    // platform's message: a setting the user can mend.
    void requireVideo();
    void requireAudio();
    void requireGamepad();
    // True while at least one subsystem is started.
    bool isInitialized() const;
    // True when video is started on a driver whose windows nobody sees: anything but x11 with a
    // DISPLAY or wayland with a WAYLAND_DISPLAY (the offscreen driver, asked for or fallen back to).
    bool isVideoHeadless() const;
    // Stops what was started; harmless twice and when nothing was started.
    void destroy();

    InitWrapperSdl3(const InitWrapperSdl3&) = delete;
    InitWrapperSdl3& operator=(const InitWrapperSdl3&) = delete;

private:
    InitWrapperSdl3() = default;
    ~InitWrapperSdl3() = default;

    bool video = false;
    bool audio = false;
    bool gamepad = false;
    bool versionLogged = false;
};

} // namespace Halix
