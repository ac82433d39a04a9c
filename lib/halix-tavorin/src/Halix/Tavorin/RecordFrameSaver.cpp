/*
 * Saves each recorded frame as its own image file on a pool of worker threads. The render thread
 * takes a buffer with acquire, fills it and queues it with submit; each worker takes a queued
 * buffer, writes it to the folder under "frame-" and the frame number, and releases the buffer for
 * reuse. Saved frames are counted, and the lowest failing frame number is kept with its error
 * number, all under one mutex, so they can be read while the workers run. finish stops the pool
 * and joins the workers, and the destructor runs it again.
 */
#include <Halix/Tavorin/RecordFrameSaver.h>

#include <Halix/Image/ImageFileWriter.h>
#include <Halix/System/Exceptions.h>

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

namespace Halix {

namespace {

// Gives the extension of each saved file; a format outside the three yields "invalid", whose seven
// letters are the longest that longestName allows for.
const char* extensionOf(ImageSaveFormat format)
{
    switch (format) {
    case ImageSaveFormat::Png:
        return "png";
    case ImageSaveFormat::Bmp:
        return "bmp";
    case ImageSaveFormat::Tga:
        return "tga";
    default:
        return "invalid";
    }
}

// One frame for each worker to encode, one for the render thread to read the next frame into and
// one queued, and never more than two per worker: enough to keep every worker busy, few enough to
// bound a recording's memory (a buffer is a whole frame, 2.7 MB at 1280x720).
size_t bufferCountFor(size_t workers)
{
    // One worker gets min(2, 3) = 2 buffers; four workers get min(8, 6) = 6.
    return std::min(2 * workers, workers + 2);
}

// "frame-", 20 digits at most, ".", the longest extension and the terminating NUL.
constexpr size_t longestName = 6 + 20 + 1 + 7 + 1;

} // namespace

RecordFrameSaver::RecordFrameSaver(const UString& folder, ImageSaveFormat format, unsigned workers)
    : folder(folder.c_str())
    , format(format)
    , extension(extensionOf(format))
    , pool(bufferCountFor(workers == 0 ? 1 : workers))
{
    const unsigned count = workers == 0 ? 1 : workers;
    threads.reserve(count);
    try {
        for (unsigned i = 0; i < count; ++i) {
            threads.emplace_back(&RecordFrameSaver::work, this);
        }
    } catch (...) {
        finish();
        throw;
    }
}

RecordFrameSaver::~RecordFrameSaver()
{
    finish();
}

unsigned RecordFrameSaver::defaultWorkerCount()
{
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    int cores = sched_getaffinity(0, sizeof(cpus), &cpus) == 0 ? CPU_COUNT(&cpus) : 0;
    if (cores <= 0) {
        cores = static_cast<int>(std::thread::hardware_concurrency());
    }
    // Leaves one core to the render thread: 8 usable cores give 7 workers, while 2, 1 or an
    // unknown count of 0 give one.
    return cores > 2 ? static_cast<unsigned>(cores - 1) : 1u;
}

Image& RecordFrameSaver::acquire()
{
    return pool.acquire();
}

void RecordFrameSaver::submit(uint64_t frame)
{
    pool.submit(frame);
}

void RecordFrameSaver::finish()
{
    pool.stop();
    for (std::thread& thread : threads) {
        if (thread.joinable()) {
            thread.join();
        }
    }
}

void RecordFrameSaver::work()
{
    // Both kept for every frame this worker writes: the writer keeps its encoding buffers.
    std::vector<char> name(folder.size() + longestName);
    ImageFileWriter writer;
    RecordFramePool::Job job;
    while (pool.take(job)) {
        Image& image = pool.getBuffer(job.buffer);
        formatFileName(job.frame, name);
        // A buffer that was never filled produces no file and is counted as a failure with EINVAL.
        const int error = image.isCreated()
                              ? writer.write(name.data(), format, image.getResolutioni().x, image.getResolutioni().y,
                                             image.getBytesPerPixel(), image.getPixelData())
                              : EINVAL;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (error == 0) {
                ++savedFrames;
            } else if (failedFrame == 0 || job.frame < failedFrame) {
                failedFrame = job.frame;
                failedError = error;
                failed.store(true);
            }
        }
        pool.release(job.buffer);
    }
}

void RecordFrameSaver::formatFileName(uint64_t frame, std::vector<char>& name) const
{
    // The folder is joined as given, so it must end with its separator: "out/" with frame 42 as
    // PNG gives "out/frame-00000042.png". %08 pads to eight digits, and larger numbers grow to at
    // most twenty.
    std::snprintf(name.data(), name.size(), "%sframe-%08" PRIu64 ".%s", folder.c_str(), frame, extension);
}

bool RecordFrameSaver::hasFailed() const
{
    return failed.load();
}

uint64_t RecordFrameSaver::getFailedFrame() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return failedFrame;
}

int RecordFrameSaver::getFailedError() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return failedError;
}

uint64_t RecordFrameSaver::getSavedFrames() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return savedFrames;
}

UString RecordFrameSaver::getFailure() const
{
    uint64_t frame = 0;
    int error = 0;
    {
        std::lock_guard<std::mutex> lock(mutex);
        frame = failedFrame;
        error = failedError;
    }
    if (frame == 0) {
        return UString();
    }
    const std::string text = std::string("Cannot save recorded frame \"") + getFileName(frame).c_str() + "\": " +
                             std::strerror(error);
    return UString(text.c_str());
}

unsigned RecordFrameSaver::getWorkerCount() const
{
    return static_cast<unsigned>(threads.size());
}

UString RecordFrameSaver::getFileName(uint64_t frame) const
{
    std::vector<char> name(folder.size() + longestName);
    formatFileName(frame, name);
    return UString(name.data());
}

} // namespace Halix
