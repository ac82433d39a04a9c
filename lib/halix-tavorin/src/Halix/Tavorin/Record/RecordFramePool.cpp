/*
 * Shares a fixed set of frame buffers between one producer and the worker threads. The producer
 * calls acquire, fills the buffer, then submit or giveBack; workers call take, then release. Free
 * buffer indices and queued jobs are two rings of `count` slots under one mutex. Neither ring can
 * overflow, since only `count` buffers exist. `acquired == buffers.size()` means no buffer is
 * held.
 */
#include <Halix/Tavorin/Record/RecordFramePool.h>

#include <Halix/System/Exceptions.h>

namespace Halix {

RecordFramePool::RecordFramePool(size_t count)
    : buffers(count)
    , queue(count)
    , acquired(count)
{
    // At the start every buffer is free, in index order.
    freeBuffers.resize(count);
    for (size_t i = 0; i < count; ++i) {
        freeBuffers[i] = i;
    }
    freeCount = count;
}

Image& RecordFramePool::acquire()
{
    std::unique_lock<std::mutex> lock(mutex);
    HALIX_ASSERT_MSG("halix-tavorin", !stopping, "acquire() after finish()");
    HALIX_ASSERT_MSG("halix-tavorin", acquired == buffers.size(), "acquire() twice without submit()");
    // Blocks until a worker releases a buffer.
    bufferFreed.wait(lock, [this] { return freeCount > 0; });
    acquired = freeBuffers[freeHead];
    freeHead = (freeHead + 1) % freeBuffers.size();
    --freeCount;
    return buffers[acquired];
}

void RecordFramePool::submit(uint64_t frame)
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

void RecordFramePool::giveBack()
{
    size_t buffer = 0;
    {
        std::lock_guard<std::mutex> lock(mutex);
        HALIX_ASSERT_MSG("halix-tavorin", acquired != buffers.size(), "giveBack() without acquire()");
        buffer = acquired;
        acquired = buffers.size();
    }
    release(buffer);
}

bool RecordFramePool::take(Job& job)
{
    std::unique_lock<std::mutex> lock(mutex);
    // After stop, queued jobs are still handed out; false only once the queue is empty.
    jobQueued.wait(lock, [this] { return queueCount > 0 || stopping; });
    if (queueCount == 0) {
        return false;
    }
    job = queue[queueHead];
    queueHead = (queueHead + 1) % queue.size();
    --queueCount;
    return true;
}

void RecordFramePool::release(size_t buffer)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        freeBuffers[(freeHead + freeCount) % freeBuffers.size()] = buffer;
        ++freeCount;
    }
    bufferFreed.notify_one();
}

void RecordFramePool::stop()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    // Wakes every waiting taker so that each can see `stopping`.
    jobQueued.notify_all();
}

} // namespace Halix
