#include <Halix/Tavorin/VideoFileWriter.h>

#include "Halix/Tavorin/VideoEncoder.h"

#include <Halix/System/Exceptions.h>
#include <Halix/System/Logger.h>

extern "C" {
#include <libavutil/log.h>
}

#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Halix {

namespace {

// One frame being encoded, one queued and one for the render thread to read the next frame into,
// and one to spare: the codec keeps its own copies, so more would only hold memory.
constexpr size_t bufferCount = 4;

} // namespace

VideoFileWriter::VideoFileWriter()
    : pool(bufferCount)
{
}

VideoFileWriter::~VideoFileWriter()
{
    finish();
}

bool VideoFileWriter::open(const VideoFileSettings& settings)
{
    HALIX_ASSERT_MSG("halix-tavorin", encoder == nullptr && !finished, "open() once, before finish()");
    fileName = settings.fileName.c_str();
    // A temporary beside the final name (same file system, so the rename is atomic), with the bits
    // a new file gets: 0666 minus the umask.
    std::string pattern = fileName + ".tmp-XXXXXX";
    const int descriptor = mkstemp(pattern.data());
    if (descriptor < 0) {
        fail(std::strerror(errno));
        return false;
    }
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(descriptor, 0666 & ~mask);
    ::close(descriptor);
    temporaryName = pattern;

    // The libraries' own messages would come on top of the one line a failure gets (with their
    // reason) and chat about every encoder opened.
    av_log_set_level(AV_LOG_QUIET);
    std::string warning;
    std::string error;
    encoder = std::make_unique<VideoEncoder>();
    if (!encoder->open(settings, temporaryName, warning, error)) {
        encoder.reset();
        std::remove(temporaryName.c_str());
        fail(error);
        return false;
    }
    if (!warning.empty()) {
        LOG_WARNING("demo", warning);
    }
    audio = encoder->hasAudio();
    thread = std::thread(&VideoFileWriter::work, this);
    return true;
}

bool VideoFileWriter::hasAudio() const
{
    return audio;
}

Image& VideoFileWriter::acquire()
{
    return pool.acquire();
}

void VideoFileWriter::submit(uint64_t frame)
{
    pool.submit(frame);
}

void VideoFileWriter::work()
{
    // Named for whoever reads the threads' CPU times (the record benchmark, top -H).
    pthread_setname_np(pthread_self(), "halix-video");
    std::string error;
    RecordFramePool::Job job;
    while (pool.take(job)) {
        // After a failure the frames still queued are dropped: the file is lost anyway.
        if (!hasFailed()) {
            if (encoder->addFrame(pool.getBuffer(job.buffer), job.frame, error)) {
                std::lock_guard<std::mutex> lock(mutex);
                ++savedFrames;
            } else {
                fail(error);
            }
        }
        pool.release(job.buffer);
    }
}

void VideoFileWriter::finish()
{
    if (finished) {
        return;
    }
    finished = true;
    pool.stop();
    if (thread.joinable()) {
        thread.join();
    }
    if (encoder == nullptr) {
        return;
    }
    std::string error;
    if (!hasFailed() && !encoder->close(savedFrames, error)) {
        fail(error);
    }
    encoder.reset();
    if (!hasFailed() && std::rename(temporaryName.c_str(), fileName.c_str()) != 0) {
        fail(std::strerror(errno));
    }
    if (hasFailed()) {
        std::remove(temporaryName.c_str());
    }
}

void VideoFileWriter::fail(const std::string& reason)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (!failed) {
        failure = "Cannot write video file \"" + fileName + "\": " + reason;
        failed = true;
    }
}

bool VideoFileWriter::hasFailed() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return failed;
}

uint64_t VideoFileWriter::getSavedFrames() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return savedFrames;
}

UString VideoFileWriter::getFailure() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return UString(failure.c_str());
}

} // namespace Halix
