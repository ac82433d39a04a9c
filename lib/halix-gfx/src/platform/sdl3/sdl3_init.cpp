#include "platform/sdl3/sdl3_platform.h"

#include <SDL3/SDL.h>

#include <cctype>
#include <fstream>

namespace Halix::Sdl3 {

namespace {

// What SDL needs to know of a subsystem: its init flag, the hint naming its driver and the driver
// that runs without a display or sound card (none for game controllers).
struct SubsystemInfo {
    SDL_InitFlags flags;
    const char* driverHint;
    const char* headlessDriver;
};

SubsystemInfo infoOf(Subsystem subsystem)
{
    switch (subsystem) {
    case Subsystem::Video:
        return {SDL_INIT_VIDEO, SDL_HINT_VIDEO_DRIVER, "offscreen"};
    case Subsystem::Audio:
        return {SDL_INIT_AUDIO, SDL_HINT_AUDIO_DRIVER, "dummy"};
    case Subsystem::Gamepad:
        break;
    }
    return {SDL_INIT_GAMEPAD, nullptr, nullptr};
}

} // namespace

bool startSubsystem(Subsystem subsystem, std::string& error)
{
    if (SDL_InitSubSystem(infoOf(subsystem).flags)) {
        if (subsystem == Subsystem::Video) {
            useServerKeyTimes();
        }
        return true;
    }
    error = SDL_GetError();
    return false;
}

const char* getHeadlessDriver(Subsystem subsystem)
{
    return infoOf(subsystem).headlessDriver;
}

bool isDriverChosenByUser(Subsystem subsystem)
{
    const char* hint = infoOf(subsystem).driverHint;
    // SDL_GetHint reads the environment variable of the same name when no hint was set.
    const char* value = hint != nullptr ? SDL_GetHint(hint) : nullptr;
    return value != nullptr && value[0] != '\0';
}

std::string getDriverChosenByUser(Subsystem subsystem)
{
    const char* hint = infoOf(subsystem).driverHint;
    const char* value = hint != nullptr ? SDL_GetHint(hint) : nullptr;
    return value != nullptr ? std::string(value) : std::string();
}

const char* getDriverVariable(Subsystem subsystem)
{
    const char* hint = infoOf(subsystem).driverHint;
    return hint != nullptr ? hint : "";
}

void chooseDriver(Subsystem subsystem, const char* driver)
{
    const char* hint = infoOf(subsystem).driverHint;
    if (hint != nullptr) {
        SDL_SetHintWithPriority(hint, driver, SDL_HINT_OVERRIDE);
    }
}

namespace {

// A line of /proc/asound/cards that begins with a card number; no file (no ALSA in the kernel, a
// container) means no card either.
bool hasSoundCard()
{
    std::ifstream cards("/proc/asound/cards");
    for (std::string line; std::getline(cards, line);) {
        const std::size_t first = line.find_first_not_of(' ');
        if (first != std::string::npos && std::isdigit(static_cast<unsigned char>(line[first])) != 0) {
            return true;
        }
    }
    return false;
}

} // namespace

bool skipAudioDriversWithoutCard(std::string& reason)
{
    if (hasSoundCard()) {
        return true;
    }
    // The drivers SDL tries by itself, ALSA left out; "dummy" and "disk" run only when named.
    std::string list;
    for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) {
        const std::string name = SDL_GetAudioDriver(i);
        if (name != "alsa" && name != "dummy" && name != "disk") {
            list += (list.empty() ? "" : ",") + name;
        }
    }
    if (list.empty()) {
        reason = "no sound card";
        return false;
    }
    chooseDriver(Subsystem::Audio, list.c_str());
    return true;
}

void stopSubsystem(Subsystem subsystem)
{
    SDL_QuitSubSystem(infoOf(subsystem).flags);
}

void quitAll()
{
    SDL_Quit();
}

std::string getVersionText()
{
    const int version = SDL_GetVersion();
    return "SDL " + std::to_string(SDL_VERSIONNUM_MAJOR(version)) + "." +
           std::to_string(SDL_VERSIONNUM_MINOR(version)) + "." + std::to_string(SDL_VERSIONNUM_MICRO(version));
}

std::string getVideoDriver()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver == nullptr ? std::string() : std::string(driver);
}

std::string getAudioDriver()
{
    const char* driver = SDL_GetCurrentAudioDriver();
    return driver == nullptr ? std::string() : std::string(driver);
}

} // namespace Halix::Sdl3
