#include "Halix/Tavorin/Record/SlicedScaler.h"

#include "Halix/Tavorin/Record/FfmpegOutput.h"

#include <Halix/System/ThreadStart.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/error.h>
#include <libavutil/imgutils.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

#include <pthread.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace Halix {

namespace {

// Below this many rows a band's thread costs more than it saves.
constexpr int smallestBandRows = 32;

// How far libswscale's vector code may read past the end of a row: the padding FFmpeg asks for
// after its input buffers (FFmpeg 5.1 on an AVX-512 machine reads 4 to 22 bytes past an RGB24
// row, up to 28 past an RGBA row of a small width).
constexpr int readPastRowEnd = AV_INPUT_BUFFER_PADDING_SIZE;

} // namespace

SlicedScaler::~SlicedScaler()
{
    destroy();
}

bool SlicedScaler::create(int width, int frameHeight, AVPixelFormat sourcePixels, AVPixelFormat targetPixels,
                          int threadCount, std::string& error)
{
    destroy();
    // A scaler half made (a band's thread that could not start) would wait for ever for that band:
    // what memory running out throws leaves none.
    try {
        return createBands(width, frameHeight, sourcePixels, targetPixels, threadCount, error);
    } catch (...) {
        destroy();
        throw;
    }
}

bool SlicedScaler::createBands(int width, int frameHeight, AVPixelFormat sourcePixels, AVPixelFormat targetPixels,
                               int threadCount, std::string& error)
{
    sourceFormat = sourcePixels;
    height = frameHeight;
    const AVPixFmtDescriptor* described = av_pix_fmt_desc_get(targetPixels);
    chromaShift = described != nullptr ? described->log2_chroma_h : 0;
    const int count = std::clamp(std::min(threadCount, frameHeight / smallestBandRows), 1, 16);
    // Even band heights, the last band taking the rest.
    const int rows = std::max(2, (frameHeight / count) & ~1);
    for (int top = 0; top < frameHeight && static_cast<int>(bands.size()) < count; top += rows) {
        Band band;
        band.top = top;
        band.rows = static_cast<int>(bands.size()) + 1 == count ? frameHeight - top : std::min(rows, frameHeight - top);
        bands.push_back(band);
    }
    // Enough whole rows that what is read past the end of the row before them stays within the
    // picture; an even count, so that both slices of the last band hold whole colour rows.
    rowBytes = av_image_get_linesize(sourcePixels, width, 0);
    tailRows = (readPastRowEnd + rowBytes - 1) / rowBytes;
    tailRows = std::min(tailRows + (tailRows & 1), bands.back().rows);
    tailStride = FFALIGN(rowBytes, readPastRowEnd);
    tail = static_cast<uint8_t*>(av_malloc(static_cast<size_t>(tailStride) * tailRows + readPastRowEnd));
    if (tail == nullptr) {
        throw std::bad_alloc();
    }
    for (Band& band : bands) {
        band.scaler = sws_alloc_context();
        if (band.scaler == nullptr) {
            throw std::bad_alloc();
        }
        av_opt_set_int(band.scaler, "srcw", width, 0);
        av_opt_set_int(band.scaler, "srch", band.rows, 0);
        av_opt_set_int(band.scaler, "src_format", sourcePixels, 0);
        av_opt_set_int(band.scaler, "dstw", width, 0);
        av_opt_set_int(band.scaler, "dsth", band.rows, 0);
        av_opt_set_int(band.scaler, "dst_format", targetPixels, 0);
        av_opt_set_int(band.scaler, "sws_flags", SWS_BICUBIC | SWS_ACCURATE_RND | SWS_BITEXACT, 0);
        av_opt_set_int(band.scaler, "threads", 1, 0);
        int result = sws_init_context(band.scaler, nullptr, nullptr);
        if (result >= 0) {
            // Full-range RGB to limited-range BT.709, as the stream is tagged.
            const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
            result = sws_setColorspaceDetails(band.scaler, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
        }
        if (result < 0) {
            error = "cannot convert the frames: " + describeAvError(result);
            destroy();
            return false;
        }
    }
    stopping = false;
    for (size_t band = 1; band < bands.size(); ++band) {
        threads.push_back(startThread("halix-tavorin", "the frame conversion's threads",
                                      [this, band, seen = generation]() { work(band, seen); }));
    }
    return true;
}

void SlicedScaler::destroy()
{
    {
        const std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    started.notify_all();
    for (std::thread& thread : threads) {
        thread.join();
    }
    threads.clear();
    for (Band& band : bands) {
        sws_freeContext(band.scaler);
    }
    bands.clear();
    av_freep(&tail);
    sourceFormat = AV_PIX_FMT_NONE;
}

void SlicedScaler::convert(const uint8_t* frameSource, int frameSourceStride, uint8_t* const frameTarget[],
                           const int frameTargetStride[])
{
    {
        const std::lock_guard<std::mutex> lock(mutex);
        source = frameSource;
        sourceStride = frameSourceStride;
        std::copy(frameTarget, frameTarget + 4, target);
        std::copy(frameTargetStride, frameTargetStride + 4, targetStride);
        pending = bands.size() - 1;
        ++generation;
    }
    started.notify_all();
    convertBand(bands[0]);
    std::unique_lock<std::mutex> lock(mutex);
    finished.wait(lock, [this]() { return pending == 0; });
}

void SlicedScaler::convertBand(const Band& band)
{
    const uint8_t* const bandSource[1] = {source + static_cast<ptrdiff_t>(band.top) * sourceStride};
    const int bandSourceStride[1] = {sourceStride};
    uint8_t* bandTarget[4] = {};
    for (int plane = 0; plane < 4 && target[plane] != nullptr; ++plane) {
        const int top = plane == 0 || plane == 3 ? band.top : band.top >> chromaShift;
        bandTarget[plane] = target[plane] + static_cast<ptrdiff_t>(top) * targetStride[plane];
    }
    // The last band's last rows come from the padded copy: a second slice of the same scaler,
    // which goes on from where the first one ended.
    const bool last = &band == &bands.back();
    const int direct = last ? band.rows - tailRows : band.rows;
    if (direct > 0) {
        sws_scale(band.scaler, bandSource, bandSourceStride, 0, direct, bandTarget, targetStride);
    }
    if (last) {
        convertTail(band, bandTarget);
    }
}

void SlicedScaler::convertTail(const Band& band, uint8_t* const bandTarget[])
{
    const int first = band.rows - tailRows;
    const uint8_t* from = source + static_cast<ptrdiff_t>(band.top + first) * sourceStride;
    for (int row = 0; row < tailRows; ++row) {
        std::memcpy(tail + static_cast<ptrdiff_t>(row) * tailStride, from + static_cast<ptrdiff_t>(row) * sourceStride,
                    static_cast<size_t>(rowBytes));
    }
    const uint8_t* const tailSource[1] = {tail};
    const int tailSourceStride[1] = {tailStride};
    sws_scale(band.scaler, tailSource, tailSourceStride, first, tailRows, bandTarget, targetStride);
}

void SlicedScaler::work(size_t band, uint64_t seen)
{
    // Named for whoever reads the threads' CPU times (the record benchmark, top -H).
    pthread_setname_np(pthread_self(), "halix-convert");
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex);
            started.wait(lock, [&]() { return stopping || generation != seen; });
            if (stopping) {
                return;
            }
            seen = generation;
        }
        convertBand(bands[band]);
        bool last = false;
        {
            const std::lock_guard<std::mutex> lock(mutex);
            last = --pending == 0;
        }
        if (last) {
            finished.notify_one();
        }
    }
}

} // namespace Halix
