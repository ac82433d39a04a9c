#include "GlHarness.h"

#include <Halix/Gpu/GlContext.h>
#include <Halix/Window/WindowOpengl.h>

#include <epoxy/gl.h>

#include <gtest/gtest.h>

namespace Halix {
namespace {

class WindowOpenglTest : public GlTest {};

TEST_F(WindowOpenglTest, ContextIsCore33WithDepthAndStencil)
{
    const ContextSettings settings = harness().getWindow().getSettings();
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
    glScissor(0, gl.getResolution().y / 2, gl.getResolution().x, gl.getResolution().y / 2);
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    EXPECT_TRUE(gl.expectPixel(0, 0, Pixel{0, 255, 0, 255}, 2));
    EXPECT_TRUE(gl.expectPixel(gl.getResolution().x - 1, gl.getResolution().y - 1, Pixel{255, 0, 0, 255}, 2));
    const Image image = gl.readImage();
    EXPECT_EQ(image.getPixel(3, 1).g, 1.0f);
    EXPECT_EQ(image.getPixel(3, gl.getResolution().y - 2).r, 1.0f);
}

TEST_F(WindowOpenglTest, SizesAndViewportsOfARecordResolution)
{
    WindowOpengl& window = harness().getWindow();
    EXPECT_EQ(window.getDrawableSize().x, 64);
    EXPECT_EQ(window.getDrawableSize().y, 64);
    EXPECT_EQ(window.getRenderResolution().x, 64.0f);
    EXPECT_EQ(window.getAspectRatio().value, 1.0f);
    const Rect<int> drawable = window.getDrawableViewporti();
    EXPECT_EQ(drawable.width, 64);
    window.applyScreenViewport(Rect<float>(0.0f, 0.0f, 32.0f, 16.0f));
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 32);
    EXPECT_EQ(viewport[3], 16);
    EXPECT_EQ(WindowOpengl::getWindowFromWindowHandle(window.getWindowId()), &window);
    EXPECT_EQ(WindowOpengl::getWindowFromWindowHandle(0), nullptr);
}

TEST_F(WindowOpenglTest, GenerationsEndWithTheirWindow)
{
    const uint64_t harnessGeneration = GlContext::getCurrent();
    EXPECT_TRUE(GlContext::isAliveAndCurrent(harnessGeneration));
    uint64_t generation = 0;
    uint32_t id = 0;
    {
        WindowOpengl window(UString("second"), DisplayMode(Vector2i(32, 32), 0, 60.0f, 1.0f, PixelFormat(), 1, {}),
                            0, UString("second"), 8, RenderDownscaleRatio::Disabled(), AspectRatio(),
                            PixelAspectRatio(1.0f, UString("1:1")), ContextSettings(), 0, Vector2i(0, 0));
        generation = GlContext::getCurrent();
        id = window.getWindowId();
        EXPECT_NE(generation, harnessGeneration);
        EXPECT_TRUE(GlContext::isAliveAndCurrent(generation));
        EXPECT_FALSE(GlContext::isAliveAndCurrent(harnessGeneration));
        EXPECT_TRUE(GlContext::isAlive(harnessGeneration));
        window.close();
        EXPECT_FALSE(window.isOpen());
        window.close();
    }
    EXPECT_FALSE(GlContext::isAlive(generation));
    EXPECT_EQ(WindowOpengl::getWindowFromWindowHandle(id), nullptr);
    harness().getWindow().makeActive();
    EXPECT_TRUE(GlContext::isAliveAndCurrent(harnessGeneration));
}

} // namespace
} // namespace Halix
