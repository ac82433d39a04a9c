/*
 * Tests WindowOpengl against a real GL context, shared by the suite through GlTest's harness
 * window of 64 by 64 pixels. They cover the context's settings, read-back of a cleared frame with
 * a top-left origin, sizes and viewports, and context generations while a second window lives and
 * dies. They also cover polling of injected platform events, modifiers of a late-read chord,
 * resizing with downscale, and cursor, clipboard and text-input calls before and after close.
 * Tests that open a second window make the harness window active again at the end, because the new
 * window's context became current and later tests read through the harness.
 */
#include "CapturedLog.h"
#include "EventInjector.h"
#include "GlHarness.h"

#include <Halix/Gpu/GlContext.h>
#include <Halix/Window/WindowOpengl.h>

#include <epoxy/gl.h>

#include <gtest/gtest.h>

namespace Halix {
namespace {

class WindowOpenglTest : public GlTest
{};

TEST_F(WindowOpenglTest, ContextIsCore33WithDepthAndStencil)
{
    const ContextSettings settings = harness().getWindow().getSettings();
    // The version is compared as major * 10 + minor, so 3.3 gives 33 and 4.1 gives 41; any higher
    // version also passes.
    EXPECT_GE(settings.majorVersion * 10 + settings.minorVersion, 33);
    EXPECT_TRUE(settings.coreProfile);
    EXPECT_EQ(settings.depthBits, 24);
    EXPECT_EQ(settings.stencilBits, 8);
    EXPECT_EQ(settings.msaa.getSamples(), 0);
    EXPECT_EQ(harness().getWindow().getGlslVersionText(), UString("#version 330 core"));
}

TEST_F(WindowOpenglTest, ClearAndReadBackWithTopLeftOrigin)
{
    GlHarness& gl = harness();
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // Top half green: in GL's bottom-left coordinates the top rows are the high ones.
    glEnable(GL_SCISSOR_TEST);
    // The box starts at row height / 2 and is height / 2 tall: with 64 rows it covers GL rows 32
    // to 63.
    glScissor(0, gl.getResolution().y / 2, gl.getResolution().x, gl.getResolution().y / 2);
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    // expectPixel takes top-left coordinates and flips y itself, so (0, 0) reads GL row 63, inside
    // the green box; each channel may be off by 2.
    EXPECT_TRUE(gl.expectPixel(0, 0, Pixel{0, 255, 0, 255}, 2));
    // Bottom-right (63, 63) maps to GL row 0, which only the first, red clear reached.
    EXPECT_TRUE(gl.expectPixel(gl.getResolution().x - 1, gl.getResolution().y - 1, Pixel{255, 0, 0, 255}, 2));
    // readImage returns rows top-down, so image row 1 is green and the second-to-last row red; the
    // comparison with 1.0f shows channels come back normalised.
    const Image image = gl.readImage();
    EXPECT_EQ(image.getPixel(3, 1).g, 1.0f);
    EXPECT_EQ(image.getPixel(3, gl.getResolution().y - 2).r, 1.0f);
}

TEST_F(WindowOpenglTest, SizesAndViewportsOfARecordResolution)
{
    WindowOpengl& window = harness().getWindow();
    // The harness asked for 64 by 64 without downscale, so drawable size and render resolution
    // agree and the aspect ratio is 1.
    EXPECT_EQ(window.getDrawableSize().x, 64);
    EXPECT_EQ(window.getDrawableSize().y, 64);
    EXPECT_EQ(window.getRenderResolution().x, 64.0f);
    EXPECT_EQ(window.getAspectRatio().value, 1.0f);
    const Rect<int> drawable = window.getDrawableViewporti();
    EXPECT_EQ(drawable.width, 64);
    window.applyScreenViewport(Rect<float>(0.0f, 0.0f, 32.0f, 16.0f));
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // The GL viewport takes the rect's width and height, 32 and 16, unchanged.
    EXPECT_EQ(viewport[2], 32);
    EXPECT_EQ(viewport[3], 16);
    EXPECT_EQ(WindowOpengl::getWindowFromWindowHandle(window.getWindowId()), &window);
    // Id 0 resolves to no window; it is also the id a window reports before it is created.
    EXPECT_EQ(WindowOpengl::getWindowFromWindowHandle(0), nullptr);
}

TEST_F(WindowOpenglTest, GenerationsEndWithTheirWindow)
{
    // SetUp made the harness window active, so its context's generation is the current one here.
    const uint64_t harnessGeneration = GlContext::getCurrent();
    EXPECT_TRUE(GlContext::isAliveAndCurrent(harnessGeneration));
    uint64_t generation = 0;
    uint32_t id = 0;
    {
        WindowOpengl window(UString("second"), DisplayMode(Vector2i(32, 32), 0, 60.0f, 1.0f, PixelFormat(), 1, {}), 0,
                            UString("second"), 8, RenderDownscaleRatio::Disabled(), AspectRatio(),
                            PixelAspectRatio(1.0f, UString("1:1")), ContextSettings(), 0, Vector2i(0, 0));
        // Creating the second window made its new context current, under a generation of its own.
        generation = GlContext::getCurrent();
        id = window.getWindowId();
        EXPECT_NE(generation, harnessGeneration);
        EXPECT_TRUE(GlContext::isAliveAndCurrent(generation));
        EXPECT_FALSE(GlContext::isAliveAndCurrent(harnessGeneration));
        // The harness context is still alive, only no longer current.
        EXPECT_TRUE(GlContext::isAlive(harnessGeneration));
        window.close();
        EXPECT_FALSE(window.isOpen());
        // A second close on a closed window must be accepted.
        window.close();
    }
    // Leaving the scope destroys the window: its generation is dead and its id no longer resolves.
    EXPECT_FALSE(GlContext::isAlive(generation));
    EXPECT_EQ(WindowOpengl::getWindowFromWindowHandle(id), nullptr);
    // Making the harness window active again restores its generation as current, for this check
    // and for every later test.
    harness().getWindow().makeActive();
    EXPECT_TRUE(GlContext::isAliveAndCurrent(harnessGeneration));
}

TEST_F(WindowOpenglTest, PollEventWorksWithoutAnyManagerAndDeliversInjectedEvents)
{
    // No InputManager::create or audio manager in this test program.
    WindowOpengl& window = harness().getWindow();
    EventInjector injector;
    // Drops what the platform had queued before, so the loop below reads the three injected events
    // plus only what arrives meanwhile.
    injector.flush();
    ASSERT_TRUE(injector.push(Event::text(window.getWindowId(), "hi")));
    ASSERT_TRUE(injector.push(Event::mouseWheel(window.getWindowId(), 0.0f, 1.0f)));
    ASSERT_TRUE(injector.push(Event::quit()));
    std::vector<Event> events;
    Event event;
    // pollEvent is called until it reports an empty queue; events the platform adds itself are
    // collected too and filtered out below.
    while (window.pollEvent(event)) {
        events.push_back(event);
    }
    // In arrival order, between whatever the platform queued itself.
    std::vector<uint8_t> kinds;
    for (const Event& e : events) {
        // Keyboard kind 3 is neither a key (1) nor editing (2), which the injector pushes as text
        // input; mouse kind 3 likewise becomes its wheel event.
        if (e.type == Event::Keyboard && e.keyboard.kind == 3) {
            EXPECT_STREQ(e.keyboard.text, "hi");
            kinds.push_back(1);
        } else if (e.type == Event::Mouse && e.mouse.kind == 3) {
            EXPECT_EQ(e.mouse.wheelY, 1.0f);
            kinds.push_back(2);
        } else if (e.type == Event::Quit) {
            kinds.push_back(3);
        }
    }
    // 1, 2, 3 means the injected events came out in the order they were pushed, whatever came
    // between them.
    EXPECT_EQ(kinds, (std::vector<uint8_t>{1, 2, 3}));
}

// A quick chord read late: the platform gave the S the modifiers held when it read the event,
// after Ctrl was released. The S comes with Ctrl all the same; a key after the release without.
TEST_F(WindowOpenglTest, AKeyBetweenAModifiersPressAndReleaseComesWithThatModifier)
{
    constexpr KeyCode leftCtrl = 0x400000E0;
    constexpr KeyCode keyS = 's';
    // These values go into the platform event's key and mod fields unchanged, so they must use the
    // platform's own coding.
    constexpr uint32_t ctrl = 0x0040;
    WindowOpengl& window = harness().getWindow();
    const uint32_t id = window.getWindowId();
    EventInjector injector;
    injector.flush();
    ASSERT_TRUE(injector.pushKey(id, leftCtrl, ctrl, true));
    // The S events carry no modifier bits, as a late read after the release would give them. To
    // report Ctrl on them, pollEvent has to take it from the Ctrl press and release it has seen.
    ASSERT_TRUE(injector.pushKey(id, keyS, 0, true));
    ASSERT_TRUE(injector.pushKey(id, keyS, 0, false));
    ASSERT_TRUE(injector.pushKey(id, leftCtrl, 0, false));
    ASSERT_TRUE(injector.pushKey(id, keyS, 0, true));
    std::vector<std::pair<bool, bool>> keysS;
    Event event;
    while (window.pollEvent(event)) {
        // Only key events (kind 1) for S are kept; the second value says whether the reported
        // modifiers satisfy the Ctrl rule.
        if (event.type == Event::Keyboard && event.keyboard.kind == 1 && event.keyboard.key == keyS) {
            keysS.emplace_back(event.keyboard.pressed, keyModifiersMatchRules(event.keyboard.modifiers, ctrl));
        }
    }
    // Pressed with Ctrl, released with Ctrl, pressed without.
    EXPECT_EQ(keysS, (std::vector<std::pair<bool, bool>>{{true, true}, {false, true}, {true, false}}));
}

TEST_F(WindowOpenglTest, ResizeFollowsTheWindow)
{
    WindowOpengl window(UString("resizable"), DisplayMode(Vector2i(64, 48), 0, 60.0f, 1.0f, PixelFormat(), 1, {}), 0,
                        UString("resizable"), 32, RenderDownscaleRatio(UString("1:2")), AspectRatio(),
                        PixelAspectRatio(1.0f, UString("1:1")), ContextSettings(), 0, Vector2i(0, 0));
    // With the 1:2 ratio the render resolution is half the 64 by 48 drawable: 32 by 24.
    EXPECT_EQ(window.getRenderResolution().x, 32.0f);
    EXPECT_EQ(window.getRenderResolution().y, 24.0f);
    window.setWindowSize(Vector2i(96, 64));
    // After onResize the window is 96 by 64, so the render width is 96 / 2 = 48 and the aspect
    // ratio 96 / 64 = 1.5.
    window.onResize();
    EXPECT_EQ(window.getWindowSize().x, 96);
    EXPECT_EQ(window.getDrawableSize().y, 64);
    EXPECT_EQ(window.getRenderResolution().x, 48.0f);
    EXPECT_FLOAT_EQ(window.getAspectRatio().value, 1.5f);
    window.close();
    // The new window's context became current at its creation; the harness window is made active
    // again for later tests.
    harness().getWindow().makeActive();
}

TEST_F(WindowOpenglTest, CursorsAreCountedAndCallsAfterCloseAreSilent)
{
    WindowOpengl window(UString("cursors"), DisplayMode(Vector2i(32, 32), 0, 60.0f, 1.0f, PixelFormat(), 1, {}), 0,
                        UString("cursors"), 8, RenderDownscaleRatio::Disabled(), AspectRatio(),
                        PixelAspectRatio(1.0f, UString("1:1")), ContextSettings(), 0, Vector2i(0, 0));
    // Two users of the text cursor; one frees it, the other still sets it.
    window.createSystemCursor(2);
    // Created twice and freed once, the cursor still exists, so setting it must log no error.
    window.createSystemCursor(2);
    window.freeSystemCursor(2);
    // captureLog starts capturing standard output and error and capturedLog ends it, so each pair
    // covers exactly the calls between them.
    HalixTest::captureLog();
    window.setSystemCursor(2);
    window.hideCursor();
    window.showCursor();
    EXPECT_EQ(HalixTest::capturedLog().find("ERROR"), std::string::npos);
    // An unknown id is reported once.
    HalixTest::captureLog();
    window.createSystemCursor(200);
    window.createSystemCursor(200);
    const std::string unknown = HalixTest::capturedLog();
    EXPECT_NE(unknown.find("ERROR"), std::string::npos);
    // The first and last ERROR sit at the same position, so the second create of the same unknown
    // id logged nothing new.
    EXPECT_EQ(unknown.find("ERROR"), unknown.rfind("ERROR"));

    window.setClipboardText(UString("copied"));
    EXPECT_EQ(window.getClipboardText(), UString("copied"));
    window.setTextInputArea(1, 2, 3, 4, 0);
    window.startTextInput();
    window.stopTextInput();

    // After close, every call below must do nothing and log nothing, and the clipboard must read
    // as empty.
    window.close();
    HalixTest::captureLog();
    window.freeSystemCursor(2);
    window.setSystemCursor(2);
    window.createSystemCursor(3);
    window.setMouseCursorShown(false);
    window.warpMouse(1.0f, 1.0f);
    window.setClipboardText(UString("after close"));
    EXPECT_TRUE(window.getClipboardText().isEmpty());
    window.setTextInputArea(0, 0, 1, 1, 0);
    window.startTextInput();
    window.stopTextInput();
    EXPECT_EQ(HalixTest::capturedLog(), "");
    harness().getWindow().makeActive();
}

} // namespace
} // namespace Halix
