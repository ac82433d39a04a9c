/*
 * Runs the whole-reload file reads on a small pool of async workers that take file indices from
 * one shared atomic counter, so each file is read by one worker per run. start launches the pool
 * and resets the per-file done flags. isReady polls the futures and, once all are finished,
 * launches a new run if restart asked for one. wait loops on isReady and blocks on each future in
 * turn. The workers hold their own copy of the shared_ptr to Shared, so the file list, counter and
 * flags stay alive for them for as long as they run.
 */
#include "Halix/Tavorin/Reload/WholeReloadFiles.h"

#include <Halix/System/Exceptions.h>
#include <Halix/System/FileIdentity.h>
#include <Halix/System/ThreadStart.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <utility>

namespace Halix {

namespace {

// How often a file written while it is read is read again before it is left to its part.
constexpr int readsOfAFileWritten = 3;

} // namespace

struct WholeReloadFiles::Shared {
    explicit Shared(std::vector<File> files)
        : files(std::move(files))
        , done(std::make_unique<std::atomic<bool>[]>(this->files.size()))
    {
    }

    std::vector<File> files;
    // Index of the next file to hand out; workers take indices with next++, and any index at or
    // past files.size() ends that worker's loop.
    std::atomic<size_t> next{0};
    // By the index of the file: read in the run under way.
    std::unique_ptr<std::atomic<bool>[]> done;
};

WholeReloadFiles::WholeReloadFiles(std::vector<File> files, size_t workers)
    : shared(std::make_shared<Shared>(std::move(files)))
    , workers(std::max<size_t>(workers, 1))
{
    for (size_t i = 0; i < shared->files.size(); ++i) {
        // A duplicate name keeps its first index, since emplace does not overwrite an existing
        // key.
        indexOf.emplace(shared->files[i].name, i);
    }
    start();
}

WholeReloadFiles::~WholeReloadFiles()
{
    running.clear();
}

void WholeReloadFiles::start()
{
    restartWanted = false;
    running.clear();
    shared->next = 0;
    for (size_t i = 0; i < shared->files.size(); ++i) {
        shared->done[i] = false;
    }
    // No more workers than files: with 2 files and 4 workers only 2 start, and with no files none
    // start, so isReady reports true at once.
    const size_t count = std::min(workers, shared->files.size());
    try {
        for (size_t i = 0; i < count; ++i) {
            running.push_back(startAsync("halix-tavorin", "a reload's file reader", [work = shared] {
                for (size_t file = work->next++; file < work->files.size(); file = work->next++) {
                    const File& task = work->files[file];
                    try {
                        // Reads again while the file changes under the read. A file missing before
                        // the read, or unchanged after it, ends the loop. One whose identity
                        // differs, or that can no longer be read, is read again, up to three reads
                        // in all.
                        for (int read = 0; read < readsOfAFileWritten; ++read) {
                            FileIdentity before;
                            const bool existed = FileIdentity::read(task.name, before);
                            task.task(task.name);
                            FileIdentity after;
                            if (!existed || (FileIdentity::read(task.name, after) && after == before)) {
                                break;
                            }
                        }
                    } catch (...) {
                        // Memory ran out, say: the part reads the file itself and tells what it meets.
                    }
                    // Set even when every read threw, so isPrepared stops holding the part back
                    // and the part loads the file itself.
                    work->done[file] = true;
                }
            }));
        }
    } catch (const MemoryAllocationFailedException&) {
        // The workers started share the files; without any, every file is left to its part.
        if (running.empty()) {
            for (size_t i = 0; i < shared->files.size(); ++i) {
                shared->done[i] = true;
            }
        }
    }
}

void WholeReloadFiles::restart()
{
    restartWanted = true;
}

bool WholeReloadFiles::isReady()
{
    for (const std::future<void>& worker : running) {
        if (worker.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            return false;
        }
    }
    if (restartWanted) {
        start();
        // A new run has just started, so it is ready only if no worker could start, as with no
        // files or no memory for any worker.
        return running.empty();
    }
    return true;
}

bool WholeReloadFiles::isPrepared(const UString& file) const
{
    const auto found = indexOf.find(file);
    // Unknown names count as prepared; a pending restart makes every known file unprepared until
    // the new run is under way.
    return found == indexOf.end() || (!restartWanted && shared->done[found->second]);
}

void WholeReloadFiles::wait()
{
    while (!isReady()) {
        for (const std::future<void>& worker : running) {
            worker.wait();
        }
    }
}

const std::vector<WholeReloadFiles::File>& WholeReloadFiles::getFiles() const
{
    return shared->files;
}

} // namespace Halix
