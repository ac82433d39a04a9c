#pragma once

// Internal to libhalix-gfx (exported only so its tests can drive it without a device).

#include <Halix/Audio/MusicReader.h>
#include <Halix/System/UString.h>
#include <Halix/Window/GfxExport.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace Halix {

// A music track decoded ahead of where it plays: a worker thread keeps a ring of the next
// RingSeconds of stereo frames filled from a MusicReader, so that the memory held does not grow
// with the music's length. The mixer reads it from the audio thread (mixInto), which never waits
// for decoding and never allocates: frames not decoded yet are silence, and a read far from what
// the ring holds (a seek) sends the worker there.
class HALIX_GFX_API MusicStream
{
public:
    static constexpr int RingSeconds = 4;

    // Opens the music (MusicReader::open's exceptions) and starts decoding from its start; a worker
    // the system cannot start is MemoryAllocationFailedException naming the file. Memory running
    // out while the worker decodes ends the music there with an ERROR line.
    MusicStream(const UString& fileName, int sampleRate);
    ~MusicStream();
    MusicStream(const MusicStream&) = delete;
    MusicStream& operator=(const MusicStream&) = delete;

    // The music's length in frames of the stream's rate (MusicReader::getFrames).
    std::size_t getFrames() const { return frames; }

    // Adds frames [position, position + count) times `volume` to stereoOut (nullptr: only moves on).
    void mixInto(float* stereoOut, std::size_t position, std::size_t count, float volume);
    // Asks the worker to have `position` ready (after a seek), without waiting for it.
    void prepare(std::size_t position);
    // Waits until the frames from `position` on are decoded (up to the ring's size or the end), or
    // `timeoutMs` passed; true when they are (false after the worker ran out of memory). For tests
    // and recordings.
    bool waitReady(std::size_t position, int timeoutMs);

private:
    void run();
    // The worker's loop, entered and left holding `lock`; may leave by std::bad_alloc.
    void decode(std::unique_lock<std::mutex>& lock);
    // Under the lock: sends the worker to `position` unless the ring holds it or will.
    void requestLocked(std::size_t position);

    MusicReader reader;
    std::size_t frames = 0;
    std::size_t capacity = 0; // frames the ring holds
    std::vector<float> ring;  // capacity stereo frames
    std::vector<float> step;  // the worker's decoded frames, before they enter the ring

    std::mutex mutex;
    std::condition_variable wake;     // the worker waits on it for room, a seek or the end
    std::condition_variable progress; // waitReady waits on it
    // Frame of the music at the ring's oldest frame, and how many follow it.
    std::size_t head = 0;
    std::size_t count = 0;
    std::size_t headIndex = 0; // where `head` sits in the ring
    bool seekRequested = false;
    std::size_t seekTarget = 0;
    // The reader reached the end of the music at head + count.
    bool ended = false;
    // Memory ran out in the worker, which has ended: the music stays silent from `head + count`.
    bool failed = false;
    bool quit = false;
    std::thread worker;
};

} // namespace Halix
