// "experiments.draw2dtest" through the part harness: the keyboard table, the turn buttons, the
// draws of each layout, and a create that fails part-way.

#include "PartHarness.h"

#include "experiments/Draw2dTest.h"

#include <Halix/Input/InputController.h>
#include <Halix/Render/RenderStats.h>
#include <Halix/System/Exceptions.h>
#include <Halix/System/File.h>
#include <Halix/Window/Event.h>

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace Halix {
namespace {

// Every test here loads this one entry. Its params object holds a single arbitrary member.
const char* const draw2dTestEntry = R"({"type": "experiments.draw2dtest", "params": {"anything": [1, 2]}})";

// Key codes the tests press. Each one is named after the key it stands for here.
constexpr KeyCode keyReturn = 0x0D;
constexpr KeyCode keyBackspace = 0x08;
constexpr KeyCode keyTab = 0x09;
constexpr KeyCode keyCapsLock = 0x40000039;
constexpr KeyCode keyKeypadPlus = 0x40000057;

// Builds a key event for the harness window with the first flag true, a press. The same call with
// that flag false is used below as a release.
Event keyDown(PartHarness& h, KeyCode key)
{
    return Event::key(h.window().getWindowId(), key, 0, 0, true, false);
}

// Sends the press through the harness at time 0, the path a running demo's input would take.
void press(PartHarness& h, KeyCode key)
{
    h.handleEvent(keyDown(h, key), 0.0);
}

TEST(Draw2dTestTest, StartsWithOneCentredDrawOfTheFirstImage)
{
    PartHarness h;
    // dynamic_cast to a reference throws std::bad_cast if the entry built another type, so a wrong
    // registration fails here.
    Draw2dTest& part = dynamic_cast<Draw2dTest&>(h.load(draw2dTestEntry));
    h.create();
    // These are the starting selections: five images, index 0, layout 3, the FitRect scale, size
    // mode 0 and angle 0. The reset check below expects them again.
    EXPECT_EQ(part.getTextureCount(), 5u);
    EXPECT_EQ(part.getTextureIndex(), 0u);
    EXPECT_EQ(part.getLayoutMode(), 3u);
    EXPECT_EQ(part.getRefScale(), RefScale::ViewportSize_KeepAspectRatio_FitRect);
    EXPECT_EQ(part.getSizeMode(), 0u);
    EXPECT_EQ(part.getAngle(), 0.0f);
    // RenderStats counts across the process, so it is zeroed right before the render being
    // counted.
    RenderStats::reset();
    h.render(0.5);
    EXPECT_EQ(RenderStats::getDraws(), 1u);
    EXPECT_EQ(part.getRelSize().x, 1.0f);
    EXPECT_EQ(part.getRelSize().y, 1.0f);
    // The layouts' viewport fractions lie left of the picture: nothing shows.
    EXPECT_TRUE(h.gl().expectPixel(80, 45, Pixel{0, 0, 0, 0}, 0));
    EXPECT_TRUE(h.gl().expectPixel(1, 45, Pixel{0, 0, 0, 0}, 0));
    // Render leaves the depth test and depth writes on.
    GLboolean depthTest = GL_FALSE;
    GLboolean depthMask = GL_FALSE;
    // Read straight from GL after the render, so the check covers the state the part leaves behind
    // for later parts.
    glGetBooleanv(GL_DEPTH_TEST, &depthTest);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    EXPECT_EQ(depthTest, GL_TRUE);
    EXPECT_EQ(depthMask, GL_TRUE);
    EXPECT_TRUE(h.gl().expectNoGlError());
}

TEST(Draw2dTestTest, KeysCycleImagesLayoutsScalesAndSizes)
{
    PartHarness h;
    Draw2dTest& part = dynamic_cast<Draw2dTest&>(h.load(draw2dTestEntry));
    h.create();

    // Return moves to the next image and wraps from the fifth (index 4) back to 0.
    for (uint64_t expected : {1u, 2u, 3u, 4u, 0u}) {
        press(h, keyReturn);
        EXPECT_EQ(part.getTextureIndex(), expected);
    }

    // Tab: layout 0, 1, 2, 3 with four, four, one and one draws, the angle back to 0 each time.
    struct Layout {
        uint64_t mode;
        uint64_t draws;
    };
    // Layouts cycle 0, 1, 2, 3 and wrap; the part starts in 3, so the first Tab gives 0. Before
    // each Tab, 'a' is held through a half-second frame so the angle is not 0 and Tab's zeroing
    // can be seen.
    for (const Layout& layout : {Layout{0, 4}, Layout{1, 4}, Layout{2, 1}, Layout{3, 1}}) {
        h.window().getInputController()->processEvent(keyDown(h, 'a'));
        // The second argument is the frame's step in seconds; the turn test below gets 15 degrees
        // from four steps of 0.25.
        h.render(1.0, 0.5);
        h.window().getInputController()->processEvent(Event::key(h.window().getWindowId(), 'a', 0, 0, false, false));
        ASSERT_NE(part.getAngle(), 0.0f);
        press(h, keyTab);
        EXPECT_EQ(part.getLayoutMode(), layout.mode);
        EXPECT_EQ(part.getAngle(), 0.0f);
        RenderStats::reset();
        h.render(1.0);
        EXPECT_EQ(RenderStats::getDraws(), layout.draws) << "layout " << layout.mode;
    }

    // CapsLock moves through eight scale modes starting after FitRect, so the eighth press comes
    // back to the start mode.
    const RefScale cycle[] = {RefScale::ViewportSize_KeepAspectRatio_FromX, RefScale::ViewportSize_KeepAspectRatio_FromY,
                              RefScale::ImageSize, RefScale::ViewportSize, RefScale::ImageSize_KeepAspectRatio_FitRect,
                              RefScale::ImageSize_KeepAspectRatio_FromX, RefScale::ImageSize_KeepAspectRatio_FromY,
                              RefScale::ViewportSize_KeepAspectRatio_FitRect};
    for (RefScale expected : cycle) {
        press(h, keyCapsLock);
        EXPECT_EQ(part.getRefScale(), expected);
    }

    // Keypad plus: sizes in layout 3 are twice those of the other layouts.
    struct Size {
        uint64_t mode;
        Vector2f layout3;
        Vector2f layout0;
    };
    // Keypad plus cycles size mode 1, 2, 0. Each layout-3 size is double the layout-0 size: for
    // mode 1, (0.5, 1) against (0.25, 0.5).
    for (const Size& size : {Size{1, {0.5f, 1.0f}, {0.25f, 0.5f}}, Size{2, {1.0f, 0.5f}, {0.5f, 0.25f}},
                             Size{0, {1.0f, 1.0f}, {0.5f, 0.5f}}}) {
        press(h, keyKeypadPlus);
        EXPECT_EQ(part.getSizeMode(), size.mode);
        // The row relies on starting in layout 3: one Tab reaches layout 0 and three more come
        // back to 3.
        ASSERT_EQ(part.getLayoutMode(), 3u);
        h.render(1.0);
        EXPECT_EQ(part.getRelSize().x, size.layout3.x);
        EXPECT_EQ(part.getRelSize().y, size.layout3.y);
        press(h, keyTab);
        h.render(1.0);
        EXPECT_EQ(part.getRelSize().x, size.layout0.x);
        EXPECT_EQ(part.getRelSize().y, size.layout0.y);
        for (int i = 0; i < 3; ++i) {
            press(h, keyTab);
        }
    }

    // Releases, repeats of other keys, text and mouse events change nothing; Backspace zeroes the angle.
    h.window().getInputController()->processEvent(keyDown(h, 'a'));
    h.render(2.0, 0.5);
    h.window().getInputController()->processEvent(Event::key(h.window().getWindowId(), 'a', 0, 0, false, false));
    // The Return release has its first flag false; if it counted as a press, the image index
    // checked below would move.
    h.handleEvent(Event::key(h.window().getWindowId(), keyReturn, 0, 0, false, false), 0.0);
    h.handleEvent(Event::text(h.window().getWindowId(), "\r"), 0.0);
    h.handleEvent(Event::mouseWheel(h.window().getWindowId(), 1.0f, 1.0f), 0.0);
    EXPECT_EQ(part.getTextureIndex(), 0u);
    // The angle from the half-second 'a' hold at 2.0 survives all the events above.
    EXPECT_NE(part.getAngle(), 0.0f);
    press(h, keyBackspace);
    EXPECT_EQ(part.getAngle(), 0.0f);

    // reset discards the selections.
    press(h, keyReturn);
    press(h, keyTab);
    press(h, keyCapsLock);
    press(h, keyKeypadPlus);
    // reset restores the four selections changed just before; the angle is not checked here.
    part.reset(h.window());
    EXPECT_EQ(part.getTextureIndex(), 0u);
    EXPECT_EQ(part.getLayoutMode(), 3u);
    EXPECT_EQ(part.getRefScale(), RefScale::ViewportSize_KeepAspectRatio_FitRect);
    EXPECT_EQ(part.getSizeMode(), 0u);
}

TEST(Draw2dTestTest, TurnButtonsChangeTheAngleFifteenDegreesPerSecond)
{
    PartHarness h;
    Draw2dTest& part = dynamic_cast<Draw2dTest&>(h.load(draw2dTestEntry));
    h.create();
    InputController& input = *h.window().getInputController();
    const uint32_t id = h.window().getWindowId();

    // Movement button 3 ('a') turns up; one second in four steps adds 15.
    input.processEvent(Event::key(id, 'a', 0, 0, true, false));
    for (int step = 1; step <= 4; ++step) {
        // 'a' is held through four quarter-second frames: 4 × 0.25 s × 15 degrees per second = 15
        // degrees.
        h.render(0.25 * step, 0.25);
    }
    EXPECT_NEAR(part.getAngle(), 15.0f, 1e-5f);
    // With button 4 ('d') held as well, button 3 still wins.
    input.processEvent(Event::key(id, 'd', 0, 0, true, false));
    // With both buttons held for 0.5 s, 'a' still decides: 15 + 7.5 = 22.5.
    h.render(1.5, 0.5);
    EXPECT_NEAR(part.getAngle(), 22.5f, 1e-5f);
    input.processEvent(Event::key(id, 'a', 0, 0, false, false));
    // With only 'd' held for a second, the angle turns down: 22.5 − 15 = 7.5.
    h.render(2.5, 1.0);
    EXPECT_NEAR(part.getAngle(), 7.5f, 1e-5f);
    input.processEvent(Event::key(id, 'd', 0, 0, false, false));
    // With no button held, the angle stays at 7.5.
    h.render(3.5, 1.0);
    EXPECT_NEAR(part.getAngle(), 7.5f, 1e-5f);
}

TEST(Draw2dTestTest, DestroyAndCreateAgainLoadsFiveImages)
{
    PartHarness h;
    Draw2dTest& part = dynamic_cast<Draw2dTest&>(h.load(draw2dTestEntry));
    // Destroying a part that was never created is allowed and leaves it not created.
    h.destroy();
    EXPECT_FALSE(part.isCreated());
    h.create();
    // A second create with no destroy between throws AssertException.
    EXPECT_THROW(h.create(), AssertException);
    h.destroy();
    // A second destroy in a row is allowed; it leaves no textures, and the create after it loads
    // all five again.
    h.destroy();
    EXPECT_EQ(part.getTextureCount(), 0u);
    h.create();
    EXPECT_EQ(part.getTextureCount(), 5u);
}

// A demo folder whose textures folder holds the first two test images and, in place of the
// third, a file that is no picture (which wins over the program's picture of that name).
class Draw2dTestBrokenImage : public ::testing::Test
{
protected:
    std::filesystem::path folder;

    void SetUp() override
    {
        const std::filesystem::path data = std::filesystem::path(File::getBasePath().c_str()) / "data";
        // Named by process id so parallel test programs each get their own folder inside the
        // build's data folder.
        folder = data / ("draw2dtest-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder / "textures" / "backgrounds" / "test");
        // Only the first two test images and fallback.png are copied; the 7.jpg written next takes
        // the third image's place.
        for (const char* file : {"backgrounds/test/1.png", "backgrounds/test/2.jpg", "fallback.png"}) {
            std::filesystem::copy_file(data / "textures" / file, folder / "textures" / file);
        }
        std::ofstream((folder / "textures" / "backgrounds" / "test" / "7.jpg").string()) << "not a picture\n";
        // Shaders are linked rather than copied, so the part finds them under the same demo
        // folder.
        std::filesystem::create_directory_symlink(data / "shaders", folder / "shaders");
    }

    void TearDown() override
    {
        // remove_all with an error_code reports failures instead of throwing, so TearDown does not
        // throw even if the folder is already gone.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

TEST_F(Draw2dTestBrokenImage, FailedCreateReleasesTheImagesLoadedBeforeIt)
{
    // A 64 × 64 harness whose demo folder is the one prepared in SetUp.
    PartHarness h(Vector2i(64, 64), folder.string() + "/");
    Draw2dTest& part = dynamic_cast<Draw2dTest&>(h.load(draw2dTestEntry));
    // The second attempt shows the first one left nothing behind: it throws the same exception and
    // again ends with no textures and not created.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_THROW(h.create(), IllegalFormatException) << "attempt " << attempt;
        EXPECT_FALSE(part.isCreated());
        EXPECT_EQ(part.getTextureCount(), 0u);
    }
    // Releasing the images loaded before the failure leaves no GL error.
    EXPECT_TRUE(h.gl().expectNoGlError());
}

} // namespace
} // namespace Halix

namespace Halix {
namespace {

TEST(Draw2dTestTest, MovesCarryTheImagesAndTheSelections)
{
    PartHarness h;
    Draw2dTest& source = dynamic_cast<Draw2dTest&>(h.load(draw2dTestEntry));
    h.create();
    press(h, keyReturn);
    press(h, keyTab);
    // The move takes the harness-owned part's five images and its selections (image 1, layout 0);
    // the source is left not created with no textures.
    Draw2dTest moved(std::move(source));
    EXPECT_FALSE(source.isCreated());
    EXPECT_EQ(source.getTextureCount(), 0u);
    ASSERT_TRUE(moved.isCreated());
    EXPECT_EQ(moved.getTextureCount(), 5u);
    EXPECT_EQ(moved.getTextureIndex(), 1u);
    EXPECT_EQ(moved.getLayoutMode(), 0u);
    RenderStats::reset();
    // The harness does not render the moved-to object, so its target is bound by hand and render
    // is called directly.
    h.gl().bindTarget();
    moved.render(h.window(), FrameTimestamp(0, 0, Timestamp::seconds(0.0), Timestamp::seconds(1.0),
                                            Timestamp::seconds(0.0), 0.0));
    // Four draws is layout 0's count, which shows the Tab selection moved too.
    EXPECT_EQ(RenderStats::getDraws(), 4u);
    // After self-move-assignment, the five textures must still be there.
    moved = std::move(moved);
    EXPECT_EQ(moved.getTextureCount(), 5u);
}

} // namespace
} // namespace Halix
