// The processors free beside a thread, counted from two readings of the kernel's per-processor
// counters given as text: each processor by its own load, whatever the rest of the machine does.

#include <Halix/System/ProcessorTimes.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace Halix;

namespace {

// What a processor did between the two readings, in the kernel's ticks: busy (user time), idle,
// waiting for I/O, and taken by the hypervisor.
struct Spent
{
    uint64_t busy;
    uint64_t idle;
    uint64_t waiting = 0;
    uint64_t stolen = 0;
};

// /proc/stat as the kernel writes it: the sum line, one line for each processor (user, nice,
// system, idle, iowait, irq, softirq, steal, guest, guest_nice), and lines of other counts. Every
// processor starts from counters of a machine that has run a while.
std::string procStat(const std::vector<Spent>& spent)
{
    std::string text = "cpu  900000 20 30000 400000 500 0 300 40 0 0\n";
    for (size_t i = 0; i < spent.size(); ++i) {
        const Spent& s = spent[i];
        text += "cpu" + std::to_string(i) + " " + std::to_string(100000 + s.busy) + " 2 3000 " +
                std::to_string(50000 + s.idle) + " " + std::to_string(60 + s.waiting) + " 0 30 " +
                std::to_string(4 + s.stolen) + " " +
                // Guest time is counted in the user time already.
                std::to_string(s.busy) + " 0\n";
    }
    return text + "intr 123456 0 0\nctxt 987654\nbtime 1700000000\nprocesses 4321\nprocs_running 9\n";
}

const std::vector<Spent> nothingSpent(8, Spent{0, 0});

} // namespace

TEST(ProcessorTimesTest, CountsTheUsableProcessorsFreeBesideTheCaller)
{
    const Spent busy{100, 0};
    const Spent idle{0, 100};
    const struct
    {
        const char* name;
        std::vector<int> usable;
        std::vector<Spent> spent; // over one second, 100 ticks
        double processSeconds;    // this process's processor time over it
        int expected;
    } cases[] = {
        {"pinned to three idle processors beside a busy machine",
         {0, 1, 2},
         {busy, idle, idle, busy, busy, busy, busy, busy},
         1.0,
         2},
        {"pinned to four idle processors", {4, 5, 6, 7}, {busy, busy, busy, busy, busy, idle, idle, idle}, 1.0, 3},
        {"its three processors busy with other programs",
         {0, 1, 2},
         {busy, busy, busy, idle, idle, idle, idle, idle},
         0.3,
         0},
        {"one of its three busy with another program",
         {0, 1, 2},
         {busy, busy, idle, busy, busy, busy, busy, busy},
         1.0,
         1},
        {"its own threads, spread over its processors, are its own",
         {0, 1, 2},
         {{70, 30}, {70, 30}, {60, 40}, busy, busy, busy, busy, busy},
         2.0,
         2},
        {"half of each of two processors", {0, 1, 2}, {busy, {50, 50}, {50, 50}, busy, busy, busy, busy, busy}, 1.0, 1},
        {"waiting for I/O is idle", {0, 1}, {busy, {0, 20, 80}, busy, busy, busy, busy, busy, busy}, 1.0, 1},
        {"a processor taken by the hypervisor is busy",
         {0, 1},
         {busy, {0, 0, 0, 100}, idle, idle, idle, idle, idle, idle},
         1.0,
         0},
        {"pinned to one processor", {3}, {idle, idle, idle, idle, idle, idle, idle, idle}, 0.1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ProcessorTimes before = ProcessorTimes::parse(procStat(nothingSpent), 10.0, 500.0);
        const ProcessorTimes after = ProcessorTimes::parse(procStat(c.spent), 10.0 + c.processSeconds, 501.0);
        EXPECT_EQ(ProcessorTimes::countFreeBeside(before, after, c.usable), c.expected);
    }
}

TEST(ProcessorTimesTest, ReadingsThatDoNotTellCountEveryUsableProcessorFree)
{
    const std::vector<Spent> busy(4, Spent{100, 0});
    const ProcessorTimes before = ProcessorTimes::parse(procStat(std::vector<Spent>(4, Spent{0, 0})), 1.0, 500.0);
    const ProcessorTimes after = ProcessorTimes::parse(procStat(busy), 1.1, 501.0);
    // Only the sum line: a kernel that lists no processor.
    const ProcessorTimes sumOnly = ProcessorTimes::parse("cpu  100 0 0 100 0 0 0 0 0 0\n", 1.1, 501.0);
    EXPECT_FALSE(sumOnly.read);
    EXPECT_FALSE(ProcessorTimes::parse("", 1.1, 501.0).read);
    const ProcessorTimes sameMoment = ProcessorTimes::parse(procStat(busy), 1.1, 500.0);
    const ProcessorTimes nothing;
    const struct
    {
        const char* name;
        const ProcessorTimes& before;
        const ProcessorTimes& after;
        std::vector<int> usable;
        int expected;
    } cases[] = {
        {"the readings tell", before, after, {0, 1, 2}, 0},
        {"nothing read", nothing, after, {0, 1, 2}, 2},
        {"no processor listed", before, sumOnly, {0, 1, 2}, 2},
        {"the clock did not advance", before, sameMoment, {0, 1, 2}, 2},
        {"the usable processors are not listed (offline)", before, after, {4, 5}, 1},
        {"one usable processor offline: the others tell", before, after, {2, 3, 6}, 0},
        {"no usable processor", before, after, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ProcessorTimes::countFreeBeside(c.before, c.after, c.usable), c.expected);
    }
}

// The machine's own readings: every processor listed, the process and the clock advancing.
TEST(ProcessorTimesTest, ReadsThisMachine)
{
    const ProcessorTimes now = ProcessorTimes::readNow();
    ASSERT_TRUE(now.read);
    EXPECT_GE(now.total.size(), 1u);
    for (size_t i = 0; i < now.total.size(); ++i) {
        EXPECT_LE(now.idle[i], now.total[i]) << "processor " << i;
    }
    EXPECT_GT(now.processSeconds, 0.0);
    EXPECT_GT(now.seconds, 0.0);
}
