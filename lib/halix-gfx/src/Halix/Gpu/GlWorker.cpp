/*
 * Runs jobs on a dedicated thread that holds a shared OpenGL context. The constructor starts the
 * thread and waits for it to report whether the context could be made current; if not, it destroys
 * the window and context and throws. run queues a job and returns a future for it. The destructor
 * drops queued jobs, stops the thread and destroys the window and context. The worker adopts the
 * given context generation, so objects made on it see their context as current.
 */
#include <Halix/Gpu/GlWorker.h>

#include <Halix/Gpu/GlContext.h>
#include <Halix/System/Exceptions.h>
#include <Halix/System/ThreadStart.h>

#include "platform/sdl3/sdl3_platform.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace Halix {

struct GlWorker::Impl
{
    SDL_Window* window = nullptr;
    void* context = nullptr;
    uint64_t generation = GlContext::None;
    std::mutex lock;
    std::condition_variable wake;
    std::deque<std::packaged_task<void()>> jobs;
    bool stopping = false;
    std::thread thread;

    // Sets started exactly once, before the loop, because the constructor blocks on it.
    void work(std::promise<bool>& started)
    {
        const bool current = Sdl3::makeCurrent(window, context);
        if (!current) {
            Sdl3::endThread();
            started.set_value(false);
            return;
        }
        started.set_value(true);
        GlContext::setCurrent(generation);
        for (;;) {
            std::packaged_task<void()> job;
            {
                std::unique_lock<std::mutex> guard(lock);
                // Stopping takes precedence over pending jobs. Each job runs outside the lock, so
                // run can queue more in the meantime.
                wake.wait(guard, [this] { return stopping || !jobs.empty(); });
                if (stopping) {
                    break;
                }
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            // An exception thrown by a job is stored in its future by packaged_task rather than
            // propagating here.
            job();
        }
        GlContext::setCurrent(GlContext::None);
        Sdl3::makeCurrent(window, nullptr);
        Sdl3::endThread();
    }
};

GlWorker::GlWorker(void* sharedWindow, void* sharedContext, uint64_t generation)
    : impl(std::make_unique<Impl>())
{
    impl->window = static_cast<SDL_Window*>(sharedWindow);
    impl->context = sharedContext;
    impl->generation = generation;
    std::promise<bool> started;
    std::future<bool> current = started.get_future();
    try {
        impl->thread = startThread("halix-3d", "the OpenGL worker thread", [this, &started] { impl->work(started); });
    } catch (...) {
        // If the thread cannot be started, the window and context handed over are destroyed before
        // rethrowing.
        Sdl3::destroyWindow(impl->window, impl->context);
        throw;
    }
    // Blocks until work has tried to make the context current; on failure that thread has already
    // returned, so join does not hang.
    if (!current.get()) {
        impl->thread.join();
        Sdl3::destroyWindow(impl->window, impl->context);
        throw ErrorException("halix-3d", "Cannot make a shared OpenGL context current on a worker thread",
                             __PRETTY_FUNCTION__, __FILE__, __LINE__, "");
    }
}

GlWorker::~GlWorker()
{
    {
        const std::lock_guard<std::mutex> guard(impl->lock);
        impl->stopping = true;
        // Cleared tasks are destroyed without running, so their futures report a broken promise.
        impl->jobs.clear();
    }
    impl->wake.notify_one();
    impl->thread.join();
    Sdl3::destroyWindow(impl->window, impl->context);
}

std::future<void> GlWorker::run(std::function<void()> job)
{
    std::packaged_task<void()> task(std::move(job));
    std::future<void> done = task.get_future();
    {
        const std::lock_guard<std::mutex> guard(impl->lock);
        impl->jobs.push_back(std::move(task));
    }
    impl->wake.notify_one();
    return done;
}

} // namespace Halix
