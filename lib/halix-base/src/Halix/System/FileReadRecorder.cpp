/*
 * Collects, per thread, the paths read and optionally the read failures while a recorder lives,
 * tagging each with the current owner. Recorders, namers and owners nest as scopes: each
 * constructor saves the thread's current value and its destructor restores it, so scopes must end
 * in reverse order. Pause suppresses read notes only, not failures.
 */
#include <Halix/System/FileReadRecorder.h>

namespace Halix {

namespace {

thread_local FileReadRecorder* currentRecorder = nullptr;
thread_local int pauseDepth = 0;
thread_local const FileReadRecorder::FailureNamer* currentNamer = nullptr;

} // namespace

FileReadRecorder::FileReadRecorder()
    : previousRecorder(currentRecorder)
{
    currentRecorder = this;
}

FileReadRecorder::~FileReadRecorder()
{
    currentRecorder = previousRecorder;
}

const std::vector<FileReadRecorder::Read>& FileReadRecorder::getReads() const
{
    return reads;
}

void FileReadRecorder::noteRead(const UString& path)
{
    FileReadRecorder* recorder = currentRecorder;
    // Reads while paused, or with no recorder on this thread, go unrecorded.
    if (recorder == nullptr || pauseDepth > 0) {
        return;
    }
    // A linear scan drops a repeat of the same path for the same owner; the same path under
    // another owner is kept.
    for (const Read& read : recorder->reads) {
        if (read.owner == recorder->owner && read.path == path) {
            return;
        }
    }
    recorder->reads.push_back(Read{recorder->owner, path});
}

void FileReadRecorder::setNotesFailures(bool notes)
{
    notesFailures = notes;
}

const std::vector<FileReadRecorder::Failure>& FileReadRecorder::getFailures() const
{
    return failures;
}

bool FileReadRecorder::noteFailure(const UString& path, const UString& message)
{
    FileReadRecorder* recorder = currentRecorder;
    // False tells the caller the failure was not recorded, either for lack of a recorder or
    // because it does not note failures.
    if (recorder == nullptr || !recorder->notesFailures) {
        return false;
    }
    recorder->failures.push_back(Failure{recorder->owner, path, message});
    return true;
}

FileReadRecorder::NamerScope::NamerScope(const FailureNamer& namer) : previous(currentNamer)
{
    currentNamer = &namer;
}

FileReadRecorder::NamerScope::~NamerScope()
{
    currentNamer = previous;
}

UString FileReadRecorder::nameFailure(const UString& path, const UString& message)
{
    const FailureNamer* namer = currentNamer;
    return namer != nullptr ? namer->nameFailure(path, message) : message;
}

FileReadRecorder::OwnerScope::OwnerScope(Owner owner)
    : recorder(currentRecorder)
    , previous(recorder != nullptr ? recorder->owner : nullptr)
{
    // With no recorder on the thread the scope does nothing, and its destructor checks the same
    // saved pointer.
    if (recorder != nullptr) {
        recorder->owner = owner;
    }
}

FileReadRecorder::OwnerScope::~OwnerScope()
{
    if (recorder != nullptr) {
        recorder->owner = previous;
    }
}

FileReadRecorder::Pause::Pause()
{
    ++pauseDepth;
}

FileReadRecorder::Pause::~Pause()
{
    --pauseDepth;
}

} // namespace Halix
