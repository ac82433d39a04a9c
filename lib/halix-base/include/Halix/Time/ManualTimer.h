#pragma once

#include <Halix/Time/ITimer.h>

namespace Halix {

// A stopwatch that moves only when told to (fixed-step recording). Negative steps are allowed.
class HALIX_BASE_API ManualTimer : public ITimer
{
public:
    ManualTimer();
    void advance(const Timestamp& step);
    Timestamp getElapsed() const override;
    // Returns the accumulated time and starts again from zero.
    Timestamp restart() override;
    // "elapsed=0.5"
    UString toString() const override;
    // "ManualTimer(elapsed=0.5)"
    UString toStringDebug() const override;

private:
    Timestamp elapsed;
};

} // namespace Halix
