#pragma once

#include <Halix/System/BaseExport.h>

namespace Halix {

// The processors the calling thread may run on (its affinity, as `taskset` or a container's CPU
// set leaves it), not the machine's: the one count every pool of worker threads sizes itself by,
// so that a program pinned to two cores starts no more threads than two cores can run.
class HALIX_BASE_API UsableCores
{
public:
    // At least 1; the machine's count when the affinity cannot be read (more processors than the
    // affinity mask holds).
    static int get();
    // The machine's processors, whatever this process may use; at least 1.
    static int getMachine();
    // The threads running or waiting for a processor on the whole machine now, the caller among
    // them; 0 when the system does not tell.
    static int getRunningThreads();
    // Of get(), how many are free beside the caller: each of the processors this process may use
    // counts by its own load (the share of the time it was idle, with the processor time this
    // process took meanwhile: ProcessorTimes::countFreeBeside) since beginIdleReading, or over
    // 30 ms when that was less than 30 ms (three of the hundredths the system counts processor
    // time in) or more than three seconds ago (then it waits for the rest), the caller's own
    // processor not counted. Work that only helps on a free
    // processor starts this many threads at most, so that a program pinned to idle processors
    // beside a busy machine uses them and one whose processors are busy does not. Unknown counts as
    // free.
    static int getIdle();
    // Takes the reading the next getIdle counts from (one read of /proc/stat): a program calls it
    // where it starts, so that the load is known, without a wait, by the time it asks.
    static void beginIdleReading();
};

} // namespace Halix
