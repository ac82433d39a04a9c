/*
 * Tracks which files each owner read, as owner and canonical-name pairs, plus the files read by
 * the rebuild under way. A build runs through recordBuild under its owner's recording, which
 * throws on the first unusable file and otherwise appends the reads to the caller's list. Once
 * that build is taken, the caller forgets the owner and adds the list. Each read is also reported
 * to Names with its spelled and canonical names.
 */
#include "FilesRead.h"

#include <Halix/System/Exceptions.h>
#include <Halix/System/FileWatcher.h>

#include <algorithm>
#include <utility>

namespace Halix {

namespace {

const char* const component = "halix-tavorin";

// Each owner is the address of its own object; the values are never read, only the addresses
// compared.
const char ownerDemo = 0;
const char ownerScenes = 0;
const char ownerPostFx = 0;
const char ownerOverlay = 0;
const char ownerMusic = 0;
const char ownerBeats = 0;

} // namespace

FilesRead::FilesRead(Names& names)
    : names(names)
{
}

FilesRead::Owner FilesRead::demoOwner()
{
    return &ownerDemo;
}

FilesRead::Owner FilesRead::scenesOwner()
{
    return &ownerScenes;
}

FilesRead::Owner FilesRead::postFxOwner()
{
    return &ownerPostFx;
}

FilesRead::Owner FilesRead::overlayOwner()
{
    return &ownerOverlay;
}

FilesRead::Owner FilesRead::musicOwner()
{
    return &ownerMusic;
}

FilesRead::Owner FilesRead::beatsOwner()
{
    return &ownerBeats;
}

UString FilesRead::canonical(const UString& path)
{
    const UString name = FileWatcher::canonicalPath(path);
    // When FileWatcher gives no canonical name, the path as given is used, so an unresolved file
    // is still matched by its spelling.
    return name.isEmpty() ? path : name;
}

void FilesRead::throwFirstFailure(const FileReadRecorder& recording)
{
    if (!recording.getFailures().empty()) {
        // Only the first failure's message is thrown; any later failures are dropped.
        throw ErrorException(component, recording.getFailures().front().message.c_str(), __PRETTY_FUNCTION__,
                             __FILE__, __LINE__, "");
    }
}

void FilesRead::addReads(const FileReadRecorder& reads)
{
    for (const FileReadRecorder::Read& read : reads.getReads()) {
        Dependency dependency{read.owner != nullptr ? read.owner : &ownerDemo, canonical(read.path)};
        names.read(read.path, dependency.file);
        loadedNow.push_back(dependency.file);
        // Duplicates are dropped per owner: a part reading one picture twice keeps one entry,
        // while two parts reading it keep two. loadedNow gets every read, repeats included.
        const bool known = std::any_of(dependencies.begin(), dependencies.end(), [&](const Dependency& d) {
            return d.owner == dependency.owner && d.file == dependency.file;
        });
        if (!known) {
            dependencies.push_back(std::move(dependency));
        }
    }
}

void FilesRead::add(const std::vector<Dependency>& reads)
{
    // Appends without the duplicate check that addReads makes.
    dependencies.insert(dependencies.end(), reads.begin(), reads.end());
}

void FilesRead::forgetOwner(Owner owner)
{
    dependencies.erase(std::remove_if(dependencies.begin(), dependencies.end(),
                                      [owner](const Dependency& d) { return d.owner == owner; }),
                       dependencies.end());
}

void FilesRead::recordBuild(Owner owner, const std::function<void()>& build, std::vector<Dependency>& reads)
{
    FileReadRecorder recording;
    recording.setNotesFailures(true);
    {
        const FileReadRecorder::OwnerScope scope(owner);
        // The scope closes before the failure check; an exception thrown by build itself passes
        // out and leaves `reads` untouched.
        build();
    }
    throwFirstFailure(recording);
    keepReads(recording, reads);
}

void FilesRead::keepReads(const FileReadRecorder& recording, std::vector<Dependency>& reads)
{
    for (const FileReadRecorder::Read& read : recording.getReads()) {
        // The owner is kept as recorded, without the demo standing in for a null owner as it does
        // in addReads.
        reads.push_back(Dependency{read.owner, canonical(read.path)});
        names.read(read.path, reads.back().file);
        loadedNow.push_back(reads.back().file);
    }
}

bool FilesRead::isRead(const UString& file) const
{
    return std::any_of(dependencies.begin(), dependencies.end(), [&file](const Dependency& d) { return d.file == file; });
}

std::vector<UString> FilesRead::readWith(const UString& file, const std::function<bool(const UString&)>& which) const
{
    // For example, if a part read scene.obj and scene.mtl, and `which` picks .obj files, readWith
    // on scene.mtl gives scene.obj. The file itself is included when `which` picks it.
    std::vector<UString> files;
    for (const Dependency& reader : dependencies) {
        if (!(reader.file == file)) {
            continue;
        }
        for (const Dependency& read : dependencies) {
            if (read.owner == reader.owner && which(read.file) &&
                std::find(files.begin(), files.end(), read.file) == files.end()) {
                files.push_back(read.file);
            }
        }
    }
    return files;
}

const std::vector<FilesRead::Dependency>& FilesRead::get() const
{
    return dependencies;
}

size_t FilesRead::size() const
{
    return dependencies.size();
}

void FilesRead::clearLoaded()
{
    loadedNow.clear();
}

void FilesRead::noteLoaded(const UString& file)
{
    loadedNow.push_back(file);
}

const std::vector<UString>& FilesRead::getLoaded() const
{
    return loadedNow;
}

} // namespace Halix
