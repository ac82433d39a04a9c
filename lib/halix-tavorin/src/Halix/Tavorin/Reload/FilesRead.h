#pragma once
// Internal to libhalix-tavorin.

#include <Halix/System/FileReadRecorder.h>
#include <Halix/System/UString.h>

#include <cstddef>
#include <functional>
#include <vector>

namespace Halix {

// A file an owner read: a part (the part's object is the owner), the scenes, the post-processing,
// the overlay, the music, the beats, or the whole demo.
struct FileDependency {
    FileReadRecorder::Owner owner;
    UString file;
};

// Which files each owner read, by canonical name: a rebuild records what it reads here (keeping
// the files of a build that succeeded), what it replaces forgets its owner, and a saved file
// rebuilds the owners that read it. Also the files read by the rebuild under way, whose errors a
// rebuild that succeeds clears.
class FilesRead {
public:
    using Owner = FileReadRecorder::Owner;
    using Dependency = FileDependency;

    // Told of every file read, under the name it was read by and its canonical one.
    class Names {
    public:
        virtual void read(const UString& spelled, const UString& file) = 0;

    protected:
        ~Names() = default;
    };

    explicit FilesRead(Names& names);

    // Owners that are not parts; the demo's stands for a read outside all the others.
    static Owner demoOwner();
    static Owner scenesOwner();
    static Owner postFxOwner();
    static Owner overlayOwner();
    static Owner musicOwner();
    static Owner beatsOwner();

    // The file's canonical name, or `path` itself when it has none.
    static UString canonical(const UString& path);
    // Throws the first file `recording` noted as unusable: what was built with a fallback in its
    // place is not taken.
    static void throwFirstFailure(const FileReadRecorder& recording);

    // What `reads` recorded while the demo was created; a read without an owner is the demo's.
    // Each owner's file is kept once.
    void addReads(const FileReadRecorder& reads);
    // What recordBuild kept, once the build is taken.
    void add(const std::vector<Dependency>& reads);
    void forgetOwner(Owner owner);
    // Runs `build` with its reads attributed to `owner` and added to `reads`; throws when it read
    // a file it could not use (it went on with a fallback).
    void recordBuild(Owner owner, const std::function<void()>& build, std::vector<Dependency>& reads);
    void keepReads(const FileReadRecorder& recording, std::vector<Dependency>& reads);
    // Whether any owner read `file` (a canonical name).
    bool isRead(const UString& file) const;
    // The files `which` picks among those read by an owner that also read `file`, each once.
    std::vector<UString> readWith(const UString& file, const std::function<bool(const UString&)>& which) const;
    const std::vector<Dependency>& get() const;
    size_t size() const;

    // Canonical names of the files read by the rebuild under way.
    void clearLoaded();
    void noteLoaded(const UString& file);
    const std::vector<UString>& getLoaded() const;

private:
    Names& names;
    std::vector<Dependency> dependencies;
    std::vector<UString> loadedNow;
};

} // namespace Halix
