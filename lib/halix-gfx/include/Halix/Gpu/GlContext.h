#pragma once

#include <Halix/Window/GfxExport.h>

#include <cstdint>

namespace Halix {

// Generations of OpenGL contexts. Every window context gets a new generation number when it is
// created; it ends when the window closes. A GPU object records the generation it was made in and
// deletes its GL names only while that generation is alive and current; otherwise it just forgets
// them (a texture can outlive the context it was made in). Which generation is current is known
// per thread: a GlWorker's thread has the generation of the window whose objects its context
// shares. Generations begin and end on the window's thread.
class HALIX_GFX_API GlContext
{
public:
    // 0 is never a generation: objects made without a context record it.
    static constexpr uint64_t None = 0;

    // A new generation, alive and current.
    static uint64_t begin();
    // Ends a generation; no longer current.
    static void end(uint64_t generation);
    // Records which generation's context the window made current (None: no context current).
    static void setCurrent(uint64_t generation);
    static uint64_t getCurrent();
    static bool isAlive(uint64_t generation);
    // Alive and current: GL names of that generation may be deleted now.
    static bool isAliveAndCurrent(uint64_t generation);
};

} // namespace Halix
