#pragma once

#include <Halix/System/UString.h>
#include <Halix/Tavorin/Beat/BeatState.h>
#include <Halix/Tavorin/Settings/FileMember.h>
#include <Halix/Tavorin/TavorinExport.h>

#include <cstdint>
#include <vector>

namespace Halix {

// The process-wide beat clock: holds the tempo, beat grid and band envelopes of a beats file
// and turns them, once per frame, into the BeatState that post-processing and beat-driven parts
// read while they render.
//
// Main thread only. update() is constant work and allocates nothing, so it may run every frame;
// state() hands out a reference that stays valid for the life of the process.
class HALIX_TAVORIN_API BeatClock {
public:
    // Created on first use, destroyed at process exit; never replaced.
    static BeatClock& instance();

    BeatClock(const BeatClock&) = delete;
    BeatClock& operator=(const BeatClock&) = delete;
    BeatClock(BeatClock&&) = delete;
    BeatClock& operator=(BeatClock&&) = delete;

    // Clears the clock, then reads a beats file (full path). Required: "bpm", "beatOffset",
    // "frameRate" (numbers) and "kick", "mid", "high" (non-empty arrays of numbers, each of any
    // length); optional: "duration" (0), "beatsPerBar" (4, floored) and "frameCount". Every other
    // key, the format tag included, is ignored. A missing file throws
    // FileNotFoundException, unparsable text or a missing or ill-typed required key
    // IllegalFormatException naming the dotted path; the clock then stays cleared. After a
    // successful load the state is still the empty state until the next update(). A "bpm" of 0 or
    // less loads (the envelopes play on) with one WARNING naming the file and the member: beat,
    // phase, bar and pulse then stay 0, and the beat analysis never writes such a tempo.
    // Values out of their range ("frameRate" not above 0, "beatsPerBar" below 1, a "kick" shorter
    // than the optional "frameCount") throw IllegalFormatException; while a check runs on the
    // thread (DemoFileCheck) each is noted instead, named as `member` names what it throws, and
    // the clock stays cleared. A "mid" or "high" shorter than "frameCount" loads with one WARNING
    // each: that band holds its last value. Without "frameCount" the bands are held to the longest
    // of them alike. A fractional "beatsPerBar" (floored) and band levels outside 0..1 (cut to it)
    // load with one WARNING each. A check is also told the WARNINGs of a file it refuses.
    void load(const UString& fileName, const FileMember& member = FileMember());

    bool isLoaded() const;

    // Samples the clock at demo time `time` (seconds); `dt` is the frame's wall-clock delta in
    // seconds and only paces the kick follower, so a paused demo still lets it settle. On an
    // unloaded clock the state becomes the empty state.
    void update(double time, double dt);

    const BeatState& state() const;

    // Back to the unloaded, empty clock.
    void clear();

    // An envelope of this clock's frame rate at demo time `time`: linear between frames, the
    // first value at and before frame 0, the last value at and after the last frame, 0 for an
    // empty envelope. With a frame rate of 0 or less every time gives the first value.
    float sampleEnvelope(const std::vector<float>& envelope, double time) const;

private:
    BeatClock() = default;

    bool loaded = false;
    double bpm = 0.0;
    double beatOffset = 0.0;
    // Envelope values per second.
    double frameRate = 0.0;
    // Analysed length of the music; kept from the file, not used by the clock.
    double duration = 0.0;
    int32_t beatsPerBar = 4;
    std::vector<float> kickEnvelope;
    std::vector<float> midEnvelope;
    std::vector<float> highEnvelope;
    BeatState current;
};

} // namespace Halix
