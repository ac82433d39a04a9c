#include <Halix/System/UsableCores.h>

#include <sched.h>

#include <algorithm>
#include <thread>

namespace Halix {

int UsableCores::get()
{
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof(cores), &cores) == 0) {
        return std::max(1, CPU_COUNT(&cores));
    }
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

} // namespace Halix
