/*
 * Starts the platform's video, audio and gamepad subsystems on demand, each at most once, and
 * falls back to a headless driver when the platform's drivers fail and the user named none. The
 * singleton keeps one started flag per subsystem and one versionLogged flag shared by all, so the
 * platform version is logged only once. destroy stops whatever has started, in the order gamepad,
 * audio, video, then quits the platform and clears the flags so later calls start afresh.
 */
#include <Halix/Window/InitWrapperSdl3.h>

#include <Halix/System/Exceptions.h>
#include <Halix/System/Logger.h>

#include "platform/sdl3/sdl3_platform.h"

namespace Halix {

namespace {

// Without a display or sound card the platform's own drivers fail to start; unless the user named
// a driver, the headless one then runs instead (no window is seen, nothing is heard).
bool startWithFallback(Sdl3::Subsystem subsystem, const char* name, std::string& error)
{
    // A driver chosen by the user turns off both the sound card check and the headless fallback.
    const bool userChoice = Sdl3::isDriverChosenByUser(subsystem);
    bool platformDrivers = true;
    if (subsystem == Sdl3::Subsystem::Audio && !userChoice) {
        // When this returns false the platform drivers are not tried at all, and the headless
        // driver is tried next.
        platformDrivers = Sdl3::skipAudioDriversWithoutCard(error);
    }
    if (platformDrivers && Sdl3::startSubsystem(subsystem, error)) {
        return true;
    }
    const char* headless = Sdl3::getHeadlessDriver(subsystem);
    // Without a headless driver for this subsystem, or when the user chose a driver, the first
    // error is what gets reported.
    if (headless == nullptr || userChoice) {
        return false;
    }
    Sdl3::chooseDriver(subsystem, headless);
    std::string headlessError;
    if (!Sdl3::startSubsystem(subsystem, headlessError)) {
        // Both errors are kept, so the exception thrown by start shows why each attempt failed.
        error += "; the \"" + std::string(headless) + "\" driver: " + headlessError;
        return false;
    }
    LOG_INFO("halix-3d", "No " << (subsystem == Sdl3::Subsystem::Video ? "display" : "sound output") << " ("
                               << error << "): using the \"" << headless << "\" " << name << " driver");
    // A successful fallback clears the earlier failure so it is not reported afterwards.
    error.clear();
    return true;
}

void start(Sdl3::Subsystem subsystem, const char* name, bool& started, bool& versionLogged)
{
    // started stays false after a failure, so a later require call tries again.
    if (started) {
        return;
    }
    std::string error;
    if (!startWithFallback(subsystem, name, error)) {
        // A driver the user named and the system cannot start is a setting to mend, not a fault.
        if (Sdl3::isDriverChosenByUser(subsystem)) {
            throw IllegalParametersException("halix-3d",
                                             std::string("Cannot start the ") + name + " driver \"" +
                                                 Sdl3::getDriverChosenByUser(subsystem) + "\" named by " +
                                                 Sdl3::getDriverVariable(subsystem),
                                             __PRETTY_FUNCTION__, __FILE__, __LINE__, error);
        }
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

bool InitWrapperSdl3::isVideoHeadless() const
{
    // Only a started video subsystem can count as headless; before it starts this is false.
    return video && !Sdl3::isInteractiveVideoDriver();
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
