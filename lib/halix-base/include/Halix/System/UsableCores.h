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
};

} // namespace Halix
