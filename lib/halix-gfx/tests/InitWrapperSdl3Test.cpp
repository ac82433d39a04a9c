#include <Halix/System/Exceptions.h>
#include <Halix/Window/InitWrapperSdl3.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace Halix {
namespace {

// In a process of its own, without a display: starts video or audio with `driver` as the user's
// SDL_*_DRIVER (none when null) and exits 0 when it started headless, 1 when it started with a
// display, 2 when it failed, 3 when it refused the user's setting (its message on standard error).
[[noreturn]] void startWithoutDisplay(bool video, const char* driver)
{
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    const char* variable = video ? "SDL_VIDEO_DRIVER" : "SDL_AUDIO_DRIVER";
    if (driver != nullptr) {
        setenv(variable, driver, 1);
    } else {
        unsetenv(variable);
    }
    InitWrapperSdl3& sdl = InitWrapperSdl3::instance();
    try {
        video ? sdl.requireVideo() : sdl.requireAudio();
    } catch (const IllegalParametersException& e) {
        std::fprintf(stderr, "%s\n", e.getMessage().c_str());
        std::_Exit(3);
    } catch (const ErrorException&) {
        std::_Exit(2);
    }
    std::_Exit(!video || sdl.isVideoHeadless() ? 0 : 1);
}

TEST(InitWrapperSdl3Test, WithoutADisplayTheHeadlessDriversStartUnlessTheUserNamedOne)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* name;
        bool video;
        const char* driver;
        int exitCode;
        const char* message;
    };
    // A driver the user named is honoured; one that cannot start is a setting to mend.
    const Case cases[] = {
        {"video, no driver named: offscreen", true, nullptr, 0, ""},
        {"video, offscreen named", true, "offscreen", 0, ""},
        {"video, x11 named: honoured, so it fails", true, "x11", 3,
         "Cannot start the video driver \"x11\" named by SDL_VIDEO_DRIVER"},
        {"audio, no driver named: some driver, dummy at worst", false, nullptr, 0, ""},
        {"audio, a driver named that does not exist", false, "nosuchdriver", 3,
         "Cannot start the audio driver \"nosuchdriver\" named by SDL_AUDIO_DRIVER"},
    };
    for (const Case& c : cases) {
        EXPECT_EXIT(startWithoutDisplay(c.video, c.driver), ::testing::ExitedWithCode(c.exitCode), c.message) << c.name;
    }
}

TEST(InitWrapperSdl3Test, DestroyIsSafeBeforeStartAndTwice)
{
    InitWrapperSdl3& sdl = InitWrapperSdl3::instance();
    sdl.destroy();
    EXPECT_FALSE(sdl.isInitialized());
    sdl.requireVideo();
    sdl.requireVideo();
    EXPECT_TRUE(sdl.isInitialized());
    sdl.destroy();
    EXPECT_FALSE(sdl.isInitialized());
    sdl.destroy();
    EXPECT_FALSE(sdl.isInitialized());
    // Starts again after a destroy.
    sdl.requireVideo();
    EXPECT_TRUE(sdl.isInitialized());
    sdl.destroy();
}

} // namespace
} // namespace Halix
