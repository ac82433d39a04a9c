#pragma once

#include <Halix/Audio/AudioDecoder.h>
#include <Halix/System/UString.h>
#include <Halix/Tavorin/TavorinExport.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace Halix {

// The music's waveform for the timeline: the lowest and highest sample (channels mixed to mono)
// of each pixel column at a zoom level, prepared off the render thread.
//
// load decodes the music on a worker thread as a stream and reduces it to a pyramid of min/max
// blocks (16 frames, 32, 64, ...). While it decodes, the worker hands out the pyramid of what it
// has decoded so far a few times a second, so the waveform grows from the start of the music to
// its end. Each zoom level asked for by getColumns is worked out on a worker thread from the
// latest pyramid, once, and kept until another level is asked for or the pyramid grew. The render
// thread only swaps finished tables in: it never waits for a worker (except in waitUntilIdle,
// and when a load, clear or the destructor cancels running work, which stops within one chunk).
class HALIX_TAVORIN_API MusicWaveform
{
public:
    // One zoom level: column i covers [(firstColumn + i) * secondsPerColumn, + secondsPerColumn).
    struct Columns
    {
        double secondsPerColumn = 0.0;
        // Frames of music the table was worked out from: fewer than the music's while it decodes.
        std::int64_t sourceFrames = 0;
        std::int64_t firstColumn = 0;
        std::vector<float> minimum;
        std::vector<float> maximum;
    };

    // A table holds at most this many columns; further out it covers the part around the time asked
    // for (a long song seen very close).
    static constexpr std::int64_t maxColumns = std::int64_t(1) << 21;

    MusicWaveform() = default;
    ~MusicWaveform();
    MusicWaveform(const MusicWaveform&) = delete;
    MusicWaveform& operator=(const MusicWaveform&) = delete;

    // Starts preparing the music file (full path); what was held before is dropped. A file that
    // cannot be decoded leaves no waveform, the reason in getError.
    void load(const UString& fileName);
    // The same from music already decoded.
    void load(DecodedAudio audio);
    // Drops the waveform (waiting for running work).
    void clear();
    // The file last given to load (empty after clear or a load of decoded music).
    const UString& getFileName() const;

    // The whole pyramid is built (false while decoding, and when loading failed).
    bool isReady() const;
    // Seconds of music; 0 until ready.
    double getDuration() const;
    UString getError() const;

    // The table for `secondsPerColumn` around `time` when it is done, else the table last done
    // (of another zoom level, to be drawn at its own scale) or null; asks a worker for it when it is
    // neither done nor being worked on. Render thread; allocates nothing when the table is done.
    const Columns* getColumns(double secondsPerColumn, double time);
    // Waits for the running work (tests and benchmarks).
    void waitUntilIdle();

    // The lowest and highest value of the columns covering [from, to) seconds in `columns`;
    // false when none covers it.
    static bool findRange(const Columns& columns, double from, double to, float& low, float& high);

private:
    struct Pyramid
    {
        int sampleRate = 0;
        std::int64_t frames = 0;
        // False for the pyramid of the part decoded so far.
        bool complete = false;
        // Level k holds min/max pairs of (16 << k) frames each.
        std::vector<std::vector<float>> minimum;
        std::vector<std::vector<float>> maximum;
    };

    static std::shared_ptr<Pyramid> buildPyramid(const float* mono, std::int64_t frames, int sampleRate);
    static void reduceInto(Pyramid& pyramid);
    // The pyramid of the whole blocks of `growing` (level 0 only) as decoded so far.
    static std::shared_ptr<Pyramid> snapshot(const Pyramid& growing);
    static std::unique_ptr<Columns> buildColumns(const Pyramid& pyramid, double secondsPerColumn, double time);
    void startPyramid(std::unique_ptr<DecodedAudio> audio, const UString& fileName);
    void joinWorkers();

    UString fileName;
    mutable std::mutex mutex;
    std::shared_ptr<const Pyramid> pyramid;
    UString error;
    std::unique_ptr<Columns> done;
    std::unique_ptr<Columns> finished;
    double askedSecondsPerColumn = 0.0;
    std::int64_t askedFirst = 0;
    std::int64_t askedFrames = 0;
    std::thread pyramidWorker;
    std::thread columnsWorker;
    std::atomic<bool> columnsBusy{false};
    std::atomic<bool> cancelled{false};
};

} // namespace Halix
