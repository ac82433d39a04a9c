#include <Halix/Window/InitWrapperSdl3.h>

#include <gtest/gtest.h>

namespace Halix {
namespace {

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
