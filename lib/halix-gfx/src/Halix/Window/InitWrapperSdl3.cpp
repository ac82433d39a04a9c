#include <Halix/Window/InitWrapperSdl3.h>

#include <Halix/System/Exceptions.h>
#include <Halix/System/Logger.h>

#include "platform/sdl3/sdl3_platform.h"

namespace Halix {

namespace {

void start(Sdl3::Subsystem subsystem, const char* name, bool& started, bool& versionLogged)
{
    if (started) {
        return;
    }
    std::string error;
    if (!Sdl3::startSubsystem(subsystem, error)) {
        throw ErrorException("halix-3d", std::string("Cannot start the ") + name + " subsystem", __PRETTY_FUNCTION__,
                             __FILE__, __LINE__, error);
    }
    started = true;
    if (!versionLogged) {
        versionLogged = true;
        LOG_INFO("halix-3d", "Platform " << Sdl3::getVersionText());
    }
    if (subsystem == Sdl3::Subsystem::Video) {
        LOG_INFO("halix-3d", "Video driver: " << Sdl3::getVideoDriver());
    } else if (subsystem == Sdl3::Subsystem::Audio) {
        LOG_INFO("halix-3d", "Audio driver: " << Sdl3::getAudioDriver());
    }
}

} // namespace

InitWrapperSdl3& InitWrapperSdl3::instance()
{
    static InitWrapperSdl3 wrapper;
    return wrapper;
}

void InitWrapperSdl3::requireVideo()
{
    start(Sdl3::Subsystem::Video, "video", video, versionLogged);
}

void InitWrapperSdl3::requireAudio()
{
    start(Sdl3::Subsystem::Audio, "audio", audio, versionLogged);
}

void InitWrapperSdl3::requireGamepad()
{
    start(Sdl3::Subsystem::Gamepad, "gamepad", gamepad, versionLogged);
}

bool InitWrapperSdl3::isInitialized() const
{
    return video || audio || gamepad;
}

void InitWrapperSdl3::destroy()
{
    if (!isInitialized()) {
        return;
    }
    if (gamepad) {
        Sdl3::stopSubsystem(Sdl3::Subsystem::Gamepad);
    }
    if (audio) {
        Sdl3::stopSubsystem(Sdl3::Subsystem::Audio);
    }
    if (video) {
        Sdl3::stopSubsystem(Sdl3::Subsystem::Video);
    }
    Sdl3::quitAll();
    video = false;
    audio = false;
    gamepad = false;
}

} // namespace Halix
