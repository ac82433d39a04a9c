#pragma once

// Internal to the FFmpeg module (libhalix-ffmpeg.so): the RGB to yuv420p conversion of the video writer, cut into
// horizontal bands that are converted at once on several threads.

extern "C" {
#include <libswscale/swscale.h>
}

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Halix {

// Converts whole frames of one size and pixel format, each band with a scaler of its own; the
// calling thread converts the first band and the other bands run on threads kept for the next
// frame. Bands have even heights, so each holds whole rows of the colour planes; a band's edge
// rows see only the band's own pixels (with no scaling that changes the colour samples of those
// rows by rounding at most). convert allocates nothing.
//
// libswscale's vector code reads whole blocks of pixels, past the end of a row (up to
// AV_INPUT_BUFFER_PADDING_SIZE bytes): the frame's last rows, whose over-read would leave the
// caller's buffer, are copied each frame into a padded buffer allocated by create and converted
// from there, so any buffer that holds the picture's rows will do.
class SlicedScaler
{
public:
    SlicedScaler() = default;
    ~SlicedScaler();
    SlicedScaler(const SlicedScaler&) = delete;
    SlicedScaler& operator=(const SlicedScaler&) = delete;

    // `source` (AV_PIX_FMT_RGB24 or RGBA) to `target` at `width` x `height`, full-range RGB to
    // limited-range BT.709, in at most `threads` bands. False with the library's reason in `error`.
    // std::bad_alloc, or MemoryAllocationFailedException when a band's thread cannot start (or
    // the library runs out of memory), leaves it destroyed.
    bool create(int width, int height, AVPixelFormat source, AVPixelFormat target, int threads, std::string& error);
    bool isCreated() const { return !bands.empty(); }
    AVPixelFormat getSourceFormat() const { return sourceFormat; }
    void destroy();

    // Converts the picture whose top row starts at `source` (rows `sourceStride` bytes apart, at
    // least a row's pixels; nothing is read past the last row's last pixel) into `target`'s planes.
    void convert(const uint8_t* source, int sourceStride, uint8_t* const target[], const int targetStride[]);

private:
    bool createBands(int width, int height, AVPixelFormat source, AVPixelFormat target, int threads,
                     std::string& error);

    struct Band
    {
        SwsContext* scaler = nullptr;
        int top = 0;
        int rows = 0;
    };

    void convertBand(const Band& band);
    // The last rows of the frame (of the last band), converted from `tail`.
    void convertTail(const Band& band, uint8_t* const bandTarget[]);
    // A band's thread: converts its band of each frame after generation `seen`.
    void work(size_t band, uint64_t seen);

    std::vector<Band> bands;
    std::vector<std::thread> threads;
    AVPixelFormat sourceFormat = AV_PIX_FMT_NONE;
    int height = 0;
    // The frame in hand, valid while a conversion runs.
    const uint8_t* source = nullptr;
    int sourceStride = 0;
    uint8_t* target[4] = {};
    int targetStride[4] = {};
    int chromaShift = 1;
    // A row's pixels in the source.
    int rowBytes = 0;
    // The copy of the frame's last `tailRows` rows, `tailStride` bytes apart and padded as FFmpeg
    // asks for (av_malloc, allocated by create).
    uint8_t* tail = nullptr;
    int tailRows = 0;
    int tailStride = 0;

    std::mutex mutex;
    std::condition_variable started;
    std::condition_variable finished;
    uint64_t generation = 0;
    size_t pending = 0;
    bool stopping = false;
};

} // namespace Halix
