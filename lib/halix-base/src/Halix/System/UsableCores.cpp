/*
 * Counts the processors this process may use and estimates how many of them are idle. getIdle
 * compares the reading stored in begun with a fresh one, keeping the interval between 0.03 and 3
 * seconds, then stores the fresh reading so the next call measures from it. beginIdleReading only
 * primes that stored reading. readingLock guards begun alone, so concurrent getIdle calls may each
 * sleep and then overwrite it.
 */
#include <Halix/System/UsableCores.h>

#include <Halix/System/ProcessorTimes.h>

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace Halix {

namespace {

// The reading getIdle counts from, and the interval it counts over at least and at most.
std::mutex readingLock;
// Default-constructed with read false, so the first getIdle without beginIdleReading sleeps for
// the shortest interval.
ProcessorTimes begun;
constexpr double shortestInterval = 0.03;
constexpr double longestInterval = 3.0;

// The numbers of the processors the calling thread may run on; empty when the affinity cannot be read.
std::vector<int> usableProcessors()
{
    std::vector<int> processors;
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof(cores), &cores) == 0) {
        // Processors numbered at or above CPU_SETSIZE are never listed.
        for (int processor = 0; processor < CPU_SETSIZE; ++processor) {
            if (CPU_ISSET(processor, &cores)) {
                processors.push_back(processor);
            }
        }
    }
    return processors;
}

} // namespace

int UsableCores::get()
{
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof(cores), &cores) == 0) {
        // At least 1 even if the set reads empty.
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
            // Stops at the procs_running line; a missing file or line leaves 0.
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
    ProcessorTimes before;
    {
        const std::lock_guard<std::mutex> guard(readingLock);
        before = begun;
    }
    ProcessorTimes after = ProcessorTimes::readNow();
    const double since = after.seconds - before.seconds;
    // With no stored reading, or one 3 s old or more (or a NaN interval), it measures afresh over
    // the shortest interval.
    if (!before.read || !(since < longestInterval)) {
        before = std::move(after);
        std::this_thread::sleep_for(std::chrono::duration<double>(shortestInterval));
        after = ProcessorTimes::readNow();
    } else if (since < shortestInterval) {
        std::this_thread::sleep_for(std::chrono::duration<double>(shortestInterval - since));
        after = ProcessorTimes::readNow();
    }
    {
        const std::lock_guard<std::mutex> guard(readingLock);
        // Stored before the answer is worked out, so the next call measures from this reading.
        begun = after;
    }
    const std::vector<int> processors = usableProcessors();
    if (processors.empty()) {
        // Without the affinity list, every other usable processor is assumed idle.
        return usable - 1;
    }
    // Capped at usable - 1, so the caller's own processor is never counted as free.
    return std::min(ProcessorTimes::countFreeBeside(before, after, processors), usable - 1);
}

void UsableCores::beginIdleReading()
{
    ProcessorTimes now = ProcessorTimes::readNow();
    const std::lock_guard<std::mutex> guard(readingLock);
    begun = std::move(now);
}

} // namespace Halix
