#pragma once

#include <Halix/System/BaseExport.h>
#include <Halix/System/UString.h>
#include <Halix/Time/Timestamp.h>

namespace Halix {

// A stopwatch of some kind; each implementation says what a lap is.
class HALIX_BASE_API ITimer
{
public:
    virtual ~ITimer() = default;
    virtual Timestamp getElapsed() const = 0;
    virtual Timestamp restart() = 0;
    virtual UString toString() const = 0;
    virtual UString toStringDebug() const = 0;
};

} // namespace Halix
