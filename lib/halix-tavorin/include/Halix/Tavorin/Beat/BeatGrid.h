#pragma once

#include <Halix/Tavorin/TavorinExport.h>

#include <cstdint>

namespace Halix {

struct BeatState;

// The beat and bar grid of the music as the beats file gives it: beat n (from 0) at
// beatOffset + n * 60 / bpm, every beatsPerBar-th beat starting a bar. Times before beat 0 hold
// no beat. Also where the timeline snaps a time to: the nearest beat, half or quarter beat, or
// frame. A plain value; a grid without a positive finite tempo has no beats.
class HALIX_TAVORIN_API BeatGrid
{
public:
    // What a time is snapped to.
    enum class Snap : std::uint8_t
    {
        Off,
        Beat,
        HalfBeat,
        QuarterBeat,
        Frame
    };

    BeatGrid() = default;
    // A beatsPerBar below 1 counts as 1.
    BeatGrid(double bpm, double beatOffset, int beatsPerBar);
    // The clock's tempo data; no beats when the state is not valid (no beats file loaded).
    static BeatGrid fromState(const BeatState& state);

    bool hasBeats() const;
    double getBpm() const { return bpm; }
    double getBeatOffset() const { return beatOffset; }
    int getBeatsPerBar() const { return beatsPerBar; }
    // Seconds per beat; 0 without beats.
    double getBeatSeconds() const;

    double getBeatTime(std::int64_t beat) const;
    // The first beat at or after `time` (0 for any time before beat 0); -1 without beats.
    std::int64_t getFirstBeatFrom(double time) const;
    bool isBarStart(std::int64_t beat) const;

    // `time` moved to the nearest point of `snap`: for the beat divisions the nearest point of
    // the grid (the grid runs on before beat 0 for this), for Frame the nearest multiple of
    // 1 / frameRate. The time itself for Off, for beat divisions without beats, for Frame
    // without a positive frame rate, and for a time that is not finite.
    double snapTime(double time, Snap snap, double frameRate) const;
    // The step of `snap` in seconds (what the keyboard nudges by), 0 where snapTime would not
    // move a time.
    double getStep(Snap snap, double frameRate) const;
    // The next coarser-to-finer setting in the order Beat, HalfBeat, QuarterBeat, Frame, Off.
    static Snap nextSnap(Snap snap);
    static const char* snapName(Snap snap);

private:
    double bpm = 0.0;
    double beatOffset = 0.0;
    int beatsPerBar = 4;
};

} // namespace Halix
