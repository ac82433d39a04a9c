#include "FuzzFinding.h"
#include "FuzzTargets.h"
#include "ScratchFiles.h"

#include <Halix/Tavorin/Beat/BeatClock.h>
#include <Halix/Tavorin/Beat/BeatState.h>

#include <string>

namespace Halix::Fuzz {

namespace {

// Demo times of a frame just after the start, within a beat, far into a long demo and beyond any
// music, as the player may reach them by seeking.
const double sampleTimes[] = {0.0, 1.0 / 60.0, 0.49, 1.0, 61.7, 3600.0, 1.0e7, 1.0e12};

void checkState(const BeatState& state, double time)
{
    const auto fault = [&](const std::string& what) {
        throw FuzzFinding("beats", what + " at " + std::to_string(time) + " s");
    };
    if (!(state.phase >= 0.0f && state.phase < 1.0f) || !(state.barPhase >= 0.0f && state.barPhase < 1.0f)) {
        fault("phase or bar phase outside [0, 1)");
    }
    if (state.beatInBar < 0 || state.beatInBar >= state.beatsPerBar || state.bar < 0) {
        fault("beat in bar or bar outside the grid");
    }
    if (!(state.pulse >= 0.0f && state.pulse <= 1.0f)) {
        fault("pulse outside [0, 1]");
    }
}

} // namespace

int fuzzBeatsFile(const uint8_t* data, size_t size)
{
    ScratchFiles::clear();
    const std::string path = ScratchFiles::write("fuzz.beats.json", data, size);
    BeatClock& clock = BeatClock::instance();
    if (!loadOrRefuse([&] { clock.load(path.c_str()); })) {
        return 0;
    }
    for (const double time : sampleTimes) {
        clock.update(time, 1.0 / 60.0);
        checkState(clock.state(), time);
    }
    clock.clear();
    return 0;
}

} // namespace Halix::Fuzz
