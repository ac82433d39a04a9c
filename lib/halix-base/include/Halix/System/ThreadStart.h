#pragma once

#include <Halix/System/BaseExport.h>

#include <future>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>

namespace Halix {

// Threads are started through startThread or startAsync. A start the system refuses for want of
// memory (no room for the thread's stack under a limit on the address space, or the limit of
// threads: std::system_error "Resource temporarily unavailable"; no memory for the thread's state:
// std::bad_alloc) throws MemoryAllocationFailedException with the message "Not enough memory to
// start <what>" and `resources` (a file name, say), which the program reports as one Error: line.
// Other refusals (a programming error) propagate unchanged. Where a thread only speeds work up, the
// caller catches the exception (or, starting helpers itself, std::system_error and std::bad_alloc)
// and does the work without it.

// Throws MemoryAllocationFailedException (component, "Not enough memory to <what>", resources).
// For a thread's body that runs out of memory as for a start.
[[noreturn]] HALIX_BASE_API void throwNotEnoughMemory(const std::string& component, const std::string& what,
                                                      const std::string& resources = std::string());

// Whether a thread's start failed for want of memory or threads (EAGAIN, ENOMEM).
HALIX_BASE_API bool isOutOfThreadResources(const std::system_error& error);

// Starts a thread running `body` (a callable without arguments).
template <class Body>
std::thread startThread(const char* component, const char* what, Body&& body,
                        const std::string& resources = std::string())
{
    try {
        return std::thread(std::forward<Body>(body));
    } catch (const std::system_error& error) {
        if (!isOutOfThreadResources(error)) {
            throw;
        }
    } catch (const std::bad_alloc&) {
    }
    throwNotEnoughMemory(component, std::string("start ") + what, resources);
}

// Runs `body` on a new thread; the future gets its result or what it throws.
template <class Body>
std::future<std::invoke_result_t<std::decay_t<Body>>> startAsync(const char* component, const char* what, Body&& body,
                                                                 const std::string& resources = std::string())
{
    try {
        return std::async(std::launch::async, std::forward<Body>(body));
    } catch (const std::system_error& error) {
        if (!isOutOfThreadResources(error)) {
            throw;
        }
    } catch (const std::bad_alloc&) {
    }
    throwNotEnoughMemory(component, std::string("start ") + what, resources);
}

} // namespace Halix
