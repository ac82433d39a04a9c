/*
 * Builds a beat grid from a tempo, a beat offset in seconds and a bar length. It turns beat
 * indices into times and finds the first beat at or after a time. It snaps times to whole, half or
 * quarter beats, or to video frames, and cycles and names those snap modes. Every query goes
 * through hasBeats, so a tempo that is zero, negative or not finite gives no beats instead of a
 * division by zero.
 */
#include <Halix/Tavorin/Beat/BeatGrid.h>

#include <Halix/Tavorin/Beat/BeatState.h>

#include <cmath>

namespace Halix {

// The tempo is kept as given and judged later by hasBeats. A non-finite offset becomes 0. A bar
// below one beat becomes one beat, so the modulo in isBarStart never divides by zero.
BeatGrid::BeatGrid(double bpm, double beatOffset, int beatsPerBar)
    : bpm(bpm)
    , beatOffset(std::isfinite(beatOffset) ? beatOffset : 0.0)
    , beatsPerBar(beatsPerBar < 1 ? 1 : beatsPerBar)
{}

BeatGrid BeatGrid::fromState(const BeatState& state)
{
    // A state not marked valid gives the default-constructed grid rather than its own fields.
    return state.valid ? BeatGrid(state.bpm, state.beatOffset, state.beatsPerBar) : BeatGrid();
}

bool BeatGrid::hasBeats() const
{
    return std::isfinite(bpm) && bpm > 0.0;
}

double BeatGrid::getBeatSeconds() const
{
    return hasBeats() ? 60.0 / bpm : 0.0;
}

double BeatGrid::getBeatTime(std::int64_t beat) const
{
    // Example: at 120 bpm with an offset of 0.5, beat 4 is at 0.5 + 4 × 0.5 = 2.5 s. Without beats
    // the step is 0, so every beat lands on the offset.
    return beatOffset + static_cast<double>(beat) * getBeatSeconds();
}

std::int64_t BeatGrid::getFirstBeatFrom(double time) const
{
    if (!hasBeats()) {
        return -1;
    }
    // The ceiling keeps a time that lies exactly on a beat on that beat. Example: at 120 bpm with
    // an offset of 0.5, time 1.2 gives 0.7 / 0.5 = 1.4, which rounds up to beat 2 at 1.5 s.
    const double position = std::ceil((time - beatOffset) / getBeatSeconds());
    // Times before the offset, and a NaN position, give beat 0.
    return position > 0.0 ? static_cast<std::int64_t>(position) : 0;
}

bool BeatGrid::isBarStart(std::int64_t beat) const
{
    // For negative beats the remainder is negative but is 0 only on a bar start, so beat -4 of a
    // 4-beat bar counts as a bar start.
    return beat % beatsPerBar == 0;
}

double BeatGrid::getStep(Snap snap, double frameRate) const
{
    switch (snap) {
    case Snap::Beat:
        return getBeatSeconds();
    case Snap::HalfBeat:
        return getBeatSeconds() / 2.0;
    case Snap::QuarterBeat:
        return getBeatSeconds() / 4.0;
    case Snap::Frame:
        return std::isfinite(frameRate) && frameRate > 0.0 ? 1.0 / frameRate : 0.0;
    case Snap::Off:
        break;
    }
    return 0.0;
}

double BeatGrid::snapTime(double time, Snap snap, double frameRate) const
{
    const double step = getStep(snap, frameRate);
    if (!(step > 0.0) || !std::isfinite(time)) {
        return time;
    }
    const double origin = snap == Snap::Frame ? 0.0 : beatOffset;
    // Rounds to the nearest step, with frames counted from 0 and beat fractions from the offset.
    // Example: quarter beats at 120 bpm with an offset of 0.1 have a step of 0.125; time 0.3 gives
    // 0.2 / 0.125 = 1.6, which rounds to 2, so the result is 0.35.
    return origin + std::round((time - origin) / step) * step;
}

BeatGrid::Snap BeatGrid::nextSnap(Snap snap)
{
    switch (snap) {
    case Snap::Beat:
        return Snap::HalfBeat;
    case Snap::HalfBeat:
        return Snap::QuarterBeat;
    case Snap::QuarterBeat:
        return Snap::Frame;
    case Snap::Frame:
        return Snap::Off;
    case Snap::Off:
        break;
    }
    // The cycle runs Beat, HalfBeat, QuarterBeat, Frame, Off and back to Beat.
    return Snap::Beat;
}

const char* BeatGrid::snapName(Snap snap)
{
    switch (snap) {
    case Snap::Beat:
        return "beat";
    case Snap::HalfBeat:
        return "1/2 beat";
    case Snap::QuarterBeat:
        return "1/4 beat";
    case Snap::Frame:
        return "frame";
    case Snap::Off:
        break;
    }
    return "off";
}

} // namespace Halix
