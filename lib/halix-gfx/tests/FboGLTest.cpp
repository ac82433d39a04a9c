/*
 * Exercises framebuffer objects made by the window's ResourceManager against the live GL context
 * that GlHarness provides. The first test checks that a new Fbo is incomplete until it has
 * attachments, that its attachments match the harness's render resolution and read as cleared, and
 * that out-of-range indices throw. The second saves a colour attachment to PNG and checks which
 * way up the rows come out. The third builds a second WindowOpengl and checks that resizing it
 * re-sizes its manager's Fbos and that closing it leaves none.
 */
#include <Halix/Gpu/Fbo.h>
#include <Halix/Gpu/ResourceManager.h>
#include <Halix/Gpu/Texture.h>
#include <Halix/Image/Image.h>
#include <Halix/System/Exceptions.h>

#include "GlHarness.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

using namespace Halix;

namespace {

class FboTest : public GlTest {
protected:
    // One set of parameters serves every attachment in these tests: RGBA texels, linear filtering
    // both ways and clamping on both axes.
    static TextureParameters parameters()
    {
        return TextureParameters("fbo", TexturePixelFormat::Rgba, MinFilter::Linear, MagFilter::Linear,
                                 WrapStyle::ClampToEdge, WrapStyle::ClampToEdge, false);
    }
};

} // namespace

TEST_F(FboTest, AttachmentsAtTheRenderResolutionClearedAndComplete)
{
    ResourceManager& manager = harness().getWindow().getResourceManager();
    // The count is taken first because the harness window may already own Fbos, so the checks
    // below compare against this baseline rather than zero.
    const size_t owned = manager.getFboCount();
    Fbo* fbo = manager.createFbo(&harness().getWindow(), "test/fbo");
    // With no attachment yet, the framebuffer cannot be complete.
    EXPECT_FALSE(fbo->isComplete());
    fbo->createColorTexture(parameters(), 0, 0);
    fbo->createDepthTexture(parameters(), 0);
    EXPECT_TRUE(fbo->isComplete());
    EXPECT_EQ(fbo->getResolution().x, harness().getResolution().x);
    EXPECT_EQ(fbo->getResolution().y, harness().getResolution().y);
    ASSERT_NE(fbo->getColorReadTexture(0, 0), nullptr);
    EXPECT_EQ(fbo->getColorReadTexture(1, 0), nullptr);
    EXPECT_EQ(fbo->getColorReadTexture(0, 4), nullptr);
    // Colour attachments are marked bottom-left, matching GL's row order; the next test checks
    // that saving flips them.
    EXPECT_EQ(fbo->getColorReadTexture(0, 0)->getOrigin(), TextureOrigin::BottomLeft);
    ASSERT_NE(fbo->getDepthTexture(), nullptr);

    // New attachments read as cleared: colour 0, depth 1.
    Image colour;
    // Bytes 0 and 3 below are the first and fourth components of the first RGBA pixel.
    ASSERT_TRUE(fbo->getColorReadTexture(0, 0)->readImage(colour, 0));
    EXPECT_EQ(colour.getPixelData()[0], 0);
    EXPECT_EQ(colour.getPixelData()[3], 0);
    // glReadPixels reads from the bound framebuffer, so the Fbo must be bound for the depth read
    // and unbound afterwards.
    fbo->bind();
    float depth = 0.0f;
    glReadPixels(1, 1, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    EXPECT_FLOAT_EQ(depth, 1.0f);
    fbo->unbind();

    // Each refused call throws IllegalParametersException before it creates anything; the count
    // check after them confirms that failed calls add no Fbo.
    EXPECT_THROW(fbo->createColorTexture(parameters(), 0, 4), IllegalParametersException);
    EXPECT_THROW(fbo->createColorTexture(parameters(), 8, 0), IllegalParametersException);
    EXPECT_THROW(fbo->createDepthTexture(parameters(), 2), IllegalParametersException);
    EXPECT_EQ(manager.getFboCount(), owned + 1);
    manager.destroyFbo(fbo);
    EXPECT_EQ(manager.getFboCount(), owned);
    // This catches any GL error left behind by the calls above, including the refused ones.
    EXPECT_TRUE(harness().expectNoGlError());
}

TEST_F(FboTest, SavedFramesHaveTheTopFirst)
{
    ResourceManager& manager = harness().getWindow().getResourceManager();
    Fbo* fbo = manager.createFbo(&harness().getWindow(), "test/fbo");
    fbo->createColorTexture(parameters(), 0, 0);
    fbo->bind();
    // The viewport is set to the Fbo's resolution before drawing into it.
    fbo->applyViewport();
    const Vector2i size = fbo->getResolution();
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The top half in GL's window coordinates (y up) is red.
    glEnable(GL_SCISSOR_TEST);
    // The scissor height is size.y - size.y / 2 so that odd heights still reach the last row: for
    // a height of 5 it starts at row 2 and covers rows 2 to 4.
    glScissor(0, size.y / 2, size.x, size.y - size.y / 2);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    fbo->unbind();

    // The process id keeps test processes running side by side from writing the same file.
    const std::string name = "fbo-test-frame-" + std::to_string(getpid()) + ".png";
    const char* path = name.c_str();
    ASSERT_TRUE(fbo->getColorReadTexture(0, 0)->saveToFile(path, ImageSaveFormat::Png, 0));
    Image saved;
    saved.createFromFile(path, true, AspectRatio());
    // The file is removed before the expectations run, so a failing check leaves nothing behind.
    std::remove(path);
    // Pixel (0, 0) of the saved image being red shows that the file's first row is GL's top row,
    // even though the texture's origin is bottom-left.
    EXPECT_NEAR(saved.getPixel(0, 0).r, 1.0f, 0.01f) << "first row is the top";
    EXPECT_NEAR(saved.getPixel(0, size.y - 1).b, 1.0f, 0.01f) << "last row is the bottom";
    manager.destroyFbo(fbo);
}

TEST_F(FboTest, WindowResizeResizesManagerFrameBuffers)
{
    // A window without a record resolution renders at its drawable size.
    WindowOpengl window(UString("resizing"));
    // The window starts at 64x48.
    const DisplayMode mode(Vector2i(64, 48), 0, 60.0f, 1.0f, PixelFormat(), DisplayMode::Native, {});
    window.create(mode, Display(0, UString()), UString("resizing"), 8 | 32, RenderDownscaleRatio::Disabled(),
                  AspectRatio(), PixelAspectRatio(1.0f, UString("1:1")),
                  ContextSettings(3, 3, MultisampleAntialiasLevel::MsaaOff(), 24, 8, false), 0, Vector2i(0, 0));
    // This Fbo belongs to the new window's own manager, not to the harness's.
    Fbo* fbo = window.getResourceManager().createFbo(&window, "test/resizing");
    fbo->createColorTexture(parameters(), 0, 0);
    fbo->createDepthTexture(parameters(), 0);
    const Texture* before = fbo->getColorReadTexture(0, 0);
    EXPECT_EQ(fbo->getResolution().x, static_cast<int>(window.getRenderResolution().x));

    window.setWindowSize(Vector2i(96, 40));
    // onResize is called by hand after setWindowSize; the Fbo checks that follow depend on it
    // having run.
    window.onResize();
    const Vector2f render = window.getRenderResolution();
    // After the resize, the Fbo and both attachments are compared with the window's render
    // resolution rather than the requested 96x40.
    EXPECT_EQ(fbo->getResolution().x, static_cast<int>(render.x));
    EXPECT_EQ(fbo->getResolution().y, static_cast<int>(render.y));
    EXPECT_EQ(fbo->getColorReadTexture(0, 0)->getResolution().x, static_cast<int>(render.x));
    EXPECT_EQ(fbo->getDepthTexture()->getResolution().y, static_cast<int>(render.y));
    EXPECT_TRUE(fbo->isComplete());
    (void)before;
    window.close();
    // Closing the window destroys every Fbo its manager still holds, including the one made above.
    EXPECT_EQ(window.getResourceManager().getFboCount(), 0u);
    // The harness target is bound again so that later tests draw to the harness after this second
    // window has gone.
    harness().bindTarget();
}
