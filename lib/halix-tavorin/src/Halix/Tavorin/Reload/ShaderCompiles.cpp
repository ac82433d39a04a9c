/*
 * Recompiles, on the GL worker, the shader programs made from a saved shader file and swaps the
 * results into the live programs during the frame. start copies the file names and bound
 * attributes of every linked program reading the file into a shared Compiled record, drops any
 * compile of the same file still pending, and queues the compile on the worker. update polls each
 * entry without blocking; once both the worker's future and the fence are done, it reports the
 * failure or gives each unchanged program its reloaded copy, reports the loaded files and logs the
 * time.
 */
#include "Halix/Tavorin/Reload/ShaderCompiles.h"

#include "Halix/Tavorin/Reload/FilesRead.h"

#include <Halix/Gpu/GlFence.h>
#include <Halix/Gpu/GlWorker.h>
#include <Halix/Render/LiveShaderPrograms.h>
#include <Halix/Render/ShaderProgram.h>
#include <Halix/System/Logger.h>

#include <algorithm>
#include <cstdint>

namespace Halix {

namespace {

const char* const component = "halix-tavorin";

} // namespace

// What the GL worker made of a saved shader file: a program for each program made from it, in
// the order of `programs`, or the failure; complete once the fence has signalled.
struct ShaderCompiles::Compiled {
    std::vector<ShaderProgram*> programs;
    std::vector<UString> vertexFiles;
    std::vector<UString> fragmentFiles;
    // One entry per program, in the same order; the worker reads these copies rather than the live
    // programs.
    std::vector<uint32_t> attributes;
    // Filled in parallel with programs: made[p] is the reloaded copy for programs[p].
    std::vector<std::unique_ptr<ShaderProgram>> made;
    std::exception_ptr failure;
    GlFence fence;
};

std::vector<ShaderProgram*> ShaderCompiles::programsMadeFrom(const UString& file)
{
    std::vector<ShaderProgram*> programs;
    for (ShaderProgram* program : LiveShaderPrograms::get()) {
        // Compares canonical names, so `file` must already be canonical to match.
        if (program->isLinked() && (FilesRead::canonical(program->getVertexFileName()) == file ||
                                    FilesRead::canonical(program->getFragmentFileName()) == file)) {
            programs.push_back(program);
        }
    }
    return programs;
}

ShaderCompiles::~ShaderCompiles() = default;

bool ShaderCompiles::start(GlWorker& worker, const UString& file)
{
    // Shared by the worker's job and the entry in compiling, so dropping the entry early does not
    // free what the worker still writes.
    auto compiled = std::make_shared<Compiled>();
    compiled->programs = programsMadeFrom(file);
    for (const ShaderProgram* program : compiled->programs) {
        compiled->vertexFiles.push_back(program->getVertexFileName());
        compiled->fragmentFiles.push_back(program->getFragmentFileName());
        compiled->attributes.push_back(program->getBoundAttributes());
    }
    if (compiled->programs.empty()) {
        return false;
    }
    // A save while the last one compiles: the newer one is taken.
    compiling.erase(std::remove_if(compiling.begin(), compiling.end(), [&file](const Compiling& c) { return c.file == file; }),
                    compiling.end());
    std::future<void> done = worker.run([compiled] {
        try {
            for (size_t i = 0; i < compiled->programs.size(); ++i) {
                compiled->made.push_back(ShaderProgram::compileReload(compiled->vertexFiles[i], compiled->fragmentFiles[i],
                                                                      compiled->attributes[i]));
            }
            // Set only after every program is compiled, so update takes the results once the GPU
            // has finished the worker's commands.
            compiled->fence.set();
        } catch (...) {
            // Partly made programs are dropped so that none of them is taken.
            compiled->made.clear();
            compiled->failure = std::current_exception();
        }
    });
    compiling.push_back(Compiling{file, std::chrono::steady_clock::now(), compiled, std::move(done)});
    return true;
}

void ShaderCompiles::update(ReloadOutcomes& outcomes)
{
    for (size_t i = 0; i < compiling.size();) {
        Compiling& started = compiling[i];
        // Both conditions are needed: a ready future means the job ran, and a signalled fence
        // means its GL work is complete.
        if (started.done.wait_for(std::chrono::seconds(0)) != std::future_status::ready ||
            !started.compiled->fence.hasSignalled()) {
            ++i;
            continue;
        }
        Compiled& compiled = *started.compiled;
        // A copy, because the entry is erased at the end of this pass.
        const UString file = started.file;
        if (compiled.failure) {
            outcomes.fail(file, compiled.failure);
        } else {
            const std::vector<ShaderProgram*>& live = LiveShaderPrograms::get();
            int programs = 0;
            std::vector<UString> loaded;
            for (size_t p = 0; p < compiled.programs.size(); ++p) {
                ShaderProgram* program = compiled.programs[p];
                // One destroyed, or made anew from other files, meanwhile is left alone.
                if (std::find(live.begin(), live.end(), program) == live.end() || !program->isLinked() ||
                    !(program->getVertexFileName() == compiled.vertexFiles[p]) ||
                    !(program->getFragmentFileName() == compiled.fragmentFiles[p])) {
                    continue;
                }
                program->takeReloaded(*compiled.made[p]);
                loaded.push_back(FilesRead::canonical(compiled.vertexFiles[p]));
                loaded.push_back(FilesRead::canonical(compiled.fragmentFiles[p]));
                ++programs;
            }
            // Reported even when no program was taken, for example when every program was
            // destroyed in the meantime.
            outcomes.loaded(file);
            for (const UString& name : loaded) {
                outcomes.loaded(name);
            }
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started.started).count();
            // The time is rounded to whole milliseconds: 12.4 ms logs as 12, and 12.5 ms logs as
            // 13.
            LOG_INFO(component, "Reloaded " << file << " (" << programs << (programs == 1 ? " shader program" : " shader programs")
                                            << ") in " << static_cast<int64_t>(ms + 0.5) << " ms");
        }
        // i is not advanced, because the next entry moves into slot i.
        compiling.erase(compiling.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

} // namespace Halix
