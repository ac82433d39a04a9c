#pragma once
// Internal to libhalix-tavorin.

#include <Halix/System/UString.h>

#include <exception>
#include <functional>
#include <future>
#include <memory>

namespace Halix {

// The reading of one saved file on a worker thread ahead of the rebuild of what uses it (a picture
// decoded, a font's atlases built, a model or demo file parsed). The frame only looks at it: it
// never waits for the job, and nothing the job does is repeated on the frame's thread.
//
// A job whose file is written again while it runs cannot be trusted (what it read may be neither
// version): the job says so (isChanged), as it does when a newer save was reported meanwhile
// (setStale); either way it is started again rather than taken. A task that throws fails the job
// with what it threw (the error the file's users would give); a picture that cannot be decoded is
// decoded again on the worker for that error. Either way the failure is reported without a read
// in the frame.
class SavedFileJob {
public:
    // Returns false when nothing was prepared (the file cannot be used, or was written meanwhile);
    // throws the error its users would give for a file they cannot use.
    using Task = std::function<bool(const UString& file)>;

    // Starts `task` on `file` on a worker thread; `picture` files get the error of a failed decode.
    SavedFileJob(const UString& file, Task task, bool picture);
    SavedFileJob(SavedFileJob&&) = default;
    SavedFileJob& operator=(SavedFileJob&&) = default;

    const UString& getFile() const;
    bool isPicture() const;
    // The worker is done (never blocks).
    bool isDone() const;
    // The job is run again from the start on the file as it is now.
    void restart();
    // A newer save of the file was reported while the job ran: its result is not taken.
    void setStale();
    // Once done: the file was written again while it was read, or a newer save came.
    bool isChanged() const;
    // Once done: the task threw or the picture could not be decoded, and why (null otherwise).
    std::exception_ptr getFailure() const;

private:
    struct Outcome {
        bool changed = false;
        std::exception_ptr failure;
    };

    UString file;
    Task task;
    bool picture = false;
    bool stale = false;
    std::shared_ptr<Outcome> outcome;
    std::future<void> done;
};

} // namespace Halix
