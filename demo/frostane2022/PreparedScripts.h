#pragma once

#include "frostane2022/EgaJsScript.h"

#include <Halix/System/UString.h>

#include <memory>

namespace Halix {

// EgaJs scripts compiled ahead on another thread: live reload compiles a saved script on a worker
// while the part goes on running the last good one, and the part made again takes the compiled
// heap instead of compiling in the frame. A script (or the failure of its compile) is handed out
// once, to a part made from the same file (any spelling, links followed) while it has the size
// and modification time it had when it was read; every other part compiles its script as usual.
// Thread-safe.
class PreparedScripts
{
public:
    // Reads and compiles the script file `path` on the calling thread and keeps the heap, or the
    // compile's failure (naming `function`), replacing what was kept for the file. Keeps nothing
    // when the file cannot be read or was written while it was: the part then says why.
    static void prepare(const UString& path, const char* function);
    // The script compiled from `path` as it is now, now the caller's, to be attached to its
    // framebuffer; null when none fits the file. Throws what the compile threw.
    static std::unique_ptr<EgaJsScript> take(const UString& path);
    // Drops what is kept for `path`, if anything.
    static void forget(const UString& path);
};

} // namespace Halix
