#pragma once

#include <Halix/Image/Image.h>
#include <Halix/Math/Vector2.h>
#include <Halix/System/UString.h>
#include <Halix/Tavorin/Record/RecordFramePool.h>
#include <Halix/Tavorin/Record/RecordFrameSink.h>
#include <Halix/Tavorin/TavorinExport.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Halix {

// Writes recorded frames on a small pool of worker threads, so that the render thread only reads
// each frame back. The frames travel in a fixed set of reused pixel buffers (workers + 2, at most
// two per worker): the render thread takes a free buffer (acquire), reads the frame into it and
// queues it (submit); a worker encodes it, writes "<folder>frame-<number, at least 8
// digits>.<png|bmp|tga>" through its own ImageFileWriter (the bytes Image::saveToFile writes) and
// returns the buffer. A frame is written as "<its name>.part" and renamed onto its name when
// whole, so a file under a frame's name is never partial. A buffer is sized by the first frame read into it; from then
// on the render thread allocates nothing, and the workers encode into buffers they keep.
//
// A frame that cannot be written (the file, or memory for the encoder: a worker's exception never
// leaves it) is kept as the failure (the lowest such frame number) and reported through hasFailed; the frames already
// queued are still written. finish, which the destructor calls, waits for every queued frame and stops the workers.
//
// acquire, submit and finish belong to one thread (the render thread); the getters may be called
// from it at any time, the failure and the count are final after finish.
class HALIX_TAVORIN_API RecordFrameSaver : public RecordFrameSink {
public:
    // `folder` ends with '/'. A format other than Png, Bmp and Tga names its files ".invalid" and
    // fails each of them with EINVAL. `workers` of 0 counts as 1.
    RecordFrameSaver(const UString& folder, ImageSaveFormat format, unsigned workers);
    ~RecordFrameSaver() override;
    RecordFrameSaver(const RecordFrameSaver&) = delete;
    RecordFrameSaver& operator=(const RecordFrameSaver&) = delete;

    // The machine's cores (those this process may run on) minus one for the render thread, at
    // least 1.
    static unsigned defaultWorkerCount();
    // The most workers, up to `workers`, whose buffers for frames of `size` (counted as 4 bytes a
    // pixel) fit in `available` bytes; 0 when not even one does.
    static unsigned workersWithinMemory(const Vector2i& size, unsigned workers, uint64_t available);
    // What a recording of frames of `frameBytes` bytes holds with `workers` workers: the buffers,
    // a worker's encoded file each, the frame on the GPU side and its read-back.
    static uint64_t getMemoryNeeded(uint64_t frameBytes, unsigned workers);
    // The memory the system can give without swapping ("MemAvailable"), in bytes.
    static uint64_t getAvailableMemory();
    // "png", "bmp", "tga"; "invalid" for any other format.
    static const char* getExtension(ImageSaveFormat format);

    // A free buffer for the next frame; waits while every buffer is queued or being written. Its
    // content is the frame it last carried: fill the whole of it (RGB or RGBA, top row first; a
    // buffer that is not created fails its frame with EINVAL). Not after finish.
    Image& acquire() override;
    // Queues the buffer of the last acquire as frame `frame` and returns at once.
    void submit(uint64_t frame) override;
    void giveBack() override;
    // Waits until every queued frame is written or has failed, then stops the workers. Later
    // calls do nothing.
    void finish() override;

    bool hasFailed() const override;
    // The lowest frame number that could not be written, 0 when none.
    uint64_t getFailedFrame() const;
    // The system's error number for that frame (ImageFileWriter::write, the rename; ENOMEM when
    // memory ran out, EIO for another exception), 0 when none.
    int getFailedError() const;
    // Why that frame failed: the system's text for the error number, or the exception's text; ""
    // when none failed.
    std::string getFailedReason() const;
    // Frames written completely so far.
    uint64_t getSavedFrames() const override;
    // "Cannot save recorded frame "<file>": <the system's reason>" for the failed frame; "Not
    // enough memory to start the threads that write the frames into "<folder>"" when a worker
    // could not start (the saver then takes no frame: acquire is not to be called).
    UString getFailure() const override;
    // The failed frame's reason in lower case; empty when the workers could not start.
    UString getStopReason() const override;
    unsigned getWorkerCount() const;
    // The file a frame is written to.
    UString getFileName(uint64_t frame) const;

private:
    void work();
    // A worker could not start: stops those that did and fails the saver.
    void failStart();
    bool hasStartFailed() const;
    // Writes the file name of `frame` into `name` (sized for any frame number); no allocation.
    void formatFileName(uint64_t frame, std::vector<char>& name) const;

    const std::string folder;
    const ImageSaveFormat format;
    const char* const extension;

    RecordFramePool pool;
    std::vector<std::thread> threads;

    mutable std::mutex mutex;
    uint64_t savedFrames = 0;
    uint64_t failedFrame = 0;
    int failedError = 0;
    std::string failedReason;
    bool startFailed = false;
    std::atomic<bool> failed{false};
};

} // namespace Halix
