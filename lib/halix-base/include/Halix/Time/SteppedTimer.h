#pragma once

#include <Halix/Time/ITimer.h>

namespace Halix {

// Paces a loop: restart() releases time only in whole steps of 1 / targetFps and returns zero
// while the next step is not due. A released step returns the real time since the previous one
// (not the step length); how far it overshot is carried as a reserve, so the next step falls due
// earlier and the cadence holds. After a long stall the reserve lets the following calls through
// back to back until it has fallen below one step.
//
// A rate that is not above zero (or so high that a step is under a microsecond) makes it unpaced:
// every restart() is a plain lap.
class HALIX_BASE_API SteppedTimer : public ITimer
{
public:
    explicit SteppedTimer(double targetFps);

    double getTargetFps() const;
    Timestamp getTargetDt() const;
    Timestamp getStarted() const;
    Timestamp getReserve() const;

    // Includes the reserve carried into the current step.
    Timestamp getElapsed() const override;
    // When the clock reads earlier than the current step's start (the wall clock was set back),
    // the step restarts from now without reserve and zero is returned, so a paced loop resumes one
    // step later instead of waiting for the clock to catch up.
    Timestamp restart() override;
    // "elapsed=0.25, targetDt=0.016666, targetFps=60"
    UString toString() const override;
    // "SteppedTimer(elapsed=0.25, targetDt=0.016666, targetFps=60reserve=0.001started=12)"
    UString toStringDebug() const override;

private:
    double targetFps;
    Timestamp targetDt;
    Timestamp started;
    Timestamp reserve;
};

} // namespace Halix
