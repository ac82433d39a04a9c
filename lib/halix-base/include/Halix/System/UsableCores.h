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
    // Of get(), how many run nothing now besides the caller, as far as the machine's count of
    // running threads tells (it does not say on which processors they run): work that only helps
    // on a free processor starts this many threads at most. Unknown counts as free.
    static int getIdle();
};

} // namespace Halix
