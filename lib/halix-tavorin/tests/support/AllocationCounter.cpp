#include "support/AllocationCounter.h"

#include <sys/prctl.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

std::atomic<std::size_t> allocations{0};
// Plain data without a constructor, so that reaching it from operator new allocates nothing.
thread_local std::size_t threadAllocations = 0;
// The name of the thread whose allocations fail (FailingAllocations), empty for none.
char failingThread[16] = {};
std::atomic<bool> allocationsFail{false};

bool onFailingThread()
{
    if (!allocationsFail.load(std::memory_order_acquire)) {
        return false;
    }
    char name[16] = {};
    return prctl(PR_GET_NAME, name, 0, 0, 0) == 0 && std::strncmp(name, failingThread, sizeof(name)) == 0;
}

// AllocationsRefused: the thread allowed, and the smallest size refused elsewhere.
std::atomic<bool> refusing{false};
std::thread::id allowedThread;
std::size_t refusedFrom = 0;

void* allocate(std::size_t size)
{
    if (refusing.load(std::memory_order_acquire) && size >= refusedFrom &&
        std::this_thread::get_id() != allowedThread) {
        throw std::bad_alloc();
    }
    allocations.fetch_add(1, std::memory_order_relaxed);
    ++threadAllocations;
    if (onFailingThread()) {
        throw std::bad_alloc();
    }
    // malloc(0) may return null; operator new must not.
    void* memory = std::malloc(size == 0 ? 1 : size);
    if (memory == nullptr) {
        throw std::bad_alloc();
    }
    return memory;
}

void* allocateNoThrow(std::size_t size) noexcept
{
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace

namespace HalixTest {

AllocationCounter::AllocationCounter() : start(allocations.load()), threadStart(threadAllocations) {}

std::size_t AllocationCounter::count() const
{
    return allocations.load() - start;
}

std::size_t AllocationCounter::countOnThisThread() const
{
    return threadAllocations - threadStart;
}

FailingAllocations::FailingAllocations(const char* threadName)
{
    std::strncpy(failingThread, threadName, sizeof(failingThread) - 1);
    allocationsFail.store(true, std::memory_order_release);
}

FailingAllocations::~FailingAllocations()
{
    allocationsFail.store(false, std::memory_order_release);
}

AllocationsRefused::AllocationsRefused(std::size_t fromBytes)
{
    allowedThread = std::this_thread::get_id();
    refusedFrom = fromBytes;
    refusing.store(true, std::memory_order_release);
}

AllocationsRefused::~AllocationsRefused()
{
    refusing.store(false, std::memory_order_release);
}

} // namespace HalixTest

// Every non-aligned form is replaced, new and delete alike, so that memory from one side is never
// released by the runtime's own counterpart (the address sanitizer reports such mismatches).
// The aligned forms stay the runtime's, as a matching pair.
void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocateNoThrow(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocateNoThrow(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
