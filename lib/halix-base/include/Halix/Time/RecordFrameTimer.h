#pragma once

#include <Halix/System/BaseExport.h>
#include <Halix/System/UString.h>
#include <Halix/Time/ManualTimer.h>
#include <Halix/Time/Timestamp.h>

#include <cstdint>

namespace Halix {

// Frame timing for recording to image files: never waits; every update advances demo time by the
// fixed step Timestamp::seconds(1 / recordFps), truncated to whole microseconds (16,666 us at 60),
// however long the frame took to render.
class HALIX_BASE_API RecordFrameTimer
{
public:
    // Throws IllegalParametersException "Invalid record frame rate" for a rate that is not a finite
    // number above zero, or so high that a step would be 0 us.
    explicit RecordFrameTimer(double recordFps);

    void update();
    void addRenderFrame();
    // Starts over at a new rate; an invalid rate throws as the constructor does and changes nothing.
    void reset(double recordFps);

    double getRecordFps() const;
    Timestamp getTargetDt() const;
    // 1 / step: 60.0024 at 60, because the step is truncated.
    double getFps() const;
    Timestamp getDt() const;
    Timestamp getElapsed() const;
    uint64_t getUpdateFrame() const;
    uint64_t getRenderFrame() const;

    UString toString() const;
    UString toStringDebug() const;

private:
    static Timestamp stepOf(double recordFps);

    double recordFps;
    ManualTimer manualTimer;
    Timestamp dt;
    uint64_t updateFrame;
    uint64_t renderFrame;
};

} // namespace Halix
