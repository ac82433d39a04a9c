#pragma once
// Internal to libhalix-tavorin.

#include "Halix/Tavorin/Reload/ReloadOutcomes.h"

#include <Halix/System/UString.h>

#include <chrono>
#include <future>
#include <memory>
#include <vector>

namespace Halix {

class GlWorker;
class ShaderProgram;

// The programs made from a saved shader file compiled and linked on the GL worker, taking the
// place of the old ones (which are drawn until then) once done. The frame only looks at what is
// under way, and allocates nothing while it waits.
class ShaderCompiles {
public:
    // The linked programs made from `file` (a canonical name), as vertex or fragment file.
    static std::vector<ShaderProgram*> programsMadeFrom(const UString& file);

    ShaderCompiles() = default;
    // The GL worker is gone first (its owner ends it): the programs made there go here.
    ~ShaderCompiles();
    ShaderCompiles(const ShaderCompiles&) = delete;
    ShaderCompiles& operator=(const ShaderCompiles&) = delete;

    // Starts the compiling of the programs made from `file` on `worker`; false when no linked
    // program is made from it.
    bool start(GlWorker& worker, const UString& file);
    // Once a frame: the programs compiled take their places, and what failed goes to `outcomes`.
    void update(ReloadOutcomes& outcomes);

private:
    struct Compiled;
    struct Compiling {
        UString file;
        std::chrono::steady_clock::time_point started;
        std::shared_ptr<Compiled> compiled;
        std::future<void> done;
    };

    // Saved shader files whose programs are compiled and linked on the GL worker.
    std::vector<Compiling> compiling;
};

} // namespace Halix
