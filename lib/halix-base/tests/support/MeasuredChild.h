#pragma once

// Runs work in a forked child and reports what it returned with the memory and processor time that
// work alone took: the child's peak resident memory above what it held when it started (the peak
// only grows, so a test process that held more earlier would hide it) and its processor time.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace HalixTest {

struct MeasuredRun
{
    std::string outcome;    // what the work returned; empty when the child died
    long peakGrowthKb = -1; // how far the child's resident memory rose above its start
    double cpuSeconds = -1; // user and system time of the child
};

// A kB figure of /proc/self/status ("VmHWM", "VmRSS").
inline long statusKilobytes(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t length = std::strlen(key);
    while (std::getline(status, line)) {
        if (line.compare(0, length, key) == 0 && line.size() > length && line[length] == ':')
            return std::atol(line.c_str() + length + 1);
    }
    return -1;
}

template <typename Work>
MeasuredRun runMeasured(Work work)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        const long start = statusKilobytes("VmHWM");
        const std::string outcome = work();
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        const double cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        const std::string report =
            std::to_string(statusKilobytes("VmHWM") - start) + " " + std::to_string(cpu) + " " + outcome;
        const bool written = ::write(channel[1], report.data(), report.size()) == ssize_t(report.size());
        ::_exit(written ? 0 : 1);
    }
    ::close(channel[1]);
    std::string report;
    char buffer[256];
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof(buffer))) > 0;)
        report.append(buffer, static_cast<std::size_t>(got));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    MeasuredRun run;
    const std::size_t first = report.find(' ');
    const std::size_t second = first == std::string::npos ? first : report.find(' ', first + 1);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && second != std::string::npos) {
        run.peakGrowthKb = std::atol(report.c_str());
        run.cpuSeconds = std::atof(report.c_str() + first + 1);
        run.outcome = report.substr(second + 1);
    }
    return run;
}

} // namespace HalixTest
