/*
 * Wraps a GL sync object that signals once the commands issued before it have finished. It records
 * the context generation it was made in so the sync is deleted only in that context.
 */
#include <Halix/Gpu/GlFence.h>

#include <Halix/Gpu/GlContext.h>

#include <epoxy/gl.h>

#include <utility>

namespace Halix {

GlFence::~GlFence()
{
    reset();
}

GlFence::GlFence(GlFence&& other) noexcept
{
    *this = std::move(other);
}

GlFence& GlFence::operator=(GlFence&& other) noexcept
{
    // Swapping leaves this fence's previous sync in other, where other's destructor or next set
    // resets it.
    std::swap(sync, other.sync);
    std::swap(generation, other.generation);
    return *this;
}

void GlFence::set()
{
    reset();
    sync = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    generation = GlContext::getCurrent();
    // The flush sends the fence to the GPU so a later zero-timeout poll can see it signal.
    glFlush();
}

bool GlFence::isPending() const
{
    return sync != nullptr;
}

bool GlFence::hasSignalled()
{
    if (sync == nullptr) {
        return true;
    }
    // A zero timeout only polls; once signalled the sync is released, so later calls return true
    // without touching GL.
    const GLenum status = glClientWaitSync(static_cast<GLsync>(sync), 0, 0);
    if (status != GL_ALREADY_SIGNALED && status != GL_CONDITION_SATISFIED) {
        return false;
    }
    reset();
    return true;
}

void GlFence::reset()
{
    if (sync != nullptr && GlContext::isAliveAndCurrent(generation)) {
        glDeleteSync(static_cast<GLsync>(sync));
    }
    sync = nullptr;
}

} // namespace Halix
