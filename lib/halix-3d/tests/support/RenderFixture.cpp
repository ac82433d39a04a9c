/*
 * Sets up each rendering test on the shared GL test harness. The Render singleton is created on
 * the first test and kept until the suite ends. Every test starts from reset GL state, a frame
 * cleared to black and a newly made orthographic camera. The helpers turn a CPU image into a
 * texture, find the bounding box of lit pixels in the read-back frame, and save the frame as a PNG
 * named after the running test.
 */
#include "support/RenderFixture.h"

#include <Halix/Render/Render.h>

#include <string>

namespace Halix {

void RenderFixture::SetUp()
{
    GlTest::SetUp();
    if (!Render::isCreated()) {
        // Created only once per suite; TearDownTestSuite destroys it before the base class tears
        // the harness down.
        Render::create(harness().getWindow(), HALIX_ENGINE_SHADER_DIR, HALIX_ENGINE_SHADER_DIR);
    }
    fresh();
    // Assigning a new CameraTarget drops the previous test's camera before it is created again.
    camera = CameraTarget();
    camera.create(&harness().getWindow(), "test/plane", false);
    camera.reset(Vector3f(0, 0, 3), Vector3f(0, 0, 0), Vector3f(0, 1, 0));
    camera.setProjectionOrthographic(Range<float>(1.0f, 5.0f));
}

void RenderFixture::TearDownTestSuite()
{
    Render::destroy();
    GlTest::TearDownTestSuite();
}

void RenderFixture::fresh()
{
    harness().resetGlState();
    Render::clearScreen(RgbaColorf(0, 0, 0, 1), true, true);
}

CameraTarget& RenderFixture::planeCamera() { return camera; }

std::unique_ptr<Texture> RenderFixture::makeTexture(const Image& image, MinFilter minFilter)
{
    std::unique_ptr<Texture> texture(new Texture());
    texture->createFromImage(harness().getWindow(), image,
                             TextureParameters("test", TexturePixelFormat::Auto, minFilter, MagFilter::Linear,
                                               WrapStyle::ClampToEdge, WrapStyle::ClampToEdge, false));
    return texture;
}

Rect<int> RenderFixture::litBox(int threshold)
{
    Image frame = harness().readImage();
    const Vector2i size = frame.getResolutioni();
    const uint8_t* p = frame.getPixelData();
    const int bpp = frame.getBytesPerPixel();
    int x0 = size.x, y0 = size.y, x1 = -1, y1 = -1;
    for (int y = 0; y < size.y; ++y) {
        for (int x = 0; x < size.x; ++x) {
            const uint8_t* px = p + (static_cast<size_t>(y) * size.x + x) * bpp;
            // A pixel counts as lit when any colour channel is above the threshold; alpha is
            // ignored.
            if (px[0] > threshold || px[1] > threshold || px[2] > threshold) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
        }
    }
    Rect<int> box;
    // x1 stays -1 when nothing is lit, and the box then keeps its default values.
    if (x1 >= 0) {
        box.x = x0;
        box.y = y0;
        box.width = x1 - x0 + 1;
        box.height = y1 - y0 + 1;
    }
    return box;
}

void RenderFixture::saveFrame(const char* label)
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(info->test_suite_name()) + "." + info->name() + "." + label + ".png";
    harness().savePng(name);
}

} // namespace Halix
