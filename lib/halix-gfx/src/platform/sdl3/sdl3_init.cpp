#include "platform/sdl3/sdl3_platform.h"

#include <SDL3/SDL.h>

namespace Halix::Sdl3 {

namespace {

SDL_InitFlags flagsOf(Subsystem subsystem)
{
    switch (subsystem) {
    case Subsystem::Video:
        return SDL_INIT_VIDEO;
    case Subsystem::Audio:
        return SDL_INIT_AUDIO;
    case Subsystem::Gamepad:
        return SDL_INIT_GAMEPAD;
    }
    return 0;
}

} // namespace

bool startSubsystem(Subsystem subsystem, std::string& error)
{
    if (SDL_InitSubSystem(flagsOf(subsystem))) {
        return true;
    }
    error = SDL_GetError();
    return false;
}

void stopSubsystem(Subsystem subsystem)
{
    SDL_QuitSubSystem(flagsOf(subsystem));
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
