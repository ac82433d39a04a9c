#pragma once

// For a forked child only: limits the process's address space, then starts threads that wait until
// the system refuses one (no room for its stack; stacks of threads that ended earlier, kept for
// reuse, are taken first), then leaves `room` beside what the process maps: less than a thread's
// stack, so the next thread the code under test starts is refused as under a tight memory limit
// (`ulimit -v`, a container), while allocations of a few MB still succeed. The waiting threads end
// when the object goes.

#include "support/MeasuredChild.h"

#include <sys/resource.h>

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace HalixTest {

class ThreadsRefused
{
public:
    explicit ThreadsRefused(std::size_t room = std::size_t(4) << 20)
    {
        if (!limitTo(std::size_t(64) << 20)) {
            return;
        }
        for (int i = 0; i < 4096 && !refused; ++i) {
            try {
                parked.emplace_back([this] {
                    std::unique_lock<std::mutex> guard(lock);
                    wake.wait(guard, [this] { return released; });
                });
            } catch (const std::system_error&) {
                refused = true;
            } catch (const std::bad_alloc&) {
                refused = true;
            }
        }
        refused = refused && limitTo(room);
    }
    ~ThreadsRefused()
    {
        {
            const std::lock_guard<std::mutex> guard(lock);
            released = true;
        }
        wake.notify_all();
        for (std::thread& thread : parked) {
            thread.join();
        }
    }
    ThreadsRefused(const ThreadsRefused&) = delete;
    ThreadsRefused& operator=(const ThreadsRefused&) = delete;

    // Whether the system refused a thread (the limit holds).
    bool isRefusing() const { return refused; }

private:
    // What the process maps now plus `room`, as the soft limit (the hard one stays: it could not be
    // raised again).
    static bool limitTo(std::size_t room)
    {
        rlimit bound{};
        getrlimit(RLIMIT_AS, &bound);
        bound.rlim_cur = static_cast<rlim_t>(statusKilobytes("VmSize")) * 1024 + room;
        return setrlimit(RLIMIT_AS, &bound) == 0;
    }

    std::mutex lock;
    std::condition_variable wake;
    bool released = false;
    bool refused = false;
    std::vector<std::thread> parked;
};

} // namespace HalixTest
