#include "Halix/Tavorin/Reload/SavedFileJob.h"

#include <Halix/Gpu/ImageDecoder.h>
#include <Halix/System/FileIdentity.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <utility>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Halix {

namespace {

// The largest side a prepared picture may have, and the one its failure is checked against: the
// largest texture side drivers give.
constexpr int largestSide = 16384;

// A job's thread (and the threads it starts, an atlas build's) gives way to the frame's where both
// want a core, on a loaded machine or a small one: the job takes longer rather than the frame. Ten
// steps nicer than the program (at most 19); the thread is the job's own, and the setting ends
// with it.
void giveWayToTheFrame()
{
    const id_t thread = static_cast<id_t>(syscall(SYS_gettid));
    errno = 0;
    const int now = getpriority(PRIO_PROCESS, thread);
    if (errno == 0) {
        setpriority(PRIO_PROCESS, thread, std::min(now + 10, 19));
    }
}

} // namespace

SavedFileJob::SavedFileJob(const UString& file, Task task, bool picture)
    : file(file)
    , task(task)
    , picture(picture)
{
    restart();
}

const UString& SavedFileJob::getFile() const
{
    return file;
}

bool SavedFileJob::isPicture() const
{
    return picture;
}

bool SavedFileJob::isDone() const
{
    return !done.valid() || done.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

void SavedFileJob::restart()
{
    stale = false;
    auto result = std::make_shared<Outcome>();
    outcome = result;
    const UString name = file;
    const Task run = task;
    const bool decodeFailure = picture;
    done = std::async(std::launch::async, [result, name, run, decodeFailure] {
        giveWayToTheFrame();
        FileIdentity before;
        const bool existed = FileIdentity::read(name, before);
        bool prepared = false;
        std::exception_ptr thrown;
        try {
            prepared = run(name);
        } catch (...) {
            thrown = std::current_exception();
        }
        FileIdentity after;
        // A file that was not there is not "changed": its absence is the failure to report.
        result->changed = existed && (!FileIdentity::read(name, after) || !(after == before));
        if (thrown && !result->changed) {
            result->failure = thrown;
            return;
        }
        if (prepared || result->changed || !decodeFailure) {
            return;
        }
        try {
            ImageDecoder::decode(name, 0, largestSide);
        } catch (...) {
            result->failure = std::current_exception();
        }
        FileIdentity last;
        if (existed && (!FileIdentity::read(name, last) || !(last == before))) {
            // Failed on a version that is already gone.
            result->changed = true;
            result->failure = nullptr;
        }
    });
}

void SavedFileJob::setStale()
{
    stale = true;
}

bool SavedFileJob::isChanged() const
{
    return stale || outcome->changed;
}

std::exception_ptr SavedFileJob::getFailure() const
{
    return outcome->failure;
}

} // namespace Halix
