// Recorded frames read back behind the render thread: the picture of a frame-buffer texture
// (bottom row first) comes out top row first as RGB, RGBA or packed yuv420p (converted on the GPU,
// or read as drawn and turned over by the processor), in the order the frames were queued and as
// each was when queued, with the caller's GL state left as it was.

#include <Halix/Tavorin/Record/FrameReadback.h>

#include <Halix/Gpu/Texture.h>
#include <Halix/Gpu/TextureParameters.h>

#include "support/AllocationCounter.h"
#include "support/Yuv420Pixels.h"

#include <GlHarness.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace Halix {
namespace {

// Even sides, and half the height odd: the colour planes' rows do not line up with the rows of
// the read-back target.
const Vector2i size(8, 6);

// RGBA, top row first: every pixel different, and different for each `frame`.
std::vector<uint8_t> picture(int frame)
{
    std::vector<uint8_t> pixels;
    for (int y = 0; y < size.y; ++y) {
        for (int x = 0; x < size.x; ++x) {
            pixels.push_back(static_cast<uint8_t>(20 + 25 * x + 3 * frame));
            pixels.push_back(static_cast<uint8_t>(10 + 40 * y));
            pixels.push_back(static_cast<uint8_t>(200 - 20 * x - 15 * y + 5 * frame));
            pixels.push_back(static_cast<uint8_t>(100 + x + 10 * y));
        }
    }
    return pixels;
}

std::vector<uint8_t> withoutAlpha(const std::vector<uint8_t>& rgba)
{
    std::vector<uint8_t> rgb;
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgb.insert(rgb.end(), rgba.begin() + static_cast<ptrdiff_t>(i), rgba.begin() + static_cast<ptrdiff_t>(i) + 3);
    }
    return rgb;
}

class FrameReadbackTest : public GlTest
{
protected:
    Texture colour;

    void SetUp() override
    {
        GlTest::SetUp();
        colour.createAttachment(&harness().getWindow(), size,
                                TextureParameters("FrameReadbackTest/colour", TexturePixelFormat::Rgba,
                                                  MinFilter::Nearest, MagFilter::Nearest, WrapStyle::ClampToEdge,
                                                  WrapStyle::ClampToEdge, false),
                                TexturePixelFormat::Rgba);
    }

    void TearDown() override
    {
        colour.destroy();
        GlTest::TearDown();
    }

    // Draws frame `frame`'s picture into the texture as a frame buffer holds it: bottom row first.
    void draw(int frame)
    {
        const std::vector<uint8_t> pixels = picture(frame);
        std::vector<uint8_t> bottomUp;
        for (int y = size.y - 1; y >= 0; --y) {
            const auto row = pixels.begin() + static_cast<ptrdiff_t>(y) * size.x * 4;
            bottomUp.insert(bottomUp.end(), row, row + size.x * 4);
        }
        glBindTexture(GL_TEXTURE_2D, colour.getHandle());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
};

::testing::AssertionResult bytesNear(const uint8_t* actual, const std::vector<uint8_t>& expected, int tolerance)
{
    for (size_t i = 0; i < expected.size(); ++i) {
        if (std::abs(actual[i] - expected[i]) > tolerance) {
            return ::testing::AssertionFailure()
                   << "byte " << i << " is " << int(actual[i]) << ", expected " << int(expected[i]);
        }
    }
    return ::testing::AssertionSuccess();
}

// Five frames through a ring of two: each leaves with its own number and picture, though the
// texture was drawn over right after it was queued; the image is sized once and then filled in
// place.
TEST_F(FrameReadbackTest, FramesLeaveInOrderAsTheyWereQueued)
{
    struct Case
    {
        const char* name;
        RecordFramePixels pixels;
        RecordFrameConversion conversion;
        Vector2i imageSize;
        int bytesPerPixel;
        // Conversion rounding (yuv420p only).
        int tolerance;
    };
    const std::vector<Case> cases = {
        {"RGB on the GPU", RecordFramePixels::Rgb, RecordFrameConversion::Gpu, size, 3, 0},
        {"RGBA on the GPU", RecordFramePixels::Rgba, RecordFrameConversion::Gpu, size, 4, 0},
        {"yuv420p on the GPU", RecordFramePixels::Yuv420, RecordFrameConversion::Gpu, Vector2i(size.x / 2, size.y), 3,
         1},
        {"RGB by the processor", RecordFramePixels::Rgb, RecordFrameConversion::Processor, size, 3, 0},
        {"RGBA by the processor", RecordFramePixels::Rgba, RecordFrameConversion::Processor, size, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameReadback readback;
        readback.create(size, c.pixels, 2, c.conversion);
        Image image;
        std::vector<uint64_t> taken;
        size_t allocations = 0;
        const auto takeOne = [&]() {
            const bool sized = image.isCreated();
            HalixTest::AllocationCounter counter;
            const uint64_t frame = readback.take(image);
            if (sized) {
                allocations += counter.countOnThisThread();
            }
            taken.push_back(frame);
            ASSERT_EQ(image.getResolutioni().x, c.imageSize.x);
            ASSERT_EQ(image.getResolutioni().y, c.imageSize.y);
            ASSERT_EQ(image.getBytesPerPixel(), c.bytesPerPixel);
            const std::vector<uint8_t> rgba = picture(static_cast<int>(frame));
            const std::vector<uint8_t> expected = c.pixels == RecordFramePixels::Rgba ? rgba
                                                  : c.pixels == RecordFramePixels::Rgb
                                                      ? withoutAlpha(rgba)
                                                      : HalixTest::toYuv420(rgba.data(), 4, size.x, size.y);
            EXPECT_TRUE(bytesNear(image.getPixelData(), expected, c.tolerance)) << "frame " << frame;
        };
        for (int frame = 1; frame <= 5; ++frame) {
            if (readback.isFull()) {
                takeOne();
            }
            draw(frame);
            readback.queue(colour, static_cast<uint64_t>(frame));
        }
        while (!readback.isEmpty()) {
            takeOne();
        }
        EXPECT_EQ(taken, (std::vector<uint64_t>{1, 2, 3, 4, 5}));
        EXPECT_EQ(allocations, 0u);
        readback.destroy();
        EXPECT_TRUE(harness().expectNoGlError());
    }
}

// Mesa's software rasterisers are left the least drawing; any other renderer converts.
TEST_F(FrameReadbackTest, ConvertsOnTheProcessorOnlyWhereASoftwareRasteriserDraws)
{
    struct Case
    {
        const char* renderer;
        RecordFrameConversion conversion;
    };
    const std::vector<Case> cases = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", RecordFrameConversion::Processor},
        {"softpipe", RecordFrameConversion::Processor},
        {"Software Rasterizer (swrast)", RecordFrameConversion::Processor},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", RecordFrameConversion::Gpu},
        {"NVIDIA GeForce RTX 3060/PCIe/SSE2", RecordFrameConversion::Gpu},
        {"", RecordFrameConversion::Gpu},
        {nullptr, RecordFrameConversion::Gpu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.renderer != nullptr ? c.renderer : "(none)");
        EXPECT_EQ(FrameReadback::getConversionFor(c.renderer), c.conversion);
    }
}

// The conversion draws into a frame buffer of its own, the download reads through one: whatever
// the caller had bound and enabled is as before.
TEST_F(FrameReadbackTest, LeavesTheCallersGlStateAsItWas)
{
    for (RecordFrameConversion conversion : {RecordFrameConversion::Gpu, RecordFrameConversion::Processor}) {
        SCOPED_TRACE(conversion == RecordFrameConversion::Gpu ? "GPU" : "processor");
        const bool gpu = conversion == RecordFrameConversion::Gpu;
        FrameReadback readback;
        readback.create(size, gpu ? RecordFramePixels::Yuv420 : RecordFramePixels::Rgba, 3, conversion);
        harness().bindTarget();
        GLint framebuffer = 0;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
        glViewport(1, 2, 30, 40);
        glEnable(GL_BLEND);
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, 1, 1);
        glPixelStorei(GL_PACK_ALIGNMENT, 8);
        draw(1);
        readback.queue(colour, 1);

        GLint after = 0;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &after);
        EXPECT_EQ(after, framebuffer);
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{1, 2, 30, 40}));
        EXPECT_TRUE(glIsEnabled(GL_BLEND));
        EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
        GLint alignment = 0;
        glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
        EXPECT_EQ(alignment, 8);
        GLint packBuffer = -1;
        glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBuffer);
        EXPECT_EQ(packBuffer, 0);

        // Blending and the scissor were off for the conversion: the whole picture came through.
        Image image;
        EXPECT_EQ(readback.take(image), 1u);
        const std::vector<uint8_t> rgba = picture(1);
        EXPECT_TRUE(bytesNear(image.getPixelData(), gpu ? HalixTest::toYuv420(rgba.data(), 4, size.x, size.y) : rgba,
                              gpu ? 1 : 0));
        glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBuffer);
        EXPECT_EQ(packBuffer, 0);
        glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
        EXPECT_EQ(alignment, 8);
        glDisable(GL_BLEND);
        glDisable(GL_SCISSOR_TEST);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
    }
}

} // namespace
} // namespace Halix
