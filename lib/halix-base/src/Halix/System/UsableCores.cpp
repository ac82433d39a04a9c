#include <Halix/System/UsableCores.h>

#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <thread>

namespace Halix {

int UsableCores::get()
{
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof(cores), &cores) == 0) {
        return std::max(1, CPU_COUNT(&cores));
    }
    return getMachine();
}

int UsableCores::getMachine()
{
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

int UsableCores::getRunningThreads()
{
    int running = 0;
    if (FILE* stat = std::fopen("/proc/stat", "r")) {
        char line[256];
        while (std::fgets(line, sizeof(line), stat) != nullptr) {
            if (std::sscanf(line, "procs_running %d", &running) == 1) {
                break;
            }
        }
        std::fclose(stat);
    }
    return std::max(0, running);
}

int UsableCores::getIdle()
{
    const int usable = get();
    const int running = getRunningThreads();
    if (running == 0) {
        return usable - 1;
    }
    return std::clamp(getMachine() - running, 0, usable - 1);
}

} // namespace Halix
