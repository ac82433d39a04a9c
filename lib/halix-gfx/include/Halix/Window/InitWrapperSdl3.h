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
    // A subsystem that cannot start throws ErrorException with the platform's message.
    void requireVideo();
    void requireAudio();
    void requireGamepad();
    // True while at least one subsystem is started.
    bool isInitialized() const;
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
