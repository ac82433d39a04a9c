/*
 * Keeps a ring of decoded stereo frames ahead of where the music plays. A worker thread started by
 * the constructor runs decode, which waits on `wake` for room, a seek or quit, reads StepFrames at
 * a time outside the lock and appends them to the ring. The audio thread calls mixInto, which
 * drops frames before the asked position, adds the ready ones and wakes the worker for the freed
 * room; positions outside the ring become a seek request instead. head, count, headIndex and the
 * seek fields are shared under one mutex, and `progress` tells waitReady about new frames or
 * failure.
 */
#include "Halix/Audio/MusicStream.h"

#include <Halix/System/Logger.h>
#include <Halix/System/ThreadStart.h>

#include <algorithm>
#include <chrono>

namespace Halix {

namespace {
constexpr const char* Component = "halix-3d";
// Frames the worker decodes per step, outside the lock.
constexpr std::size_t StepFrames = 4096;
} // namespace

MusicStream::MusicStream(const UString& fileName, int sampleRate)
{
    reader.open(fileName, sampleRate);
    // The -1 getFrames gives for an unknown length reads as 0 frames.
    frames = static_cast<std::size_t>(std::max<int64_t>(reader.getFrames(), 0));
    // E.g. 4 seconds at 44100 Hz give a ring of 176400 frames, 352800 floats.
    capacity = static_cast<std::size_t>(RingSeconds) * static_cast<std::size_t>(sampleRate);
    ring.assign(2 * capacity, 0.0f);
    step.assign(2 * StepFrames, 0.0f);
    // Started last, once ring and step are sized, since the worker uses them at once.
    worker = startThread(
        Component, "the music's decoding thread", [this] { run(); }, fileName.c_str());
}

MusicStream::~MusicStream()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Set under the lock so the worker's wait predicate cannot miss it between its check and
        // its sleep.
        quit = true;
    }
    wake.notify_all();
    // Joined before the members go, as the worker uses the reader, ring and condition variables.
    worker.join();
}

void MusicStream::requestLocked(std::size_t position)
{
    // Within the ring's reach of where the worker is, decoding gets there on its own.
    if (failed)
        return;
    // Measured from a pending seek's target when there is one; e.g. with head 1000 and capacity
    // 176400, position 50000 is left to normal decoding, while 500 (behind) or 200000 (too far)
    // sends a seek.
    const std::size_t from = seekRequested ? seekTarget : head;
    if (position >= from && position - from < capacity)
        return;
    seekRequested = true;
    seekTarget = position;
    wake.notify_one();
}

void MusicStream::prepare(std::size_t position)
{
    std::lock_guard<std::mutex> lock(mutex);
    requestLocked(position);
}

bool MusicStream::waitReady(std::size_t position, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(mutex);
    requestLocked(position);
    // E.g. with head 0 and count 5000, position 900 is ready because 900 + 4096 ≤ 5000.
    const bool settled = progress.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        return failed || (!seekRequested && position >= head &&
                          (ended || count == capacity || position + StepFrames <= head + count));
    });
    return settled && !failed;
}

void MusicStream::mixInto(float* stereoOut, std::size_t position, std::size_t wanted, float volume)
{
    std::lock_guard<std::mutex> lock(mutex);
    // A position exactly at head + count passes and adds nothing.
    if (seekRequested || position < head || position > head + count) {
        // Not decoded yet: silence now. Far from what the worker decodes (a seek), it goes there, a
        // little ahead, where a later call reads.
        requestLocked(position + wanted);
        return;
    }
    // Frames before `position` are done with.
    const std::size_t skip = position - head;
    headIndex = (headIndex + skip) % capacity;
    head = position;
    count -= skip;
    // Frames not decoded yet stay silent; the caller still moves its position by the full count.
    const std::size_t ready = std::min(wanted, count);
    if (stereoOut != nullptr && volume > 0.0f) {
        for (std::size_t i = 0; i < ready; ++i) {
            const std::size_t at = 2 * ((headIndex + i) % capacity);
            stereoOut[2 * i] += ring[at] * volume;
            stereoOut[2 * i + 1] += ring[at + 1] * volume;
        }
    }
    headIndex = (headIndex + ready) % capacity;
    head += ready;
    count -= ready;
    // The worker may be waiting for room, which this call just freed.
    wake.notify_one();
}

void MusicStream::run()
{
    std::unique_lock<std::mutex> lock(mutex);
    try {
        decode(lock);
    } catch (const std::bad_alloc&) {
        // Memory ran out in the decoder: the music goes silent from here, as after a read error.
        if (!lock.owns_lock())
            lock.lock();
        failed = true;
        ended = true;
        seekRequested = false;
        progress.notify_all();
        // The log call runs outside the lock and may itself run out of memory, hence its own
        // catch.
        lock.unlock();
        try {
            LOG_ERROR(Component, "Music stops early: not enough memory to decode it");
        } catch (const std::bad_alloc&) {
        }
    }
}

void MusicStream::decode(std::unique_lock<std::mutex>& lock)
{
    for (;;) {
        // Only a whole step is read, so the ring needs room for StepFrames before decoding goes
        // on.
        wake.wait(lock, [&] { return quit || seekRequested || (!ended && capacity - count >= StepFrames); });
        if (quit)
            return;
        if (seekRequested) {
            const std::size_t target = seekTarget;
            seekRequested = false;
            // The ring empties and restarts at the target before the reader seeks, so mixInto
            // meanwhile finds nothing to add.
            head = target;
            count = 0;
            headIndex = 0;
            ended = false;
            // Seeking and reading happen unlocked so mixInto never waits for decoding.
            lock.unlock();
            reader.seek(static_cast<int64_t>(target));
            lock.lock();
            continue;
        }
        // mixInto moves head and count but keeps their sum, so only a seek changes where these
        // frames belong.
        const std::size_t at = head + count;
        lock.unlock();
        const std::size_t got = reader.read(step.data(), StepFrames);
        lock.lock();
        // A seek that came while decoding makes these frames stale.
        if (seekRequested || head + count != at)
            continue;
        for (std::size_t i = 0; i < got; ++i) {
            // Wraps around the ring; e.g. capacity 100, headIndex 90, count 5 put the first new
            // frame in slot 95 and the sixth in slot 0.
            const std::size_t slot = 2 * ((headIndex + count + i) % capacity);
            ring[slot] = step[2 * i];
            ring[slot + 1] = step[2 * i + 1];
        }
        count += got;
        // A short read means the end or a reader error; `ended` stops decoding until a seek.
        if (got < StepFrames) {
            ended = true;
            if (!reader.getError().isEmpty())
                LOG_ERROR(Component, "Music stops early: " << reader.getError());
        }
        progress.notify_all();
    }
}

} // namespace Halix
