#pragma once

#include <Halix/System/BaseExport.h>
#include <Halix/System/UString.h>
#include <Halix/Time/StdChrono.h>
#include <Halix/Time/Timestamp.h>

namespace Halix {

// The one clock of the process (shared by every library): the time elapsed since it was built or
// since its source was last changed. Every timer reads it.
class HALIX_BASE_API Clock
{
public:
    static Clock& instance();

    Clock();
    Clock(const Clock&) = delete;
    Clock& operator=(const Clock&) = delete;

    Timestamp getElapsed() const;
    ITimeSource* getSource();
    // Installs another source (not owned: the caller keeps it alive while installed) and restarts
    // the elapsed count on it. Readings taken earlier by timers are not adjusted. A null source
    // throws IllegalParametersException and changes nothing.
    void changeSource(ITimeSource* source);

    // "started=1.70963e+09, source=StdChrono"
    UString toString() const;
    UString toStringDebug() const;

private:
    StdChrono builtInSource;
    ITimeSource* source;
    Timestamp started;
};

} // namespace Halix
