/*
 * Tests DisplayMode against the offscreen video driver. It covers parsing a windowed-mode text
 * into a resolution and refresh rate, the fullscreen and windowed mode lists and their refresh
 * rates, mode and rate texts, and matching a mode against a list. Each case runs on display 0 and
 * compares the returned values field by field.
 */
#include <Halix/Display/Display.h>
#include <Halix/Display/DisplayMode.h>

#include <gtest/gtest.h>

namespace Halix {
namespace {

// Runs on the offscreen video driver, whose one display reports no refresh rate.

TEST(DisplayModeTest, WindowedModeTexts)
{
    struct Case
    {
        const char* text;
        int width;
        int height;
        // A rate of -1 marks a text that must be rejected as a 0×0 mode, and its refresh rate is
        // not checked.
        float rate; // 0: the desktop's
    };
    // Case and spaces do not matter, and "hz" is optional. Text without "@" takes the desktop's
    // rate. A missing width, a rate that is not a number, trailing text or a zero width all reject
    // the whole text.
    const Case cases[] = {
        {"1280x720", 1280, 720, 0.0f},
        {"1280x720 @ 50hz", 1280, 720, 50.0f},
        {"800X600@59.94Hz", 800, 600, 59.94f},
        {" 640 x 360 @ 30 HZ ", 640, 360, 30.0f},
        {"1920x1080 @ 144", 1920, 1080, 144.0f},
        {"", 0, 0, -1.0f},
        {"1280", 0, 0, -1.0f},
        {"x720", 0, 0, -1.0f},
        {"1280x720 @ fast", 0, 0, -1.0f},
        {"1280x720 junk", 0, 0, -1.0f},
        {"0x720", 0, 0, -1.0f},
    };
    // Read once, so the rate-less texts can be compared with the desktop's rate.
    const float desktopRate = DisplayMode::getDesktopMode(0).refreshRate;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const DisplayMode mode = DisplayMode::getWindowedMode(0, UString(c.text));
        EXPECT_EQ(mode.resolution.x, c.width);
        EXPECT_EQ(mode.resolution.y, c.height);
        if (c.rate > 0.0f) {
            EXPECT_FLOAT_EQ(mode.refreshRate, c.rate);
        } else if (c.rate == 0.0f) {
            EXPECT_FLOAT_EQ(mode.refreshRate, desktopRate);
        }
    }
    // An unparsable text matches nothing.
    std::vector<DisplayMode> list = DisplayMode::getFullscreenModes(0);
    // The text "?" yields a 0×0 mode that no fullscreen entry matches, so the search returns
    // nullptr.
    EXPECT_EQ(DisplayMode::findIdenticalFromList(DisplayMode::getWindowedMode(0, UString("?")), list), nullptr);
}

TEST(DisplayModeTest, HeadlessDisplayReadsSixtyHertzAndListsAreNeverEmpty)
{
    // Though the driver reports no refresh rate, 60 Hz is read from the desktop mode, the current
    // mode and every fullscreen mode alike.
    EXPECT_FLOAT_EQ(DisplayMode::getDesktopMode(0).refreshRate, 60.0f);
    EXPECT_FLOAT_EQ(Display::getDisplays().at(0).getCurrentMode().refreshRate, 60.0f);
    const std::vector<DisplayMode> fullscreen = DisplayMode::getFullscreenModes(0);
    ASSERT_FALSE(fullscreen.empty());
    for (const DisplayMode& mode : fullscreen) {
        EXPECT_FLOAT_EQ(mode.refreshRate, 60.0f);
    }
    const std::vector<RefreshRate> rates = DisplayMode::getFullscreenRefreshRates(0);
    ASSERT_EQ(rates.size(), 1u);
    // With every fullscreen mode at 60 Hz, the list of rates holds exactly that one.
    EXPECT_EQ(rates[0].toString(), UString("60hz"));
}

TEST(DisplayModeTest, WindowedModesFollowTheFilterAndAreSortedByArea)
{
    // Each filter is kept in a variable and checked after its call, so any change that
    // getWindowedModes made to it would show.
    uint8_t filter = DisplayMode::Native | DisplayMode::Generated | DisplayMode::Oversized;
    const std::vector<DisplayMode> all = DisplayMode::getWindowedModes(0, filter);
    ASSERT_FALSE(all.empty());
    EXPECT_NE(filter & DisplayMode::Native, 0);
    for (size_t i = 1; i < all.size(); ++i) {
        // The modes rise in width × height, and equal areas are allowed next to each other.
        EXPECT_LE(all[i - 1].resolution.x * all[i - 1].resolution.y, all[i].resolution.x * all[i].resolution.y);
    }
    uint8_t nativeOnly = DisplayMode::Native;
    const std::vector<DisplayMode> native = DisplayMode::getWindowedModes(0, nativeOnly);
    EXPECT_EQ(nativeOnly, DisplayMode::Native);
    for (const DisplayMode& mode : native) {
        EXPECT_EQ(mode.flags & DisplayMode::Generated, 0);
        EXPECT_EQ(mode.flags & DisplayMode::Oversized, 0);
    }
    uint8_t nothing = 0;
    // A filter with no bits set gives an empty list.
    EXPECT_TRUE(DisplayMode::getWindowedModes(0, nothing).empty());
    EXPECT_EQ(nothing, 0);
}

TEST(DisplayModeTest, TextsAndIdenticalEntries)
{
    // The text is width x height @ rate, followed by "hz", with no trailing zeros (60 gives
    // "60hz", 143.5 gives "143.5hz").
    EXPECT_EQ(DisplayMode(Vector2i(1920, 1080), 0, 60.0f, 1.0f, PixelFormat(), 1, {}).toString(),
              UString("1920x1080 @ 60hz"));
    EXPECT_EQ(DisplayMode(Vector2i(800, 600), 0, 59.94f, 1.0f, PixelFormat(), 1, {}).toString(),
              UString("800x600 @ 59.94hz"));
    EXPECT_EQ(RefreshRate(143.5f).toString(), UString("143.5hz"));
    std::vector<DisplayMode> list = {DisplayMode(Vector2i(800, 600), 0, 60.0f, 1.0f, PixelFormat(), 1, {}),
                                     DisplayMode(Vector2i(1280, 720), 0, 59.94f, 1.0f, PixelFormat(), 1, {}),
                                     DisplayMode(Vector2i(1280, 720), 0, 60.0f, 1.0f, PixelFormat(), 1, {})};
    // The probe differs from list[2] in its second, fourth and sixth constructor arguments and by
    // 0.005 in rate, yet list[2] is found. A rate of 59.9, 0.04 from the nearest entry, matches
    // nothing.
    EXPECT_EQ(DisplayMode::findIdenticalFromList(
                  DisplayMode(Vector2i(1280, 720), 3, 60.005f, 2.0f, PixelFormat(), 0, {}), list),
              &list[2]);
    EXPECT_EQ(DisplayMode::findIdenticalFromList(DisplayMode(Vector2i(1280, 720), 0, 59.9f, 1.0f, PixelFormat(), 0, {}),
                                                 list),
              nullptr);
}

} // namespace
} // namespace Halix
