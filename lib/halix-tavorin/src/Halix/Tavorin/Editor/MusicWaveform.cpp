/*
 * Builds a min/max pyramid of a music's samples on one worker thread, then turns it into screen
 * columns on a second. The pyramid worker mixes each frame to mono, reduces each 16 frames into
 * level 0, and halves each level until one entry is left. While decoding, it publishes snapshots
 * under the mutex from time to time, so a partial waveform shows. getColumns, called each frame,
 * picks up finished columns and starts a columns worker on the current pyramid when the zoom or
 * view position is not covered. The pyramid, finished columns and error are guarded by the mutex;
 * cancelled stops the workers, and clear and load join them before resetting anything.
 */
#include <Halix/Tavorin/Editor/MusicWaveform.h>

#include <Halix/System/Exceptions.h>
#include <Halix/System/ThreadStart.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <new>
#include <utility>

namespace Halix {

namespace {

// Frames per entry of the pyramid's first level; level n covers baseBlockFrames << n frames, e.g.
// 64 frames at level 2.
constexpr std::int64_t baseBlockFrames = 16;
// The reason a waveform is not shown when memory ran out on a worker.
constexpr const char* notEnoughMemory = "Not enough memory to show the music's waveform";

// How often a decoding worker hands out the pyramid so far: the waveform grows in steps this far
// apart, and each step copies what was decoded (a few milliseconds for ten minutes of music).
constexpr std::chrono::milliseconds growthInterval(150);

// Thrown inside the decoder's callbacks to stop a load that was replaced.
struct Cancelled
{};

// Min/max of mono frames, 16 at a time, into the pyramid's first level.
class BlockReducer
{
public:
    // Holds references to the vectors that receive each block's min and max, so those vectors must
    // stay where they are while the reducer is used.
    explicit BlockReducer(std::vector<float>& minimum, std::vector<float>& maximum)
        : minimum(minimum)
        , maximum(maximum)
    {}

    // Every 16th value closes a block: 40 values give two entries now and leave 8 for flush.
    void add(float value)
    {
        low = std::min(low, value);
        high = std::max(high, value);
        if (++count == baseBlockFrames) {
            flush();
        }
    }

    // Emits a partial block if there is one, then restarts from the extreme sentinels so that the
    // next value wins both comparisons; after 40 values, flush makes the third entry.
    void flush()
    {
        if (count > 0) {
            minimum.push_back(low);
            maximum.push_back(high);
        }
        count = 0;
        low = std::numeric_limits<float>::max();
        high = std::numeric_limits<float>::lowest();
    }

private:
    std::vector<float>& minimum;
    std::vector<float>& maximum;
    std::int64_t count = 0;
    float low = std::numeric_limits<float>::max();
    float high = std::numeric_limits<float>::lowest();
};

// Averages one interleaved frame into a mono value; the decoded-audio path clamps the channel
// count to at least 1 before calling.
float mixFrame(const float* frame, int channels)
{
    float sum = 0.0f;
    for (int c = 0; c < channels; ++c) {
        sum += frame[c];
    }
    return sum / static_cast<float>(channels);
}

} // namespace

MusicWaveform::~MusicWaveform()
{
    joinWorkers();
}

// Sets cancelled so running workers stop at their next check, waits for both, then clears the flag
// so that later workers are not stopped at once.
void MusicWaveform::joinWorkers()
{
    cancelled = true;
    if (pyramidWorker.joinable()) {
        pyramidWorker.join();
    }
    if (columnsWorker.joinable()) {
        columnsWorker.join();
    }
    cancelled = false;
}

// Joins before taking the lock, so no worker can publish into the state being reset.
void MusicWaveform::clear()
{
    joinWorkers();
    const std::lock_guard<std::mutex> lock(mutex);
    pyramid.reset();
    done.reset();
    finished.reset();
    error = UString();
    fileName = UString();
    askedSecondsPerColumn = 0.0;
}

void MusicWaveform::load(const UString& file)
{
    // clear empties fileName, so the name is stored only after it.
    clear();
    fileName = file;
    startPyramid(nullptr, file);
}

void MusicWaveform::load(DecodedAudio audio)
{
    clear();
    startPyramid(std::make_unique<DecodedAudio>(std::move(audio)), UString());
}

const UString& MusicWaveform::getFileName() const
{
    return fileName;
}

void MusicWaveform::startPyramid(std::unique_ptr<DecodedAudio> audio, const UString& file)
{
    // The worker owns the decoded audio and a copy of the file name, and it uses this, which is
    // why the destructor joins it.
    auto work = [this, decoded = std::move(audio), file]() {
        auto built = std::make_shared<Pyramid>();
        UString failure;
        // The first chunk decoded is shown at once: the waveform starts to show in the next frame.
        auto lastGrowth = std::chrono::steady_clock::now() - growthInterval;
        // Publishes only when the interval has passed, the sample rate is known and at least one
        // block exists; the snapshot is built outside the lock and swapped in, so readers only
        // ever see a whole Pyramid.
        const auto showGrowth = [&]() {
            const auto now = std::chrono::steady_clock::now();
            if (now - lastGrowth < growthInterval || built->sampleRate <= 0 || built->minimum[0].empty()) {
                return;
            }
            lastGrowth = now;
            std::shared_ptr<const Pyramid> grown = snapshot(*built);
            const std::lock_guard<std::mutex> lock(mutex);
            pyramid.swap(grown);
        };
        try {
            // Level 0 is created here for the reducer; nothing may grow the outer vectors until
            // the reducer is done, or level 0 could move away from its references.
            BlockReducer reducer(built->minimum.emplace_back(), built->maximum.emplace_back());
            if (decoded != nullptr) {
                const int channels = std::max(decoded->channels, 1);
                built->sampleRate = decoded->sampleRate;
                // Trailing samples that do not fill a whole frame are dropped by the integer
                // division.
                built->frames = static_cast<std::int64_t>(decoded->samples.size()) / channels;
                const float* samples = decoded->samples.data();
                for (std::int64_t f = 0; f < built->frames; ++f) {
                    // Every 65536 frames, the loop checks for cancellation and offers a growth
                    // step, keeping both costs out of the per-frame work.
                    if (f % 65536 == 0) {
                        if (cancelled) {
                            throw Cancelled();
                        }
                        showGrowth();
                    }
                    reducer.add(mixFrame(samples + f * channels, channels));
                }
            } else {
                int channels = 1;
                AudioDecoder::streamFile(
                    file,
                    [&](const AudioDecoder& decoder) {
                        channels = decoder.getChannels();
                        built->sampleRate = decoder.getSampleRate();
                        if (decoder.getFrames() > 0) {
                            // Reserves one entry per 16 frames plus one for a partial block, e.g.
                            // 63 entries for 1000 frames.
                            built->minimum[0].reserve(
                                static_cast<std::size_t>(decoder.getFrames() / baseBlockFrames + 1));
                            built->maximum[0].reserve(built->minimum[0].capacity());
                        }
                    },
                    [&](const float* interleaved, std::size_t frames) {
                        if (cancelled) {
                            throw Cancelled();
                        }
                        for (std::size_t f = 0; f < frames; ++f) {
                            reducer.add(mixFrame(interleaved + f * static_cast<std::size_t>(channels), channels));
                        }
                        // Counts whole frames for the final duration; snapshots take their own
                        // count from the blocks.
                        built->frames += static_cast<std::int64_t>(frames);
                        showGrowth();
                    });
            }
            reducer.flush();
            // A music with no sample rate or no frames is reported as an error rather than shown
            // empty.
            if (built->sampleRate <= 0 || built->frames == 0) {
                failure = "The music holds no samples";
            } else {
                reduceInto(*built);
                built->complete = true;
            }
        } catch (const Cancelled&) {
            // A cancelled load publishes nothing and leaves the state that clear reset.
            return;
        } catch (const ExceptionInterface& e) {
            failure = UString(e.getMessage().c_str());
        } catch (const std::bad_alloc&) {
            // Drops the partial pyramid to free its memory before the reason is stored.
            built.reset();
            failure = notEnoughMemory;
        } catch (const std::exception& e) {
            failure = UString(e.what());
        }
        const std::lock_guard<std::mutex> lock(mutex);
        if (failure.isEmpty()) {
            // The complete pyramid replaces any snapshot shown so far.
            pyramid = std::move(built);
        } else {
            // What was shown of a music that fails part way goes with it.
            pyramid.reset();
            error = failure;
        }
    };
    try {
        // If the thread cannot start, only the error is stored and no pyramid appears.
        pyramidWorker = startThread("halix-tavorin", "the music's waveform", std::move(work));
    } catch (const MemoryAllocationFailedException& e) {
        const std::lock_guard<std::mutex> lock(mutex);
        error = UString(e.getMessage().c_str());
    }
}

// Each pass halves the top level by pairing entries 2i and 2i+1, and an odd last entry pairs with
// itself: 5 entries give 3, then 2, then 1.
void MusicWaveform::reduceInto(Pyramid& built)
{
    while (built.minimum.back().size() > 1) {
        const std::vector<float>& lows = built.minimum.back();
        const std::vector<float>& highs = built.maximum.back();
        std::vector<float> nextLows((lows.size() + 1) / 2);
        std::vector<float> nextHighs(nextLows.size());
        for (std::size_t i = 0; i < nextLows.size(); ++i) {
            const std::size_t second = std::min(2 * i + 1, lows.size() - 1);
            nextLows[i] = std::min(lows[2 * i], lows[second]);
            nextHighs[i] = std::max(highs[2 * i], highs[second]);
        }
        built.minimum.push_back(std::move(nextLows));
        built.maximum.push_back(std::move(nextHighs));
    }
}

// Copies level 0 and rebuilds the upper levels. Frames are counted as whole blocks, so a partial
// last block counts as 16; complete stays false, which makes isReady and getDuration ignore
// snapshots.
std::shared_ptr<MusicWaveform::Pyramid> MusicWaveform::snapshot(const Pyramid& growing)
{
    auto grown = std::make_shared<Pyramid>();
    grown->sampleRate = growing.sampleRate;
    grown->minimum.push_back(growing.minimum[0]);
    grown->maximum.push_back(growing.maximum[0]);
    grown->frames = static_cast<std::int64_t>(grown->minimum[0].size()) * baseBlockFrames;
    reduceInto(*grown);
    return grown;
}

bool MusicWaveform::isReady() const
{
    const std::lock_guard<std::mutex> lock(mutex);
    return pyramid != nullptr && pyramid->complete;
}

double MusicWaveform::getDuration() const
{
    const std::lock_guard<std::mutex> lock(mutex);
    return pyramid != nullptr && pyramid->complete ? static_cast<double>(pyramid->frames) / pyramid->sampleRate : 0.0;
}

UString MusicWaveform::getError() const
{
    const std::lock_guard<std::mutex> lock(mutex);
    return error;
}

// Makes at most maxColumns columns. For a longer music, the window starts maxColumns/2 columns
// before the one holding time, clamped to between 0 and total minus maxColumns.
std::unique_ptr<MusicWaveform::Columns> MusicWaveform::buildColumns(const Pyramid& source, double secondsPerColumn,
                                                                    double time)
{
    auto columns = std::make_unique<Columns>();
    columns->secondsPerColumn = secondsPerColumn;
    columns->sourceFrames = source.frames;
    const double duration = static_cast<double>(source.frames) / source.sampleRate;
    const auto total = static_cast<std::int64_t>(std::ceil(duration / secondsPerColumn));
    std::int64_t count = std::min(total, maxColumns);
    if (total > maxColumns) {
        const auto around = static_cast<std::int64_t>(time / secondsPerColumn) - maxColumns / 2;
        columns->firstColumn = std::clamp<std::int64_t>(around, 0, total - maxColumns);
    }
    columns->minimum.resize(static_cast<std::size_t>(count));
    columns->maximum.resize(static_cast<std::size_t>(count));

    const double framesPerColumn = secondsPerColumn * source.sampleRate;
    std::size_t level = 0;
    // Picks the coarsest level whose block still fits in one column: at 100 frames per column, 64
    // fits and 128 does not, so level 2 is used.
    while (level + 1 < source.minimum.size() &&
           static_cast<double>(baseBlockFrames << (level + 1)) <= framesPerColumn) {
        ++level;
    }
    const std::vector<float>& lows = source.minimum[level];
    const std::vector<float>& highs = source.maximum[level];
    const auto blockFrames = static_cast<double>(baseBlockFrames << level);
    const auto blocks = static_cast<std::int64_t>(lows.size());
    for (std::int64_t i = 0; i < count; ++i) {
        const double column = static_cast<double>(columns->firstColumn + i);
        // Covers the column's frame span with whole blocks, rounding outward; the clamps keep at
        // least one block, even for columns past the end of a snapshot.
        auto first = static_cast<std::int64_t>(column * framesPerColumn / blockFrames);
        auto end = static_cast<std::int64_t>(std::ceil((column + 1.0) * framesPerColumn / blockFrames));
        first = std::min(first, blocks - 1);
        end = std::clamp(end, first + 1, blocks);
        float low = lows[static_cast<std::size_t>(first)];
        float high = highs[static_cast<std::size_t>(first)];
        for (std::int64_t b = first + 1; b < end; ++b) {
            low = std::min(low, lows[static_cast<std::size_t>(b)]);
            high = std::max(high, highs[static_cast<std::size_t>(b)]);
        }
        columns->minimum[static_cast<std::size_t>(i)] = low;
        columns->maximum[static_cast<std::size_t>(i)] = high;
    }
    return columns;
}

const MusicWaveform::Columns* MusicWaveform::getColumns(double secondsPerColumn, double time)
{
    // Rejects zero, negative, infinite and NaN zooms; NaN fails the greater-than test.
    if (!(secondsPerColumn > 0.0) || !std::isfinite(secondsPerColumn)) {
        return nullptr;
    }
    std::shared_ptr<const Pyramid> source;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        // Adopts columns a worker finished since the last call; the returned pointer stays valid
        // until a later call replaces done.
        if (finished != nullptr) {
            done = std::move(finished);
        }
        source = pyramid;
    }
    if (source == nullptr) {
        // Nothing loaded, or music that failed part way: what was drawn of it goes.
        done.reset();
        return nullptr;
    }
    // The held columns suffice if they were built for this zoom and this pyramid, and they either
    // hold the whole music or their centre is within a quarter of maxColumns of the view.
    const bool covers = done != nullptr && done->secondsPerColumn == secondsPerColumn &&
                        done->sourceFrames == source->frames &&
                        (done->minimum.size() < static_cast<std::size_t>(maxColumns) ||
                         std::abs(time / secondsPerColumn - static_cast<double>(done->firstColumn + maxColumns / 2)) <
                             static_cast<double>(maxColumns / 4));
    // Holds back a request already made near the same place, whether its worker is still running
    // or its result was lost.
    const bool asked =
        askedSecondsPerColumn == secondsPerColumn && askedFrames == source->frames &&
        std::abs(time / secondsPerColumn - static_cast<double>(askedFirst)) < static_cast<double>(maxColumns / 4);
    if (!covers && !asked && !columnsBusy) {
        // Only one columns worker runs at a time: columnsBusy is false here, so joining the
        // previous thread waits at most for its last steps.
        if (columnsWorker.joinable()) {
            columnsWorker.join();
        }
        askedSecondsPerColumn = secondsPerColumn;
        askedFirst = static_cast<std::int64_t>(time / secondsPerColumn);
        askedFrames = source->frames;
        columnsBusy = true;
        // The worker keeps its own shared_ptr to the pyramid, so a newer pyramid swapped in cannot
        // free the one it reads.
        const auto work = [this, source, secondsPerColumn, time]() {
            std::unique_ptr<Columns> built;
            try {
                built = buildColumns(*source, secondsPerColumn, time);
            } catch (const std::bad_alloc&) {
                try {
                    const std::lock_guard<std::mutex> lock(mutex);
                    error = notEnoughMemory;
                } catch (const std::bad_alloc&) {
                }
            }
            {
                const std::lock_guard<std::mutex> lock(mutex);
                // Columns from a worker that joinWorkers cancelled are dropped.
                if (!cancelled && built != nullptr) {
                    finished = std::move(built);
                }
            }
            columnsBusy = false;
        };
        try {
            columnsWorker = startThread("halix-tavorin", "the music's waveform", work);
        } catch (const MemoryAllocationFailedException& e) {
            // This zoom level is not asked for again: the waveform shows the reason instead.
            const std::lock_guard<std::mutex> lock(mutex);
            error = UString(e.getMessage().c_str());
            columnsBusy = false;
        }
    }
    return done.get();
}

// Waits without cancelling, so that both workers finish their work.
void MusicWaveform::waitUntilIdle()
{
    if (pyramidWorker.joinable()) {
        pyramidWorker.join();
    }
    if (columnsWorker.joinable()) {
        columnsWorker.join();
    }
}

// Maps the time range to column indices relative to firstColumn, rounding outward and clipping to
// the columns held. With 0.5 seconds per column, firstColumn 10, and a range from 6 to 7, it reads
// indices 2 and 3. It returns false when nothing overlaps, leaving low and high untouched.
bool MusicWaveform::findRange(const Columns& columns, double from, double to, float& low, float& high)
{
    const auto first = std::max<std::int64_t>(
        static_cast<std::int64_t>(std::floor(from / columns.secondsPerColumn)) - columns.firstColumn, 0);
    const auto end = std::min<std::int64_t>(static_cast<std::int64_t>(std::ceil(to / columns.secondsPerColumn)) -
                                                columns.firstColumn,
                                            static_cast<std::int64_t>(columns.minimum.size()));
    if (first >= end) {
        return false;
    }
    low = columns.minimum[static_cast<std::size_t>(first)];
    high = columns.maximum[static_cast<std::size_t>(first)];
    for (std::int64_t i = first + 1; i < end; ++i) {
        low = std::min(low, columns.minimum[static_cast<std::size_t>(i)]);
        high = std::max(high, columns.maximum[static_cast<std::size_t>(i)]);
    }
    return true;
}

} // namespace Halix
