#include <Halix/Tavorin/Record/RecordFrameSaver.h>

#include <Halix/Image/ImageFileWriter.h>
#include <Halix/System/Exceptions.h>
#include <Halix/System/MemoryAllocationFailedException.h>
#include <Halix/System/ThreadStart.h>
#include <Halix/System/UsableCores.h>
#include <Halix/Tavorin/Record/InterruptSignals.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace Halix {

const char* RecordFrameSaver::getExtension(ImageSaveFormat format)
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

namespace {

// One frame for each worker to encode, one for the render thread to read the next frame into and
// one queued, and never more than two per worker: enough to keep every worker busy, few enough to
// bound a recording's memory (a buffer is a whole frame, 2.7 MB at 1280x720).
size_t bufferCountFor(size_t workers)
{
    return std::min(2 * workers, workers + 2);
}

// "frame-", 20 digits at most, ".", the longest extension, the partial file's suffix and the
// terminating NUL.
constexpr const char* partSuffix = ".part";
constexpr size_t longestName = 6 + 20 + 1 + 7 + 5 + 1;

// Writes the frame under "<name>.part" and renames it onto `name` once it is whole, so that no
// file under a frame's name is ever partial (not even when the process is killed). Returns 0 or
// the system's error number.
int writeWhole(ImageFileWriter& writer, Image& image, ImageSaveFormat format, const char* name,
               std::vector<char>& partName)
{
    if (!image.isCreated()) {
        return EINVAL;
    }
    std::snprintf(partName.data(), partName.size(), "%s%s", name, partSuffix);
    const int error = writer.write(partName.data(), format, image.getResolutioni().x, image.getResolutioni().y,
                                   image.getBytesPerPixel(), image.getPixelData());
    if (error != 0) {
        return error;
    }
    if (std::rename(partName.data(), name) != 0) {
        const int renameError = errno;
        std::remove(partName.data());
        return renameError;
    }
    return 0;
}

} // namespace

RecordFrameSaver::RecordFrameSaver(const UString& folder, ImageSaveFormat format, unsigned workers)
    : folder(folder.c_str())
    , format(format)
    , extension(getExtension(format))
    , pool(bufferCountFor(workers == 0 ? 1 : workers))
{
    const unsigned count = workers == 0 ? 1 : workers;
    // A worker that cannot start (memory, or the system's threads, ran out) fails the recording
    // before its first frame; those that started end at once.
    try {
        threads.reserve(count);
        for (unsigned i = 0; i < count; ++i) {
            threads.push_back(startThread("halix-tavorin", "the threads that write the frames", [this] { work(); }));
        }
    } catch (const std::bad_alloc&) {
        failStart();
    } catch (const MemoryAllocationFailedException&) {
        failStart();
    }
}

void RecordFrameSaver::failStart()
{
    finish();
    std::lock_guard<std::mutex> lock(mutex);
    startFailed = true;
    failed.store(true);
}

RecordFrameSaver::~RecordFrameSaver()
{
    finish();
}

unsigned RecordFrameSaver::workersWithinMemory(const Vector2i& size, unsigned workers, uint64_t available)
{
    const uint64_t frame = static_cast<uint64_t>(size.x) * static_cast<uint64_t>(size.y) * 4;
    for (unsigned count = workers == 0 ? 1 : workers; count > 0; --count) {
        if (getMemoryNeeded(frame, count) <= available) {
            return count;
        }
    }
    return 0;
}

uint64_t RecordFrameSaver::getMemoryNeeded(uint64_t frameBytes, unsigned workers)
{
    // The buffers, one encoded file per worker, and the frame on the GPU side and its read-back.
    return (bufferCountFor(workers) + workers + 2) * frameBytes;
}

uint64_t RecordFrameSaver::getAvailableMemory()
{
    std::FILE* file = std::fopen("/proc/meminfo", "r");
    uint64_t kilobytes = 0;
    bool found = false;
    if (file != nullptr) {
        char line[256];
        while (!found && std::fgets(line, sizeof(line), file) != nullptr) {
            unsigned long long value = 0;
            found = std::sscanf(line, "MemAvailable: %llu kB", &value) == 1;
            kilobytes = value;
        }
        std::fclose(file);
    }
    if (found) {
        return kilobytes * 1024;
    }
    const long pages = sysconf(_SC_AVPHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    return pages > 0 && pageSize > 0 ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize) : UINT64_MAX;
}

unsigned RecordFrameSaver::defaultWorkerCount()
{
    const int cores = UsableCores::get();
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

void RecordFrameSaver::giveBack()
{
    pool.giveBack();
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
    // All three kept for every frame this worker writes: the writer keeps its encoding buffers.
    // Whatever fails here (no memory for the buffers or the encoder) fails the frame in hand, as
    // a file that cannot be written does, instead of ending the process.
    std::vector<char> name;
    std::vector<char> partName;
    std::unique_ptr<ImageFileWriter> writer;
    std::string setupFailure;
    try {
        name.resize(folder.size() + longestName);
        partName.resize(folder.size() + longestName);
        writer = std::make_unique<ImageFileWriter>();
    } catch (const std::exception& e) {
        setupFailure = e.what();
    }
    RecordFramePool::Job job;
    while (pool.take(job)) {
        int error = 0;
        const char* reason = nullptr;
        if (writer) {
            try {
                formatFileName(job.frame, name);
                // Encoding a large frame takes longer than the grace period after a signal.
                const InterruptSignals::Work encoding;
                error = writeWhole(*writer, pool.getBuffer(job.buffer), format, name.data(), partName);
            } catch (const std::bad_alloc&) {
                error = ENOMEM;
            } catch (const std::exception& e) {
                error = EIO;
                reason = e.what();
            }
        } else {
            error = ENOMEM;
            reason = setupFailure.c_str();
        }

        {
            std::lock_guard<std::mutex> lock(mutex);
            if (error == 0) {
                ++savedFrames;
            } else if (failedFrame == 0 || job.frame < failedFrame) {
                failedFrame = job.frame;
                failedError = error;
                try {
                    failedReason = reason != nullptr ? reason : std::strerror(error);
                } catch (const std::exception&) {
                    failedReason.clear();
                }
                failed.store(true);
            }
        }
        pool.release(job.buffer);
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

std::string RecordFrameSaver::getFailedReason() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return failedReason.empty() && failedError != 0 ? std::string(std::strerror(failedError)) : failedReason;
}

uint64_t RecordFrameSaver::getSavedFrames() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return savedFrames;
}

UString RecordFrameSaver::getFailure() const
{
    if (hasStartFailed()) {
        return UString(
            ("Not enough memory to start the threads that write the frames into \"" + folder + "\"").c_str());
    }
    const uint64_t frame = getFailedFrame();
    if (frame == 0) {
        return UString();
    }
    const std::string text =
        std::string("Cannot save recorded frame \"") + getFileName(frame).c_str() + "\": " + getFailedReason();
    return UString(text.c_str());
}

UString RecordFrameSaver::getStopReason() const
{
    if (getFailedFrame() == 0) {
        return UString();
    }
    return toStopReason(getFailedReason());
}

bool RecordFrameSaver::hasStartFailed() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return startFailed;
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
