#pragma once

#include <Halix/System/BaseExport.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Halix {

// What each of the machine's processors has done since it started (the kernel's counters, in its
// clock ticks), with this process's own processor time and a steady clock beside them: two
// readings tell how busy each processor was between them, and how much of that was this process.
class HALIX_BASE_API ProcessorTimes
{
public:
    // By processor number; a processor the kernel does not list (offline) holds zeros.
    std::vector<uint64_t> idle;  // idle and waiting for I/O: free to run a thread
    std::vector<uint64_t> total; // all its time, guests excluded (counted in their host's user time)
    double processSeconds = 0.0; // the processor time of this process's threads
    double seconds = 0.0;        // a steady clock
    bool read = false;           // false: the system did not tell

    // Now (one read of /proc/stat).
    static ProcessorTimes readNow();
    // From the text of /proc/stat; not `read` when it holds no "cpuN" line.
    static ProcessorTimes parse(const std::string& procStat, double processSeconds, double seconds);

    // How many of the processors `usable` names (by number) were free beside the calling thread
    // between `before` and `after`: each counts by its own load, the share of its time it was idle;
    // with the processor time this process took meanwhile (it had that too), the processors' worth
    // this gives, to the nearest whole one, less the caller's own, from 0 to usable.size() - 1.
    // Busy processors outside `usable` do not count. When the readings do not tell (either was not
    // read, the clock did not advance, or no usable processor is listed in both), every usable
    // processor counts as free.
    static int countFreeBeside(const ProcessorTimes& before, const ProcessorTimes& after,
                               const std::vector<int>& usable);
};

} // namespace Halix
