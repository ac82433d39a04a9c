#pragma once

#include <Halix/Image/Image.h>
#include <Halix/Tavorin/TavorinExport.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace Halix {

// The reused frame buffers between the render thread and a record sink's threads
// (RecordFrameSaver, VideoFileWriter). The render thread takes a free buffer (acquire), reads the
// frame into it and queues it (submit); a sink thread takes the oldest queued frame (take), writes
// it and hands the buffer back (release). A buffer is sized by the first frame read into it; the
// count is fixed and the queue reserved, so from then on nothing allocates.
//
// acquire and submit belong to one thread; take and release may come from several.
class HALIX_TAVORIN_API RecordFramePool {
public:
    struct Job {
        size_t buffer = 0;
        uint64_t frame = 0;
    };

    explicit RecordFramePool(size_t buffers);
    RecordFramePool(const RecordFramePool&) = delete;
    RecordFramePool& operator=(const RecordFramePool&) = delete;

    // A free buffer; waits while every buffer is queued or being written. Not after stop.
    Image& acquire();
    // Queues the buffer of the last acquire as frame `frame` and returns at once.
    void submit(uint64_t frame);
    // Hands the buffer of the last acquire back unqueued (no frame could be read into it): the
    // next acquire may take it again.
    void giveBack();
    // The oldest queued frame, waiting for one; false once stop was called and none is left.
    bool take(Job& job);
    Image& getBuffer(size_t buffer) { return buffers[buffer]; }
    void release(size_t buffer);
    // No more frames come: take hands out what is queued, then returns false.
    void stop();

private:
    std::vector<Image> buffers;
    std::mutex mutex;
    std::condition_variable jobQueued;
    std::condition_variable bufferFreed;
    // Both are rings of buffers.size() entries, so neither allocates. Free buffers are handed out
    // in the order they came back, so the first buffers.size() frames use every buffer once and
    // each is sized by then, however the consumers keep pace.
    std::vector<size_t> freeBuffers;
    size_t freeHead = 0;
    size_t freeCount = 0;
    std::vector<Job> queue;
    size_t queueHead = 0;
    size_t queueCount = 0;
    // The buffer between acquire and submit; buffers.size() when none.
    size_t acquired;
    bool stopping = false;
};

} // namespace Halix
