#include <Halix/Tavorin/RecordFrameSaver.h>

#include <Halix/Image/ImageFileWriter.h>
#include <Halix/System/Exceptions.h>

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>

namespace Halix {

namespace {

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
    return std::min(2 * workers, workers + 2);
}

// "frame-", 20 digits at most, ".", the longest extension and the terminating NUL.
constexpr size_t longestName = 6 + 20 + 1 + 7 + 1;

} // namespace

RecordFrameSaver::RecordFrameSaver(const UString& folder, ImageSaveFormat format, unsigned workers)
    : folder(folder.c_str())
    , format(format)
    , extension(extensionOf(format))
{
    const unsigned count = workers == 0 ? 1 : workers;
    buffers.resize(bufferCountFor(count));
    acquired = buffers.size();
    freeBuffers.reserve(buffers.size());
    for (size_t i = buffers.size(); i > 0; --i) {
        freeBuffers.push_back(i - 1);
    }
    queue.resize(buffers.size());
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
    return cores > 2 ? static_cast<unsigned>(cores - 1) : 1u;
}

Image& RecordFrameSaver::acquire()
{
    std::unique_lock<std::mutex> lock(mutex);
    HALIX_ASSERT_MSG("halix-tavorin", !stopping, "acquire() after finish()");
    HALIX_ASSERT_MSG("halix-tavorin", acquired == buffers.size(), "acquire() twice without submit()");
    bufferFreed.wait(lock, [this] { return !freeBuffers.empty(); });
    acquired = freeBuffers.back();
    freeBuffers.pop_back();
    return buffers[acquired];
}

void RecordFrameSaver::submit(uint64_t frame)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        HALIX_ASSERT_MSG("halix-tavorin", acquired != buffers.size(), "submit() without acquire()");
        queue[(queueHead + queueCount) % queue.size()] = Job{acquired, frame};
        ++queueCount;
        acquired = buffers.size();
    }
    jobQueued.notify_one();
}

void RecordFrameSaver::finish()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    jobQueued.notify_all();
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
    for (;;) {
        Job job{};
        {
            std::unique_lock<std::mutex> lock(mutex);
            jobQueued.wait(lock, [this] { return queueCount > 0 || stopping; });
            if (queueCount == 0) {
                return;
            }
            job = queue[queueHead];
            queueHead = (queueHead + 1) % queue.size();
            --queueCount;
        }

        Image& image = buffers[job.buffer];
        formatFileName(job.frame, name);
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
            freeBuffers.push_back(job.buffer);
        }
        bufferFreed.notify_one();
    }
}

void RecordFrameSaver::formatFileName(uint64_t frame, std::vector<char>& name) const
{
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
