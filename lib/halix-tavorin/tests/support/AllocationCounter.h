#pragma once

// Test helper: counts the calls of the global operator new (every non-aligned form) made while
// an AllocationCounter is alive, so a test can show that a per-frame path allocates nothing, and
// makes them fail on one thread while a FailingAllocations is alive.
// The replaced operators live in AllocationCounter.cpp and forward to malloc/free; they are
// linked into every test program of this folder.

#include <cstddef>
#include <thread>

namespace HalixTest {

class AllocationCounter {
public:
    AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    // Allocations since construction, on any thread.
    std::size_t count() const;
    // Allocations since construction on the thread that built the counter (call it there).
    std::size_t countOnThisThread() const;

private:
    std::size_t start;
    std::size_t threadStart;
};

// While one lives, every allocation of the global operator new on a thread named `threadName` (at
// most 15 characters, as pthread_setname_np gives it) throws std::bad_alloc, as when memory runs
// out there. One at a time.
class FailingAllocations
{
public:
    explicit FailingAllocations(const char* threadName);
    ~FailingAllocations();
    FailingAllocations(const FailingAllocations&) = delete;
    FailingAllocations& operator=(const FailingAllocations&) = delete;
};

// While one lives, operator new on every thread but the one that made it throws std::bad_alloc for
// `fromBytes` or more (every allocation with 0), as when memory runs out on a worker thread. One
// at a time; in a forked child when what it tests may end the process.
class AllocationsRefused
{
public:
    explicit AllocationsRefused(std::size_t fromBytes = 0);
    ~AllocationsRefused();
    AllocationsRefused(const AllocationsRefused&) = delete;
    AllocationsRefused& operator=(const AllocationsRefused&) = delete;
};

} // namespace HalixTest
