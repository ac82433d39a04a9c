// The video writer's RGB to yuv420p conversion. The class is private to the FFmpeg module: its
// source is compiled in here.

#include "../src/Halix/Tavorin/Record/SlicedScaler.cpp"

#include "support/FailingThreadStarts.h"
#include "support/Yuv420Pixels.h"

#include <Halix/System/MemoryAllocationFailedException.h>

extern "C" {
#include <libavutil/frame.h>
}

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace Halix;

namespace {

// `bytes` that end where a page nobody may read begins: a read past the last byte faults.
class BytesBeforeAGuardPage {
public:
    explicit BytesBeforeAGuardPage(size_t bytes)
    {
        const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        const size_t readable = (bytes + page - 1) / page * page;
        mappedBytes = readable + page;
        void* mapped = mmap(nullptr, mappedBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED || mprotect(static_cast<uint8_t*>(mapped) + readable, page, PROT_NONE) != 0) {
            std::abort();
        }
        base = static_cast<uint8_t*>(mapped);
        data = base + readable - bytes;
    }
    ~BytesBeforeAGuardPage() { munmap(base, mappedBytes); }
    BytesBeforeAGuardPage(const BytesBeforeAGuardPage&) = delete;
    BytesBeforeAGuardPage& operator=(const BytesBeforeAGuardPage&) = delete;

    uint8_t* data = nullptr;

private:
    uint8_t* base = nullptr;
    size_t mappedBytes = 0;
};

// A smooth picture whose rows all differ, so that a row converted from the wrong place shows.
void fillPicture(uint8_t* pixels, int width, int height, int bytesPerPixel)
{
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* pixel = pixels + (static_cast<size_t>(y) * width + x) * bytesPerPixel;
            pixel[0] = static_cast<uint8_t>(40 + (x * 150) / width);
            pixel[1] = static_cast<uint8_t>(30 + (y * 190) / height);
            pixel[2] = static_cast<uint8_t>(200 - (x + y) % 120);
            if (bytesPerPixel == 4) {
                pixel[3] = static_cast<uint8_t>(x);
            }
        }
    }
}

} // namespace

// The source's last byte lies against a page that cannot be read, as a frame's buffer can end at
// the end of a mapping: every source format and every split into bands (one to sixteen threads)
// converts without reading past it, each sample within 2 of BT.709's limited range (the
// conversion's bicubic chroma against the reference's 2x2 mean, on a smooth picture), the last
// rows as well.
TEST(SlicedScalerTest, ConvertsAFrameWhoseBufferEndsAtUnreadableMemory)
{
    struct Size
    {
        int width;
        int height;
    };
    // From rows far shorter than what the vector code reads past a row's end to a full HD frame.
    const Size sizes[] = {{2, 64}, {6, 100}, {62, 36}, {64, 130}, {1918, 1080}};
    for (const Size& size : sizes) {
        for (const AVPixelFormat format : {AV_PIX_FMT_RGB24, AV_PIX_FMT_RGBA}) {
            const int bytesPerPixel = format == AV_PIX_FMT_RGBA ? 4 : 3;
            BytesBeforeAGuardPage source(static_cast<size_t>(size.width) * size.height * bytesPerPixel);
            fillPicture(source.data, size.width, size.height, bytesPerPixel);
            const std::vector<uint8_t> expected =
                HalixTest::toYuv420(source.data, bytesPerPixel, size.width, size.height);

            AVFrame* frame = av_frame_alloc();
            frame->format = AV_PIX_FMT_YUV420P;
            frame->width = size.width;
            frame->height = size.height;
            ASSERT_EQ(av_frame_get_buffer(frame, 0), 0);
            for (int threads = 1; threads <= 16; ++threads) {
                SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height) + " " +
                             av_get_pix_fmt_name(format) + ", " + std::to_string(threads) + " threads");
                SlicedScaler scaler;
                std::string error;
                ASSERT_TRUE(scaler.create(size.width, size.height, format, AV_PIX_FMT_YUV420P, threads, error))
                    << error;
                std::memset(frame->data[0], 0, static_cast<size_t>(frame->linesize[0]) * size.height);
                scaler.convert(source.data, size.width * bytesPerPixel, frame->data, frame->linesize);

                int worst = 0;
                std::string where;
                size_t next = 0;
                for (int plane = 0; plane < 3; ++plane) {
                    const int planeWidth = plane == 0 ? size.width : size.width / 2;
                    const int planeHeight = plane == 0 ? size.height : size.height / 2;
                    for (int y = 0; y < planeHeight; ++y) {
                        for (int x = 0; x < planeWidth; ++x, ++next) {
                            const int got = frame->data[plane][static_cast<ptrdiff_t>(y) * frame->linesize[plane] + x];
                            const int difference = std::abs(got - static_cast<int>(expected[next]));
                            if (difference > worst) {
                                worst = difference;
                                where = "plane " + std::to_string(plane) + " (" + std::to_string(x) + ", " +
                                        std::to_string(y) + ")";
                            }
                        }
                    }
                }
                EXPECT_LE(worst, 2) << where;
            }
            av_frame_free(&frame);
        }
    }
}

// A band's thread that cannot start (memory ran out) leaves no scaler half made, whose conversion
// would wait for ever for that band: the failure comes back as memory running out and the scaler
// is destroyed, to be made again once there is room.
TEST(SlicedScalerTest, AThreadThatCannotStartLeavesNoHalfMadeScaler)
{
    const int width = 64;
    const int height = 128;
    SlicedScaler scaler;
    std::string error;
    {
        const HalixTest::FailingThreadStarts failing;
        EXPECT_THROW(scaler.create(width, height, AV_PIX_FMT_RGB24, AV_PIX_FMT_YUV420P, 4, error),
                     MemoryAllocationFailedException);
    }
    EXPECT_FALSE(scaler.isCreated());
    ASSERT_TRUE(scaler.create(width, height, AV_PIX_FMT_RGB24, AV_PIX_FMT_YUV420P, 4, error)) << error;
    std::vector<uint8_t> source(static_cast<size_t>(width) * height * 3);
    fillPicture(source.data(), width, height, 3);
    AVFrame* frame = av_frame_alloc();
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = width;
    frame->height = height;
    ASSERT_EQ(av_frame_get_buffer(frame, 0), 0);
    scaler.convert(source.data(), width * 3, frame->data, frame->linesize);
    const std::vector<uint8_t> expected = HalixTest::toYuv420(source.data(), 3, width, height);
    EXPECT_NEAR(frame->data[0][0], expected[0], 2);
    EXPECT_NEAR(frame->data[0][static_cast<ptrdiff_t>(height - 1) * frame->linesize[0]],
                expected[static_cast<size_t>(height - 1) * width], 2);
    av_frame_free(&frame);
}
