/*
 * Tests WindowOpengl without opening a window. One runs the pure rule computeRenderResolution over
 * drawable size, record size, content aspect and downscale ratio. The other constructs a window
 * with only an id and checks that its calls do nothing before create.
 */
#include <Halix/Window/WindowOpengl.h>

#include <gtest/gtest.h>

namespace Halix {
namespace {

TEST(WindowOpenglTest, RenderResolutionRule)
{
    struct Case
    {
        const char* name;
        Vector2i drawable;
        Vector2i record;
        float content;
        const char* ratio; // nullptr: disabled
        Vector2i expected;
    };
    // A record size with both sides set wins outright. Otherwise the drawable is cut to the
    // content aspect, so 1600 by 900 at 4:3 keeps its height and becomes 900 * 4 / 3 = 1200 wide.
    // The ratio then divides it, 1200 by 900 / 3 = 400 by 300, and the result never falls below 1
    // by 1.
    const Case cases[] = {
        {"drawable as is", {1280, 720}, {0, 0}, 0.0f, nullptr, {1280, 720}},
        {"record size wins over everything", {1280, 720}, {320, 180}, 4.0f / 3.0f, "1:2", {320, 180}},
        {"wide drawable fitted to 4:3", {1600, 900}, {0, 0}, 4.0f / 3.0f, nullptr, {1200, 900}},
        {"tall drawable fitted to 16:9", {800, 800}, {0, 0}, 16.0f / 9.0f, nullptr, {800, 450}},
        {"downscale 1:2", {1920, 1080}, {0, 0}, 0.0f, "1:2", {960, 540}},
        {"fitted then downscaled", {1600, 900}, {0, 0}, 4.0f / 3.0f, "1:3", {400, 300}},
        {"never below one pixel", {0, 0}, {0, 0}, 0.0f, "1:4", {1, 1}},
        {"record with one side 0 is ignored", {640, 480}, {320, 0}, 0.0f, nullptr, {640, 480}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RenderDownscaleRatio ratio =
            c.ratio == nullptr ? RenderDownscaleRatio::Disabled() : RenderDownscaleRatio(UString(c.ratio));
        const Vector2i result = WindowOpengl::computeRenderResolution(c.drawable, c.record, c.content, ratio);
        EXPECT_EQ(result.x, c.expected.x);
        EXPECT_EQ(result.y, c.expected.y);
    }
}

TEST(WindowOpenglTest, ANotCreatedWindowIsHarmless)
{
    WindowOpengl window(UString("demo"));
    EXPECT_EQ(window.getId(), UString("demo"));
    EXPECT_FALSE(window.isOpen());
    EXPECT_EQ(window.getWindowId(), 0u);
    window.createSystemCursor(1);
    window.setClipboardText(UString("x"));
    EXPECT_TRUE(window.getClipboardText().isEmpty());
    window.startTextInput();
    window.close();
    // Indexes 0 and 19 are rejected; 1 and 7 are accepted and name different buttons.
    EXPECT_THROW(window.getMovementButton(0), IllegalParametersException);
    EXPECT_THROW(window.getMovementButton(19), IllegalParametersException);
    EXPECT_NE(window.getMovementButton(1), window.getMovementButton(7));
}

} // namespace
} // namespace Halix
