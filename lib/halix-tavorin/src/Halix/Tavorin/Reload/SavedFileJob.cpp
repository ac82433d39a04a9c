#include "SavedFileJob.h"

#include <Halix/Gpu/ImageDecoder.h>
#include <Halix/System/Exceptions.h>
#include <Halix/System/FileIdentity.h>
#include <Halix/System/ThreadStart.h>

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
    const auto prepare = [result, name, run, decodeFailure] {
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
    };
    try {
        done = startAsync(
            "halix-tavorin", "the preparation of a saved file",
            [result, prepare] {
                try {
                    prepare();
                } catch (...) {
                    // Memory ran out outside the task: the failure to tell, as the task's own.
                    result->failure = std::current_exception();
                }
            },
            name.c_str());
    } catch (const MemoryAllocationFailedException&) {
        result->failure = std::current_exception();
        done = std::future<void>();
    }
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
