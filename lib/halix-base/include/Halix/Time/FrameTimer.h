#pragma once

#include <Halix/System/BaseExport.h>
#include <Halix/System/UString.h>
#include <Halix/Time/SteppedTimer.h>
#include <Halix/Time/Timestamp.h>

#include <cstdint>

namespace Halix {

// Frame pacing for interactive play. update() waits (polling with 5 us sleeps) until the pacing
// timer releases the next step and records the real time since the previous one as the frame's
// delta; addRenderFrame() counts presented frames and, on the first render after a measuring
// period's worth of update time, latches the average time per rendered frame.
// A rate not above zero leaves update() unpaced: it returns once the clock has moved on.
class HALIX_BASE_API FrameTimer
{
public:
    FrameTimer(double targetFps, Timestamp measureFrequency);

    void update();
    void addRenderFrame();
    // Starts over with a new rate and measuring period, pacing included.
    void reset(double targetFps, Timestamp measureFrequency);

    double getTargetFps() const;
    // Timestamp::seconds(1 / targetFps): the largest Timestamp for rate 0.
    Timestamp getTargetDt() const;
    // 1 / delta; infinity before the first update.
    double getFps() const;
    Timestamp getDt() const;
    Timestamp getElapsed() const;
    // Both counters start at 1.
    uint64_t getUpdateFrame() const;
    uint64_t getRenderFrame() const;
    Timestamp getMeasureFrequency() const;
    // Seconds per rendered frame over the last closed period; 0 until one has closed.
    double getLastAverageDt() const;
    double getLastAverageFps() const;
    uint64_t getLastUpdateFrames() const;
    uint64_t getLastRenderFrames() const;
    // Updates minus renders of the last period; wraps when more frames were rendered than updated.
    uint64_t getLastSkippedFrames() const;

    UString toString() const;
    UString toStringDebug() const;

private:
    double targetFps;
    SteppedTimer steppedTimer;
    Timestamp dt;
    Timestamp elapsed;
    uint64_t updateFrame;
    uint64_t renderFrame;
    Timestamp measureFrequency;
    Timestamp measureSumTime;
    uint64_t measureSumUpdateFrames;
    uint64_t measureSumRenderFrames;
    double lastAverageDt;
    uint64_t lastUpdateFrames;
    uint64_t lastRenderFrames;
};

} // namespace Halix
