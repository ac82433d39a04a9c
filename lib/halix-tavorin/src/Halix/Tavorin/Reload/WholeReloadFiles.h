#pragma once
// Internal to libhalix-tavorin.

#include "Halix/Tavorin/Reload/SavedFileJob.h"

#include <Halix/System/UString.h>

#include <cstddef>
#include <future>
#include <map>
#include <memory>
#include <vector>

namespace Halix {

// The files of a whole reload read on worker threads ahead of the making of the new parts, while
// the old demo plays on (pictures decoded, models and scripts parsed): a part is made once the
// files it read before are, and takes what was prepared instead of doing that work in the frame. A few workers share the files, each
// taking the next one not started, so that neither a thread per file is started nor a worker
// waits for the frame to be given the next.
//
// A file written while it was read is read again (a few times at most); one that cannot be
// prepared is left to the part that uses it, whose own load says why. The frame only looks
// (isReady); reloadAll waits.
class WholeReloadFiles {
public:
    struct File {
        UString name;
        SavedFileJob::Task task;
    };

    // Starts `workers` threads (one at least) on `files`.
    WholeReloadFiles(std::vector<File> files, size_t workers);
    // Waits for the workers.
    ~WholeReloadFiles();
    WholeReloadFiles(const WholeReloadFiles&) = delete;
    WholeReloadFiles& operator=(const WholeReloadFiles&) = delete;

    // Every file is read again (a newer F5 or save): once the workers under way are done, they
    // start over.
    void restart();
    // Tells, without waiting, whether every file is read as it is now.
    bool isReady();
    // Whether `file` is read as it is now, or is none of the files here.
    bool isPrepared(const UString& file) const;
    // Waits until isReady.
    void wait();
    const std::vector<File>& getFiles() const;

private:
    struct Shared;
    void start();

    std::shared_ptr<Shared> shared;
    // Each file's index.
    std::map<UString, size_t> indexOf;
    std::vector<std::future<void>> running;
    size_t workers = 1;
    bool restartWanted = false;
};

} // namespace Halix
