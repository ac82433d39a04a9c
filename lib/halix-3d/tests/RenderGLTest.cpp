/*
 * Checks the renderer against pixels read back from a 320 x 180 target. It covers 2D textured
 * quads placed by position, alignment and angle and sized by each RefScale rule, alpha and mipmap
 * sampling, orthographic zoom, screen clears and the GL state they leave, letterboxed frame-buffer
 * blits, creation from a shader folder, and the debug grid and normals lines. Each case draws
 * after fresh(). It is judged by colours at chosen points, by counts of pixels of a colour, or by
 * the box litBox() reports, compared with boxNear within a pixel or two. litBox's y grows down the
 * picture: a quad aligned by its top-left corner at y 90 spans 90..110.
 */
#include <Halix/Gpu/Fbo.h>
#include <Halix/Gpu/ResourceManager.h>
#include <Halix/Render/Render.h>
#include <Halix/Render/Vao.h>
#include <Halix/Render/VaoGenerator.h>
#include <Halix/Math/Matrix4x4f.h>
#include <Halix/Window/FrameTimestamp.h>
#include <Halix/System/Exceptions.h>

#include "support/RenderFixture.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

using namespace Halix;

namespace {

class RenderTest : public RenderFixture {
protected:
    // 320 x 180 is 16:9, and every expected pixel position below assumes it; the centre is (160,
    // 90).
    static void SetUpTestSuite() { suiteResolution = Vector2i(320, 180); }

    // position is relative to the target, so (0.5, 0.5) is its centre; the zero offset and the
    // final false are the same for every draw.
    void draw(Texture& texture, const Vector3f& position, const Align& align, const Vector2f& relSize,
              RefScale refScale, float angle = 0.0f, float alpha = 1.0f)
    {
        Render::draw2d(harness().getWindow(), planeCamera(), texture, position, align, relSize, refScale, alpha, angle,
                       Vector2f(0, 0), false);
    }

    // A solid image of the given size and colour.
    static Image filled(int w, int h, const RgbaColorf& color)
    {
        Image image;
        image.create(w, h, true, AspectRatio(), color);
        return image;
    }
};

const Align centre{AlignHorizontal::Center, AlignVertical::Center};

::testing::AssertionResult boxNear(const Rect<int>& box, const Rect<int>& expected, int tolerance)
{
    // Each of the four values may differ by up to tolerance pixels on its own.
    if (std::abs(box.x - expected.x) <= tolerance && std::abs(box.y - expected.y) <= tolerance &&
        std::abs(box.width - expected.width) <= tolerance && std::abs(box.height - expected.height) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "box (" << box.x << ", " << box.y << ", " << box.width << " x "
                                         << box.height << "), expected (" << expected.x << ", " << expected.y << ", "
                                         << expected.width << " x " << expected.height << ")";
}

} // namespace

TEST_F(RenderTest, Draw2dShowsTextureRowZeroOnTop)
{
    Image corners;
    corners.create(2, 2, true, AspectRatio(), RgbaColorf(0, 0, 0, 1));
    corners.setPixel(0, 0, RgbaColorf(1, 0, 0, 1));
    corners.setPixel(1, 0, RgbaColorf(0, 1, 0, 1));
    corners.setPixel(0, 1, RgbaColorf(0, 0, 1, 1));
    corners.setPixel(1, 1, RgbaColorf(1, 1, 1, 1));
    // Nearest filtering keeps each texel a flat 160 x 90 quarter of the full-viewport quad; the
    // probes sit well inside the quarters, away from the edges where colours could mix.
    std::unique_ptr<Texture> texture = makeTexture(corners);
    texture->setMagFilter(MagFilter::Nearest);
    draw(*texture, Vector3f(0.5f, 0.5f, 0), centre, Vector2f(1, 1), RefScale::ViewportSize);
    saveFrame("corners");
    EXPECT_TRUE(harness().expectPixel(40, 20, Pixel{255, 0, 0, 255}, 8));
    EXPECT_TRUE(harness().expectPixel(280, 20, Pixel{0, 255, 0, 255}, 8));
    EXPECT_TRUE(harness().expectPixel(40, 160, Pixel{0, 0, 255, 255}, 8));
    EXPECT_TRUE(harness().expectPixel(280, 160, Pixel{255, 255, 255, 255}, 8));
}

// Worked sizes: ImageSize gives 40 × 0.5 = 20 by 20 × 0.25 = 5; keeping the 2:1 aspect, FitRect
// and FromY take the height 5, giving 10 × 5, and FromX takes the width 20, giving 20 × 10.
// ViewportSize gives 320 × 0.5 = 160 by 180 × 0.25 = 45, so FitRect and FromY give 90 × 45 and
// FromX gives 160 × 80. NoScale keeps 40 × 20, and Unset behaves like the viewport FitRect.
TEST_F(RenderTest, RefScaleSizesA2To1ImageIn16To9)
{
    // 40 x 20 texture, relSize (0.5, 0.25), target 320 x 180, centred.
    std::unique_ptr<Texture> texture = makeTexture(filled(40, 20, RgbaColorf(1, 1, 1, 1)));
    const struct {
        RefScale refScale;
        int w;
        int h;
    } cases[] = {
        {RefScale::ImageSize, 20, 5},
        {RefScale::ImageSize_KeepAspectRatio_FitRect, 10, 5},
        {RefScale::ImageSize_KeepAspectRatio_FromX, 20, 10},
        {RefScale::ImageSize_KeepAspectRatio_FromY, 10, 5},
        {RefScale::ViewportSize, 160, 45},
        {RefScale::ViewportSize_KeepAspectRatio_FitRect, 90, 45},
        {RefScale::ViewportSize_KeepAspectRatio_FromX, 160, 80},
        {RefScale::ViewportSize_KeepAspectRatio_FromY, 90, 45},
        {RefScale::NoScale, 40, 20},
        {RefScale::Unset, 90, 45},
    };
    for (const auto& c : cases) {
        fresh();
        draw(*texture, Vector3f(0.5f, 0.5f, 0), centre, Vector2f(0.5f, 0.25f), c.refScale);
        // A centred box starts half its size before the centre, e.g. 160 - 20/2 = 150.
        EXPECT_TRUE(boxNear(litBox(), Rect<int>(160 - c.w / 2, 90 - c.h / 2, c.w, c.h), 1))
            << "RefScale " << static_cast<int>(c.refScale);
    }
}

// Alignment picks the corner of the quad placed on the position: bottom-right on the centre gives
// 160 - 40 = 120 and 90 - 20 = 70; a quarter of the target is (80, 45). Turned 90 degrees, the 40
// x 20 quad covers 20 x 40, centred on (160, 90) at (150, 70).
TEST_F(RenderTest, AlignAndAngleMoveTheExpectedCorner)
{
    std::unique_ptr<Texture> texture = makeTexture(filled(40, 20, RgbaColorf(1, 1, 1, 1)));
    const struct {
        const char* name;
        Vector3f position;
        Align align;
        float angle;
        Rect<int> box;
    } cases[] = {
        {"top-left on the centre", Vector3f(0.5f, 0.5f, 0), {AlignHorizontal::Left, AlignVertical::Top}, 0.0f,
         Rect<int>(160, 90, 40, 20)},
        {"bottom-right on the centre", Vector3f(0.5f, 0.5f, 0), {AlignHorizontal::Right, AlignVertical::Bottom}, 0.0f,
         Rect<int>(120, 70, 40, 20)},
        {"top-left at a quarter", Vector3f(0.25f, 0.25f, 0), {AlignHorizontal::Left, AlignVertical::Top}, 0.0f,
         Rect<int>(80, 45, 40, 20)},
        // Turned 90 degrees counter-clockwise about its top-left corner: it now extends up and right.
        {"turned about the top-left", Vector3f(0.5f, 0.5f, 0), {AlignHorizontal::Left, AlignVertical::Top}, 90.0f,
         Rect<int>(160, 50, 20, 40)},
        {"centred turned", Vector3f(0.5f, 0.5f, 0), centre, 90.0f, Rect<int>(150, 70, 20, 40)},
    };
    for (const auto& c : cases) {
        fresh();
        draw(*texture, c.position, c.align, Vector2f(1, 1), RefScale::NoScale, c.angle);
        EXPECT_TRUE(boxNear(litBox(), c.box, 1)) << c.name;
    }
    saveFrame("last");
}

TEST_F(RenderTest, AlphaAndMipmapsReachThePicture)
{
    // A large white texture drawn at 8 x 8 pixels samples its smaller levels: white, not black.
    std::unique_ptr<Texture> texture = makeTexture(filled(64, 64, RgbaColorf(1, 1, 1, 1)), MinFilter::LinearMipmapLinear);
    // relSize 0.125 of a 64 x 64 image is 8 x 8, centred from (156, 86).
    draw(*texture, Vector3f(0.5f, 0.5f, 0), centre, Vector2f(0.125f, 0.125f), RefScale::ImageSize);
    EXPECT_TRUE(harness().expectPixel(160, 90, Pixel{255, 255, 255, 255}, 8));
    EXPECT_TRUE(boxNear(litBox(), Rect<int>(156, 86, 8, 8), 1));

    fresh();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    draw(*texture, Vector3f(0.5f, 0.5f, 0), centre, Vector2f(0.125f, 0.125f), RefScale::ImageSize, 0.0f, 0.5f);
    glDisable(GL_BLEND);
    // Alpha blends too: 0.5 * 0.5 + 1 * 0.5.
    EXPECT_TRUE(harness().expectPixel(160, 90, Pixel{128, 128, 128, 191}, 12));
}

TEST_F(RenderTest, OrthographicZoomTwoDoublesThePicture)
{
    std::unique_ptr<Texture> texture = makeTexture(filled(40, 20, RgbaColorf(1, 1, 1, 1)));
    draw(*texture, Vector3f(0.5f, 0.5f, 0), centre, Vector2f(1, 1), RefScale::NoScale);
    EXPECT_TRUE(boxNear(litBox(), Rect<int>(140, 80, 40, 20), 1));
    fresh();
    // Zoom level 2 doubles the 40 x 20 quad to 80 x 40, still centred: (120, 70).
    planeCamera().setOrthographicZoomLevel(2.0f);
    draw(*texture, Vector3f(0.5f, 0.5f, 0), centre, Vector2f(1, 1), RefScale::NoScale);
    EXPECT_TRUE(boxNear(litBox(), Rect<int>(120, 70, 80, 40), 1));
}

TEST_F(RenderTest, ClearFlagsClearWhatTheyName)
{
    std::unique_ptr<Texture> texture = makeTexture(filled(4, 4, RgbaColorf(0, 0, 1, 1)));
    const struct {
        ClearFlag flag;
        bool colour;
        bool depth;
    } cases[] = {
        {ClearFlag::None, false, false},        {ClearFlag::ColorDepth, true, true},
        {ClearFlag::Color, true, false},        {ClearFlag::Depth, false, true},
        {ClearFlag::ColorDepthStencil, true, true},
    };
    for (const auto& c : cases) {
        // Reset for each case so the masks and scissor set for the previous case do not carry
        // over.
        harness().resetGlState();
        // Red with depth 0 everywhere, then the masks closed: clearScreen must clear regardless.
        glClearColor(1, 0, 0, 1);
        glClearDepth(0.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glClearDepth(1.0);
        // Only green writes are open, depth writes are closed and the scissor covers one pixel;
        // the expectations below require clearScreen to clear the whole target anyway and to leave
        // these settings as it found them.
        glColorMask(GL_FALSE, GL_TRUE, GL_FALSE, GL_FALSE);
        glDepthMask(GL_FALSE);
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, 1, 1);
        Render::clearScreen(c.flag, RgbaColorf(0, 1, 0, 1));
        GLboolean colourMask[4];
        GLboolean depthMask = GL_TRUE;
        glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
        // The masks and the scissor test set before the call are back in place.
        EXPECT_FALSE(colourMask[0]);
        EXPECT_TRUE(colourMask[1]);
        EXPECT_FALSE(depthMask);
        EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

        // Depth probe: a quad at depth 0.5 with GL_LESS passes only where depth was cleared to 1.
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        // relSize 0.5 of the viewport gives a 160 x 90 quad centred on (160, 90); the probe at
        // (10, 10) lies outside it.
        draw(*texture, Vector3f(0.5f, 0.5f, 0), centre, Vector2f(0.5f, 0.5f), RefScale::ViewportSize);
        glDisable(GL_DEPTH_TEST);
        // Green shows only where the colour was cleared; otherwise the red laid down before the
        // call remains.
        const Pixel background = c.colour ? Pixel{0, 255, 0, 255} : Pixel{255, 0, 0, 255};
        EXPECT_TRUE(harness().expectPixel(10, 10, background, 8)) << toString(c.flag).c_str();
        // The blue quad passes GL_LESS only where the depth was cleared to 1; otherwise the old
        // depth of 0 hides it and the background shows.
        EXPECT_TRUE(harness().expectPixel(160, 90, c.depth ? Pixel{0, 0, 255, 255} : background, 8))
            << toString(c.flag).c_str();
    }
    // Casting 7 to ClearFlag is expected to trip an assertion in clearScreen.
    EXPECT_THROW(Render::clearScreen(static_cast<ClearFlag>(7), RgbaColorf()), AssertException);
}

TEST_F(RenderTest, BlitLetterboxes16To9IntoA4To3Screen)
{
    // The harness window is 320 x 180: the blit target is its default frame buffer.
    ResourceManager& manager = harness().getWindow().getResourceManager();
    // Created through the window's resource manager and handed back to it at the end.
    Fbo* fbo = manager.createFbo(&harness().getWindow(), "test/blit");
    fbo->createColorTexture(TextureParameters("blit", TexturePixelFormat::Rgba, MinFilter::Linear, MagFilter::Linear,
                                              WrapStyle::ClampToEdge, WrapStyle::ClampToEdge, false),
                            0, 0);
    // The frame buffer is filled with white, so the picture reads as white and the bars as red.
    fbo->bind();
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Enabled before the blit so that the check afterwards shows the blit leaves blending as it
    // found it.
    glEnable(GL_BLEND);
    // 4:3 shown in the 16:9 drawable: bars left and right. 180 * 4/3 = 240 wide, bars of 40.
    Render::blitFboToScreen(harness().getWindow(), *fbo, 4.0f / 3.0f, RgbaColorf(1, 0, 0, 1), false);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    glDisable(GL_BLEND);
    uint8_t left[4], middle[4], right[4];
    // The blit lands in the default frame buffer, so reads come from there.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadPixels(20, 90, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, left);
    glReadPixels(160, 90, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, middle);
    glReadPixels(300, 90, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, right);
    EXPECT_EQ(left[0], 255);
    EXPECT_EQ(left[1], 0);
    EXPECT_EQ(middle[1], 255);
    EXPECT_EQ(right[1], 0);
    // Two adjacent RGBA pixels at x 39 and x 40; bytes 1 and 5 are their green values.
    uint8_t edge[8];
    glReadPixels(39, 90, 2, 1, GL_RGBA, GL_UNSIGNED_BYTE, edge);
    EXPECT_EQ(edge[1], 0) << "bar ends at x 40";
    EXPECT_EQ(edge[5], 255) << "picture starts at x 40";
    manager.destroyFbo(fbo);
    // fbo->bind left the frame buffer bound, so the harness target is bound again for later tests.
    harness().bindTarget();
}

TEST_F(RenderTest, CreateNeedsTheShaderFiles)
{
    // The failed create is expected to leave the renderer uncreated and raise no GL error.
    Render::destroy();
    EXPECT_FALSE(Render::isCreated());
    EXPECT_THROW(Render::create(harness().getWindow(), "demo", "no-such-folder"), FileNotFoundException);
    EXPECT_FALSE(Render::isCreated());
    EXPECT_TRUE(harness().expectNoGlError());
    Render::create(harness().getWindow(), "demo", HALIX_ENGINE_SHADER_DIR);
    // The demo folder is reported with a trailing slash added.
    EXPECT_EQ(Render::getDemoShaderFolder(), "demo/");
    // A second create while one exists trips an assertion.
    EXPECT_THROW(Render::create(harness().getWindow(), "demo", HALIX_ENGINE_SHADER_DIR), AssertException);
}

namespace {

// Pixels of the frame whose colour passes `match`.
template <typename Match>
int countPixels(GlHarness& harness, Match match)
{
    // Reads the first three bytes of each pixel, so the image needs at least three bytes per
    // pixel.
    Image frame = harness.readImage();
    const Vector2i size = frame.getResolutioni();
    const uint8_t* p = frame.getPixelData();
    const int bpp = frame.getBytesPerPixel();
    int count = 0;
    for (int i = 0; i < size.x * size.y; ++i) {
        count += match(int(p[i * bpp]), int(p[i * bpp + 1]), int(p[i * bpp + 2])) ? 1 : 0;
    }
    return count;
}

// Thresholds on 0..255 values: grey needs near-equal channels above 40, and the pure colours need
// one or two strong channels with the rest low.
bool isGrey(int r, int g, int b) { return r > 40 && std::abs(r - g) < 8 && std::abs(g - b) < 8; }
bool isRed(int r, int g, int b) { return r > 150 && g < 60 && b < 60; }
bool isBlue(int r, int g, int b) { return b > 150 && r < 60 && g < 60; }
bool isYellow(int r, int g, int b) { return r > 150 && g > 150 && b < 60; }

} // namespace

TEST_F(RenderTest, DebugGridDrawsWhatItsFlagsSayAndRestoresTheDepthState)
{
    // Looking straight down on the x-z plane: +x to the right, +z down the picture, 16 units high.
    CameraTarget camera;
    camera.create(&harness().getWindow(), "test/debugGrid", false);
    // Eye 10 units up, looking at the origin with -z as up, so +z runs down the picture; 16 units
    // over 180 pixels is 11.25 pixels a unit.
    camera.reset(Vector3f(0, 10, 0), Vector3f(0, 0, 0), Vector3f(0, 0, -1));
    camera.setOrthographicBounds(-8, 8, -8, 8);
    camera.setProjectionOrthographic(Range<float>(0.1f, 100.0f));
    const struct {
        const char* name;
        bool grid, axes;
        bool expectGrey, expectAxes;
    } cases[] = {{"both", true, true, true, true},
                 {"grid only", true, false, true, false},
                 {"axes only", false, true, false, true},
                 {"neither", false, false, false, false}};
    // The grid is counted as grey pixels and the axes as red and blue ones, each against a
    // threshold that allows for thin, faint lines.
    for (const auto& c : cases) {
        fresh();
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        Render::debugGrid(harness().getWindow(), FrameTimestamp(), camera, c.grid, c.axes, false);
        EXPECT_EQ(countPixels(harness(), isGrey) > 100, c.expectGrey) << c.name;
        EXPECT_EQ(countPixels(harness(), isRed) > 20, c.expectAxes) << c.name;
        EXPECT_EQ(countPixels(harness(), isBlue) > 20, c.expectAxes) << c.name;
        // debugGrid leaves the depth test and its function as it found them.
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST)) << c.name;
        GLint func = 0;
        glGetIntegerv(GL_DEPTH_FUNC, &func);
        EXPECT_EQ(func, GL_LESS) << c.name;
    }
    // The red axis runs right of the centre, the blue one below it.
    fresh();
    Render::debugGrid(harness().getWindow(), FrameTimestamp(), camera, false, true, false);
    saveFrame("axes");
    // Both axes start at the centre and reach about 5 units, 5 × 180 / 16 ≈ 56 pixels, to the
    // right and downward.
    const Rect<int> axes = litBox(100);
    EXPECT_NEAR(axes.x, 160, 2);
    EXPECT_NEAR(axes.y, 90, 2);
    EXPECT_NEAR(axes.width, 5 * 180 / 16, 3);
    EXPECT_NEAR(axes.height, 5 * 180 / 16, 3);

    // Depth-tested lines hide behind a depth buffer cleared to the near plane; untested ones do not.
    for (bool depthTest : {true, false}) {
        fresh();
        glDisable(GL_DEPTH_TEST);
        // Depth cleared to 0, so no fragment passes a less-than test.
        glClearDepth(0.0);
        glClear(GL_DEPTH_BUFFER_BIT);
        glClearDepth(1.0);
        Render::debugGrid(harness().getWindow(), FrameTimestamp(), camera, true, true, depthTest);
        EXPECT_EQ(countPixels(harness(), isGrey) > 100, !depthTest) << "depth test " << depthTest;
        // With the depth test disabled beforehand, it stays disabled after either call.
        EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    }
    camera.destroy();
    EXPECT_TRUE(harness().expectNoGlError());
}

TEST_F(RenderTest, DebugNormalsDrawsHalfUnitLinesThroughTheModelMatrix)
{
    // Seen from +x: +z runs to the left of the picture, 16 units high (11.25 pixels a unit).
    CameraTarget camera;
    camera.create(&harness().getWindow(), "test/debugNormals", false);
    // Eye on +x looking at the origin with +y up.
    camera.reset(Vector3f(10, 0, 0), Vector3f(0, 0, 0), Vector3f(0, 1, 0));
    camera.setOrthographicBounds(-8, 8, -8, 8);
    camera.setProjectionOrthographic(Range<float>(0.1f, 100.0f));
    Vao quad("test/quad");
    // A 4 x 4 quad centred on the origin; bare, below, differs only in its flag value and draws no
    // normals.
    VaoGenerator::quad2d(quad, Vector2f(4, 4), Vector2f(0, 0), 1 | 2, RgbaColorf(1, 1, 1, 1), false);

    fresh();
    // Half-unit normals are 0.5 × 11.25 ≈ 5.6 pixels long, and the quad's 4-unit height is 45
    // pixels.
    Render::debugNormals(harness().getWindow(), FrameTimestamp(), camera, quad, Matrix4x4f::Identity());
    const Rect<int> atOrigin = litBox(100);
    EXPECT_GT(countPixels(harness(), isYellow), 5);
    // The normals (+z) go from z 0 to 0.5: from the centre column 0.5 units to the left; the
    // quad's corners at y = +-2.
    EXPECT_NEAR(atOrigin.x + atOrigin.width, 160, 2);
    EXPECT_NEAR(atOrigin.width, 0.5 * 11.25, 2);
    EXPECT_NEAR(atOrigin.height, 4 * 11.25, 2);

    fresh();
    Matrix4x4f model = Matrix4x4f::Identity();
    model.translate(Vector3f(0, 0, 4));
    Render::debugNormals(harness().getWindow(), FrameTimestamp(), camera, quad, model);
    // Drawn twice in one frame; the box still moves by exactly 4 × 11.25 = 45 pixels, so a call
    // leaves no translation behind for the next.
    Render::debugNormals(harness().getWindow(), FrameTimestamp(), camera, quad, model);
    const Rect<int> moved = litBox(100);
    EXPECT_NEAR(moved.x, atOrigin.x - 45, 2) << "4 units further left";

    // Other geometry is picked up; an array without normals draws nothing.
    Vao big("test/big");
    VaoGenerator::quad2d(big, Vector2f(8, 8), Vector2f(0, 0), 1 | 2, RgbaColorf(1, 1, 1, 1), false);
    fresh();
    Render::debugNormals(harness().getWindow(), FrameTimestamp(), camera, big, Matrix4x4f::Identity());
    // The 8-unit quad spans 8 × 11.25 = 90 pixels.
    EXPECT_NEAR(litBox(100).height, 8 * 11.25, 2);
    Vao bare("test/bare");
    VaoGenerator::quad2d(bare, Vector2f(4, 4), Vector2f(0, 0), 1, RgbaColorf(1, 1, 1, 1), false);
    fresh();
    Render::debugNormals(harness().getWindow(), FrameTimestamp(), camera, bare, Matrix4x4f::Identity());
    EXPECT_EQ(countPixels(harness(), isYellow), 0);
    camera.destroy();
    EXPECT_TRUE(harness().expectNoGlError());
}
