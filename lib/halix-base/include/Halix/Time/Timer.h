#pragma once

#include <Halix/Time/ITimer.h>

namespace Halix {

// A stopwatch on the process clock; restart() returns the lap and starts the next one.
class HALIX_BASE_API Timer : public ITimer
{
public:
    Timer();
    Timestamp getElapsed() const override;
    Timestamp restart() override;
    // "elapsed=1.5"
    UString toString() const override;
    // "Timer(elapsed=1.5started=2)"
    UString toStringDebug() const override;

private:
    Timestamp started;
};

} // namespace Halix
