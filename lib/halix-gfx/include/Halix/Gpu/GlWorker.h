#pragma once

#include <Halix/Window/GfxExport.h>

#include <cstdint>
#include <functional>
#include <future>
#include <memory>

namespace Halix {

// A thread with an OpenGL context of its own that shares its objects (textures, buffers,
// programs, fences) with a window's context: work that holds the driver long, such as the
// allocation and filling of a large texture, runs there while the window's thread goes on
// drawing. Jobs run one at a time in the order given.
//
// GL's rule for objects of shared contexts holds: what a job made or changed may be used on the
// window's thread only once that thread has seen a fence the job set signal (glFenceSync then
// glFlush in the job, glClientWaitSync with a zero timeout on the window's thread), and the object
// is bound there afresh. Objects a job makes belong to the window's context generation
// (GlContext), which is current on the worker's thread: the window's thread deletes them.
//
// Made by the window (IWindowOpengl::createGlWorker) on its thread; used and destroyed there.
class HALIX_GFX_API GlWorker
{
public:
    // Takes the hidden window and context made to share the window's (platform handles), whose
    // objects are those of `generation`, and starts the thread, which makes the context current;
    // throws ErrorException (having destroyed both) when it cannot, MemoryAllocationFailedException
    // when the thread cannot start.
    GlWorker(void* sharedWindow, void* sharedContext, uint64_t generation);
    // Lets the job under way finish, drops those not started (their futures then hold
    // std::future_error), ends the thread and destroys the context and its window.
    ~GlWorker();
    GlWorker(const GlWorker&) = delete;
    GlWorker& operator=(const GlWorker&) = delete;

    // Runs `job` on the worker's thread after the jobs given before; the future gets what it
    // throws.
    std::future<void> run(std::function<void()> job);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Halix
