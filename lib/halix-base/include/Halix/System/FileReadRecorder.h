#pragma once

#include <Halix/System/BaseExport.h>
#include <Halix/System/UString.h>

#include <vector>

namespace Halix {

// Notes the files a thread reads while a recorder is alive on it, each attributed to the owner
// that was set when it was read. Live reload uses it to learn which part, program or other piece
// of a demo depends on which file, without the loaders knowing about it: FileReader tells the
// current recorder of the thread about every file it opens.
//
// Recorders nest: a new one is the thread's current recorder until it is destroyed, then the one
// before it is again. Not copyable or movable (the thread keeps a pointer to it).
class HALIX_BASE_API FileReadRecorder {
public:
    // An opaque key chosen by whoever records; null stands for "the whole demo".
    using Owner = const void*;

    struct Read {
        Owner owner;
        UString path;
    };

    // A file a reader could not use while it went on without it (a model drawn untextured, text
    // without its font), and why.
    struct Failure {
        Owner owner;
        UString path;
        UString message;
    };

    FileReadRecorder();
    ~FileReadRecorder();
    FileReadRecorder(const FileReadRecorder&) = delete;
    FileReadRecorder& operator=(const FileReadRecorder&) = delete;

    // Every read in the order it happened (the same file again only once per owner).
    const std::vector<Read>& getReads() const;

    // Tells the thread's current recorder, if any and not paused, that `path` was read.
    static void noteRead(const UString& path);

    // Failures are noted only by a recorder that asks for them (live reload, which keeps the last
    // good version rather than a fallback); elsewhere the readers' fallbacks stand.
    void setNotesFailures(bool notes);
    const std::vector<Failure>& getFailures() const;
    // Tells the thread's current recorder, when it notes failures, that `path` could not be used
    // (`message` says so in full). True when it was noted: the caller then leaves the report to
    // whoever made the recorder; false when the caller's fallback stands and it reports as before.
    static bool noteFailure(const UString& path, const UString& message);

    // Adds to the text of a failure what only a caller further out knows: the maker of a demo's
    // part names the member of the demo file that names the file.
    class HALIX_BASE_API FailureNamer {
    public:
        virtual ~FailureNamer() = default;
        // `message` with the namer's words added, or `message` unchanged.
        virtual UString nameFailure(const UString& path, const UString& message) const = 0;
    };

    // Makes `namer` the thread's namer of failures while it lives, then restores the one before
    // it. Independent of recorders: it holds with or without one.
    class HALIX_BASE_API NamerScope {
    public:
        explicit NamerScope(const FailureNamer& namer);
        ~NamerScope();
        NamerScope(const NamerScope&) = delete;
        NamerScope& operator=(const NamerScope&) = delete;

    private:
        const FailureNamer* previous;
    };

    // The text of a failure about `path` as the thread's namer makes it (unchanged without one):
    // a reader uses it both for the failure it notes and for the ERROR line it logs.
    static UString nameFailure(const UString& path, const UString& message);

    // Attributes the reads to `owner` while it lives, then restores the owner before it. Does
    // nothing while the thread has no recorder.
    class HALIX_BASE_API OwnerScope {
    public:
        explicit OwnerScope(Owner owner);
        ~OwnerScope();
        OwnerScope(const OwnerScope&) = delete;
        OwnerScope& operator=(const OwnerScope&) = delete;

    private:
        FileReadRecorder* recorder;
        Owner previous;
    };

    // Reads are not recorded while it lives: a reader that tracks its own files (a shader program
    // made from files knows them and reloads itself) uses it.
    class HALIX_BASE_API Pause {
    public:
        Pause();
        ~Pause();
        Pause(const Pause&) = delete;
        Pause& operator=(const Pause&) = delete;
    };

private:
    FileReadRecorder* previousRecorder;
    Owner owner = nullptr;
    bool notesFailures = false;
    std::vector<Read> reads;
    std::vector<Failure> failures;
};

} // namespace Halix
