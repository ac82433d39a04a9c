#pragma once

#include <Halix/System/BaseExport.h>
#include <Halix/System/UString.h>
#include <Halix/Time/ManualTimer.h>
#include <Halix/Time/Timestamp.h>

#include <cstdint>

namespace Halix {

// Frame timing for recording to image files: never waits, and however long a frame took to render,
// the n-th update brings the elapsed time to frame n's time, n / recordFps rounded to the nearest
// whole microsecond. Frame times come from the frame count, not from a sum of steps, so they never
// drift: at 60 fps the steps are 16,667 and 16,666 us and frame 60 is at exactly 1 s.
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
    // Timestamp::seconds(1 / recordFps): the nominal step, truncated (16,666 us at 60).
    Timestamp getTargetDt() const;
    // The rate of the frames: recordFps.
    double getFps() const;
    // The step the last update took; before the first update, the step the first one will take.
    Timestamp getDt() const;
    Timestamp getElapsed() const;
    uint64_t getUpdateFrame() const;
    uint64_t getRenderFrame() const;
    // The demo time of frame `frame` (frame 0 is the start).
    Timestamp getFrameTime(uint64_t frame) const;
    // The frames a recording of `seconds` of demo time takes: the first frame whose time reaches
    // it, at least 1 (0 s and less record one frame).
    uint64_t getFrameCount(double seconds) const;

    UString toString() const;
    UString toStringDebug() const;

private:
    // The rate when it is valid (see the constructor), else throws.
    static double checkedRate(double recordFps);

    double recordFps;
    ManualTimer manualTimer;
    Timestamp dt;
    uint64_t updateFrame;
    uint64_t renderFrame;
};

} // namespace Halix
