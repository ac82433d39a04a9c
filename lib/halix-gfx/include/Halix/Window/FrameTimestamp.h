#pragma once

#include <Halix/Time/Timestamp.h>

#include <cstdint>

namespace Halix {

// The time of one frame as the main loop hands it to every program object: the update and render
// frame numbers, the frame's delta, the elapsed time, the target delta and the average seconds per
// rendered frame. Callers build copies with their own delta and elapsed time (a demo part's own
// clock), so it stays a plain copyable record.
struct FrameTimestamp {
    uint64_t updateFrame = 0;
    uint64_t renderFrame = 0;
    Timestamp dt;
    Timestamp elapsed;
    Timestamp targetDt;
    double averageDt = 0.0;

    FrameTimestamp() = default;
    FrameTimestamp(uint64_t updateFrame, uint64_t renderFrame, const Timestamp& dt, const Timestamp& elapsed,
                   const Timestamp& targetDt, double averageDt)
        : updateFrame(updateFrame)
        , renderFrame(renderFrame)
        , dt(dt)
        , elapsed(elapsed)
        , targetDt(targetDt)
        , averageDt(averageDt)
    {
    }
};

} // namespace Halix
