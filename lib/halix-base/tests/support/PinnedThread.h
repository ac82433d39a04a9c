#pragma once

// Runs a function on a thread of its own pinned to a few of the processors the test may use, as
// `taskset` pins a whole program, without touching the affinity of the test's other threads.

#include <sched.h>

#include <thread>

namespace HalixTest {

// The processors the calling thread may use.
inline int allowedProcessorCount()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    return sched_getaffinity(0, sizeof(allowed), &allowed) == 0 ? CPU_COUNT(&allowed) : 0;
}

// The first `count` processors the calling thread may use (all of them when it may use fewer) in
// `chosen`. False when the processors it may use cannot be read.
inline bool firstProcessors(int count, cpu_set_t& chosen)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    CPU_ZERO(&chosen);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0) {
        return false;
    }
    int taken = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && taken < count; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &chosen);
            ++taken;
        }
    }
    return taken > 0;
}

// Runs `run` on a new thread allowed only the first `count` processors the caller may use (all of
// them when it may use fewer). False when the pinning was refused; `run` then did not run.
template <typename Run>
bool runPinned(int count, Run run)
{
    cpu_set_t pinned;
    if (!firstProcessors(count, pinned)) {
        return false;
    }
    bool ran = false;
    std::thread thread([&] {
        if (sched_setaffinity(0, sizeof(pinned), &pinned) == 0) {
            run();
            ran = true;
        }
    });
    thread.join();
    return ran;
}

} // namespace HalixTest
