#pragma once

#include <cstdint>

namespace Halix {

// Where the demo stands in the music at the last BeatClock::update: the band levels, the kick
// follower, the beat pulse and the position in the beat and bar grid.
//
// The empty state (no beats file loaded, or loaded but not updated yet) is every field zero or
// false except beatsPerBar, which is 4, so readers need not check `valid` before using it.
struct BeatState {
    // An update ran on a loaded clock.
    bool valid = false;
    // Demo time of the last update, seconds.
    double time = 0.0;
    // Follows the kick level upwards at once and falls by at most 6 per second of frame time.
    float kickFollow = 0.0f;
    // Band levels at `time`, as the beats file holds them (0..1).
    float kick = 0.0f;
    float mid = 0.0f;
    float high = 0.0f;
    // 0..1: strength of the current beat's onset, fading through the beat.
    float pulse = 0.0f;
    // Position within the current beat and within the current bar; both 0 <= value < 1.
    float phase = 0.0f;
    float barPhase = 0.0f;
    // Bar index from 0 and beat index within the bar from 0. Before the first beat, and with no
    // tempo, the grid fields (pulse, phase, barPhase, bar, beatInBar) are all 0.
    int32_t bar = 0;
    int32_t beatInBar = 0;
    // The clock's tempo data, copied so that readers need only this record.
    int32_t beatsPerBar = 4;
    double bpm = 0.0;
    double beatOffset = 0.0;
};

} // namespace Halix
