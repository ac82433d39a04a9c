#pragma once

#include <Halix/Window/GfxExport.h>

#include <cstdint>

namespace Halix {

// A fence in the GL command stream: set on a GlWorker after the commands that made or changed
// objects, then asked on the window's thread, which may use those objects once it has signalled
// (GL's rule for objects of shared contexts). Move-only; deleted, when not empty, while its
// context generation is current (GlContext), and otherwise forgotten.
class HALIX_GFX_API GlFence
{
public:
    GlFence() = default;
    ~GlFence();
    GlFence(GlFence&& other) noexcept;
    GlFence& operator=(GlFence&& other) noexcept;
    GlFence(const GlFence&) = delete;
    GlFence& operator=(const GlFence&) = delete;

    // Sets the fence after the commands given so far on this thread's context and flushes them,
    // so that it signals without further commands here.
    void set();
    // Whether it is set and not seen signalled yet.
    bool isPending() const;
    // Looks without waiting; once seen signalled the fence is deleted and no longer pending.
    bool hasSignalled();
    void reset();

private:
    void* sync = nullptr;
    uint64_t generation = 0;
};

} // namespace Halix
