/*
 * Reads per-processor tick counters from /proc/stat along with this process's CPU time and a
 * monotonic time, and estimates from two such readings how many usable processors sit idle.
 * readNow gathers the text and both clocks, and parse turns the "cpuN" lines into idle and total
 * tick vectors indexed by processor number. countFreeBeside then compares a reading taken earlier
 * with one taken later. Readings are plain values, so the caller keeps the earlier one and must
 * pass it as before.
 */
#include <Halix/System/ProcessorTimes.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <sstream>

namespace Halix {

namespace {

// Gives 0.0 when the clock cannot be read; two failed monotonic reads give equal seconds, which
// countFreeBeside treats as no interval.
double clockSeconds(clockid_t clock)
{
    timespec now{};
    if (clock_gettime(clock, &now) != 0) {
        return 0.0;
    }
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

} // namespace

ProcessorTimes ProcessorTimes::readNow()
{
    std::string text;
    // If /proc/stat cannot be opened, text stays empty, so parse returns a reading whose read flag
    // is false.
    if (FILE* stat = std::fopen("/proc/stat", "r")) {
        char buffer[4096];
        size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof(buffer), stat)) > 0) {
            text.append(buffer, got);
        }
        std::fclose(stat);
    }
    return parse(text, clockSeconds(CLOCK_PROCESS_CPUTIME_ID), clockSeconds(CLOCK_MONOTONIC));
}

ProcessorTimes ProcessorTimes::parse(const std::string& procStat, double processSeconds, double seconds)
{
    ProcessorTimes times;
    times.processSeconds = processSeconds;
    times.seconds = seconds;
    std::istringstream lines(procStat);
    std::string line;
    while (std::getline(lines, line)) {
        // "cpuN user nice system idle iowait irq softirq steal guest guest_nice"; older kernels
        // list fewer. The line of the sum ("cpu ") has no number.
        if (line.compare(0, 3, "cpu") != 0 || line.size() < 4 || line[3] < '0' || line[3] > '9') {
            continue;
        }
        unsigned processor = 0;
        // Only user, nice, system, idle, iowait, irq, softirq and steal are scanned, so guest and
        // guest_nice never enter the total.
        unsigned long long field[8] = {};
        const int fields =
            std::sscanf(line.c_str(), "cpu%u %llu %llu %llu %llu %llu %llu %llu %llu", &processor, &field[0], &field[1],
                        &field[2], &field[3], &field[4], &field[5], &field[6], &field[7]);
        // The count includes the processor number, so fewer than 5 means the idle field was not
        // read; the 65536 bound caps the resize below.
        if (fields < 5 || processor >= 65536) {
            continue;
        }
        // Processor numbers may have gaps; absent ones keep total 0, which countFreeBeside skips.
        if (times.idle.size() <= processor) {
            times.idle.resize(processor + 1, 0);
            times.total.resize(processor + 1, 0);
        }
        uint64_t total = 0;
        // Only the fields - 1 scanned values are summed: a full line gives fields = 9 and sums
        // field[0..7], and unscanned fields stay 0.
        for (int i = 0; i < fields - 1; ++i) {
            total += field[i];
        }
        // Both idle and iowait ticks count as idle.
        times.idle[processor] = field[3] + field[4];
        times.total[processor] = total;
        times.read = true;
    }
    return times;
}

int ProcessorTimes::countFreeBeside(const ProcessorTimes& before, const ProcessorTimes& after,
                                    const std::vector<int>& usable)
{
    // The fallback answer, used whenever the readings cannot be compared: every other usable
    // processor counts as free, for example 4 usable gives 3.
    const int all = std::max(0, static_cast<int>(usable.size()) - 1);
    if (!before.read || !after.read || !(after.seconds > before.seconds)) {
        return all;
    }
    double free = 0.0;
    bool listed = false;
    for (const int processor : usable) {
        const size_t at = size_t(processor);
        // Skips numbers missing from either reading, processors with no ticks before, intervals
        // with no ticks, and idle counters that went backwards.
        if (processor < 0 || at >= before.total.size() || at >= after.total.size() || before.total[at] == 0 ||
            after.total[at] <= before.total[at] || after.idle[at] < before.idle[at]) {
            continue;
        }
        listed = true;
        const double total = double(after.total[at] - before.total[at]);
        // Each processor adds its idle share of the interval, capped at one whole processor.
        free += std::min(1.0, double(after.idle[at] - before.idle[at]) / total);
    }
    if (!listed) {
        return all;
    }
    // The fraction of one processor this process itself used per second of the interval; it is
    // added back, since that load is the caller's own.
    const double own = std::max(0.0, after.processSeconds - before.processSeconds) / (after.seconds - before.seconds);
    // Rounds and subtracts one for the caller. Example: free 2.3 and own 0.9 give lround(3.2) = 3,
    // so 2, then clamped to 0..all.
    return std::clamp(static_cast<int>(std::lround(free + own)) - 1, 0, all);
}

} // namespace Halix
