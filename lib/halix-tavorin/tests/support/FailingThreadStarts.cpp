/*
 * Replaces pthread_create for the whole program. While a FailingThreadStarts lives and the caller
 * lies in libstdc++, the call returns EAGAIN without starting anything. Every other start goes to
 * the next pthread_create in lookup order.
 */
#include "support/FailingThreadStarts.h"

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace {

std::atomic<bool> threadStartsFail{false};

// Whether `caller` is code of the C++ runtime (std::thread's start).
bool fromTheCppRuntime(void* caller)
{
    Dl_info info{};
    // dladdr names the shared object that holds the return address, so only calls made from
    // libstdc++ (std::thread) are refused.
    return dladdr(caller, &info) != 0 && info.dli_fname != nullptr &&
           std::strstr(info.dli_fname, "libstdc++") != nullptr;
}

} // namespace

namespace HalixTest {

FailingThreadStarts::FailingThreadStarts()
{
    threadStartsFail.store(true);
}

FailingThreadStarts::~FailingThreadStarts()
{
    threadStartsFail.store(false);
}

} // namespace HalixTest

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                              void* argument) noexcept
{
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    // This is resolved once, on the first call, through RTLD_NEXT, so that passed-on starts reach
    // the system's function rather than this one.
    static const Create systemCreate = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    if (threadStartsFail.load() && fromTheCppRuntime(__builtin_return_address(0))) {
        return EAGAIN;
    }
    return systemCreate(thread, attributes, start, argument);
}
