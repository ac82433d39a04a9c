#include "SavedFileJob.h"

#include <Halix/Gpu/ImageDecoder.h>
#include <Halix/System/FileIdentity.h>

#include <chrono>
#include <utility>

namespace Halix {

namespace {

// The largest side a prepared picture may have, and the one its failure is checked against: the
// largest texture side drivers give.
constexpr int largestSide = 16384;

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
