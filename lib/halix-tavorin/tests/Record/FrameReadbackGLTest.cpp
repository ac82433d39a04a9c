// Recorded frames read back behind the render thread: the picture of a frame-buffer texture
// (bottom row first) comes out top row first as RGB, RGBA or packed yuv420p (converted on the GPU,
// or read as drawn and turned over by the processor), in the order the frames were queued and as
// each was when queued, with the caller's GL state left as it was.

#include <Halix/Tavorin/Record/FrameReadback.h>

#include <Halix/Gpu/Texture.h>
#include <Halix/Gpu/TextureParameters.h>
#include <Halix/Render/ShaderProgram.h>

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

// A shader that keeps the rasteriser busy for a while (its grey is never read): a frame cleared
// after it is finished long after the render thread has queued it.
constexpr const char* slowGreyVertex = R"(#version 330 core
void main()
{
    vec2 corner = vec2(float((gl_VertexID & 1) << 2), float((gl_VertexID & 2) << 1)) - 1.0;
    gl_Position = vec4(corner, 0.0, 1.0);
}
)";
constexpr const char* slowGreyFragment = R"(#version 330 core
uniform int uFrame;
out vec4 outColor;
void main()
{
    float wobble = 0.0;
    for (int i = 0; i < 400; ++i) {
        wobble += sin(gl_FragCoord.x * float(i) + gl_FragCoord.y);
    }
    outColor = vec4(vec3(float(uFrame * 8) / 255.0) + vec3(clamp(wobble, -1.0, 1.0) * 1e-5), 1.0);
}
)";

// Each frame cleared to grey 8 * its number behind a slow pass into another target and queued at
// once, as the main loop does: every frame leaves with its own picture in every pixel, never one
// drawn before it, whichever way it is read; also when frames go in turn to two textures, each
// kept through the next frame (a post-processing output), and the processor copies a frame only
// after the next one is queued (the last ones when taken).
TEST_F(FrameReadbackTest, EveryFrameLeavesWithTheDrawingQueuedBeforeIt)
{
    const Vector2i drawnSize(320, 180);
    const auto makeTarget = [&](Texture& texture, const char* id) {
        texture.createAttachment(&harness().getWindow(), drawnSize,
                                 TextureParameters(id, TexturePixelFormat::Rgba, MinFilter::Nearest,
                                                   MagFilter::Nearest, WrapStyle::ClampToEdge,
                                                   WrapStyle::ClampToEdge, false),
                                 TexturePixelFormat::Rgba);
        GLuint handle = 0;
        glGenFramebuffers(1, &handle);
        glBindFramebuffer(GL_FRAMEBUFFER, handle);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.getHandle(), 0);
        return handle;
    };
    Texture drawn[2];
    const GLuint framebuffers[2] = {makeTarget(drawn[0], "FrameReadbackTest/drawn"),
                                    makeTarget(drawn[1], "FrameReadbackTest/drawn/other")};
    Texture busy;
    const GLuint busyFramebuffer = makeTarget(busy, "FrameReadbackTest/busy");
    ShaderProgram program;
    program.createFromStrings(slowGreyVertex, slowGreyFragment, false);
    program.linkProgram();
    GLuint vertexArray = 0;
    glGenVertexArrays(1, &vertexArray);

    struct Case
    {
        const char* name;
        RecordFramePixels pixels;
        RecordFrameConversion conversion;
        // Conversion rounding (yuv420p only).
        int tolerance;
        // Frames in turn in two textures, each queued as kept through the next frame.
        bool inTurn;
    };
    const std::vector<Case> cases = {
        {"RGB on the GPU", RecordFramePixels::Rgb, RecordFrameConversion::Gpu, 0, false},
        {"yuv420p on the GPU", RecordFramePixels::Yuv420, RecordFrameConversion::Gpu, 1, false},
        {"RGB by the processor", RecordFramePixels::Rgb, RecordFrameConversion::Processor, 0, false},
        {"RGBA by the processor", RecordFramePixels::Rgba, RecordFrameConversion::Processor, 0, false},
        {"RGB by the processor, in turn", RecordFramePixels::Rgb, RecordFrameConversion::Processor, 0, true},
        {"yuv420p on the GPU, in turn", RecordFramePixels::Yuv420, RecordFrameConversion::Gpu, 1, true},
    };
    constexpr int frames = 12;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameReadback readback;
        readback.create(drawnSize, c.pixels, 3, c.conversion);
        Image image;
        std::vector<int> wrong;
        const auto takeOne = [&]() {
            const uint64_t frame = readback.take(image);
            const int grey = static_cast<int>(frame) * 8;
            const size_t bytes = c.pixels == RecordFramePixels::Yuv420
                                     ? static_cast<size_t>(drawnSize.x * drawnSize.y)
                                     : static_cast<size_t>(drawnSize.x * drawnSize.y * image.getBytesPerPixel());
            const int expected = c.pixels == RecordFramePixels::Yuv420 ? (16 * 255 + 219 * grey + 127) / 255 : grey;
            const uint8_t* pixels = image.getPixelData();
            for (size_t i = 0; i < bytes; ++i) {
                const bool alpha = c.pixels == RecordFramePixels::Rgba && i % 4 == 3;
                if (!alpha && std::abs(pixels[i] - expected) > c.tolerance) {
                    wrong.push_back(static_cast<int>(frame));
                    break;
                }
            }
        };
        for (int frame = 1; frame <= frames; ++frame) {
            if (readback.isFull()) {
                takeOne();
            }
            glBindFramebuffer(GL_FRAMEBUFFER, busyFramebuffer);
            glViewport(0, 0, drawnSize.x, drawnSize.y);
            program.useProgram();
            program.setUniformi("uFrame", frame, true);
            glBindVertexArray(vertexArray);
            glDrawArrays(GL_TRIANGLES, 0, 3);
            glBindVertexArray(0);
            glUseProgram(0);
            const int target = c.inTurn ? frame % 2 : 0;
            glBindFramebuffer(GL_FRAMEBUFFER, framebuffers[target]);
            glClearColor(frame * 8 / 255.0f, frame * 8 / 255.0f, frame * 8 / 255.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            glClearColor(0, 0, 0, 1);
            // The frame is then shown, as the editor's view or the screen copy does: sampled by
            // drawing after the one that made it.
            glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffers[target]);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, busyFramebuffer);
            glBlitFramebuffer(0, 0, drawnSize.x, drawnSize.y, 0, 0, drawnSize.x, drawnSize.y, GL_COLOR_BUFFER_BIT,
                              GL_NEAREST);
            harness().bindTarget();
            readback.queue(drawn[target], static_cast<uint64_t>(frame), c.inTurn);
        }
        while (!readback.isEmpty()) {
            takeOne();
        }
        EXPECT_EQ(wrong, std::vector<int>()) << "frames read with another frame's picture";
        readback.destroy();
    }
    glDeleteVertexArrays(1, &vertexArray);
    glDeleteFramebuffers(2, framebuffers);
    glDeleteFramebuffers(1, &busyFramebuffer);
    drawn[0].destroy();
    drawn[1].destroy();
    busy.destroy();
    EXPECT_TRUE(harness().expectNoGlError());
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
