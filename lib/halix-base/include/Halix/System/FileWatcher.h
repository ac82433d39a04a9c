#pragma once

#include <Halix/System/BaseExport.h>
#include <Halix/System/UString.h>

#include <cstdint>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Halix {

// Tells which of a set of files were written, from the kernel's notifications, without blocking.
//
// It watches the folders that hold the files rather than the files themselves: editors save by
// writing in place, by writing a new file and renaming it over the old one, or by deleting and
// creating the file again, and a watch on the old file would not see the last two. A close after
// writing and a rename into the name are final: the file counts as changed at the next poll. A
// file written and not closed yet is still being written, however long its writer pauses (while it
// compresses, or slowed by a busy machine): it counts at its close. A change whose end cannot be
// told (a file created and not written, a writer through a memory mapping, or notifications lost
// to an overflowing queue) counts once the file has been quiet for the quiet period (1 s unless
// set). A watched folder that is deleted or moved away is looked for again on later polls; once it
// is back, each of its watched files counts as changed.
//
// A watched name that is a symbolic link also counts as changed when what it points to does, or
// any link on the way there: their folders are watched too. The link is followed again each time
// it is watched and after each change of it or of a link on the way, so that a link retargeted
// (a new link renamed over it, as "ln -sfn" does) is followed to its new target from then on.
//
// A file watched through a folder that is a symbolic link (or lies in one) is known by its real
// folder, and the links on its spelled path are watched as well. After each change of one of them
// the spelling is resolved again: the file counts as changed, and when it lies in another folder
// now it is watched there instead, under its new canonical name, and no longer under the old one.
//
// Files are named by canonicalPath: the real path of the folder, a slash and the file's name
// (the file itself need not exist). Main thread only; not copyable.
class HALIX_BASE_API FileWatcher {
public:
    // Opens the notification queue; without one (isOpen false) nothing is ever reported.
    FileWatcher();
    ~FileWatcher();
    FileWatcher(const FileWatcher&) = delete;
    FileWatcher& operator=(const FileWatcher&) = delete;

    bool isOpen() const;
    // The watcher's name for `path` (relative names against the working folder); empty when its
    // folder does not exist.
    static UString canonicalPath(const UString& path);

    // Adds a file (any spelling; canonicalPath is applied). A file whose folder does not exist
    // yet is kept and its folder looked for on later polls. Watching a known file again follows
    // it anew when it is a symbolic link.
    void watch(const UString& path);
    // Forgets every file and folder.
    void clear();
    bool isWatched(const UString& canonical) const;
    size_t getFileCount() const;
    void setQuietPeriodMicroseconds(int64_t micros);

    // A change of the watched file `canonical` was seen that poll has not handed out yet (at the
    // last poll: a file still being written).
    bool hasPendingChange(const UString& canonical) const;
    // No change of `canonical` is pending, and the last one seen (at the last poll) is at least
    // the quiet period old: a writer that cannot be told apart from a finished save has most
    // likely stopped.
    bool isQuiet(const UString& canonical) const;

    // Reads what the kernel reported since the last call and fills `changed` (cleared first) with
    // the watched files whose last change is at least the quiet period old. True when `changed`
    // is not empty. Without changes it neither allocates nor blocks.
    bool poll(std::vector<UString>& changed);

private:
    // A file of the folder that a watched symbolic link points to.
    struct LinkTarget {
        UString name;
        // The link's canonical name, which counts as changed.
        UString link;
    };
    struct Folder {
        // -1 while the folder cannot be watched (missing, or gone since).
        int watchId = -1;
        std::vector<UString> names;
        std::vector<LinkTarget> targets;
        // Links to folders named here, on the way of the watched spellings given.
        std::vector<LinkTarget> folderLinks;
    };
    // A watched file named through a linked folder: its absolute spelling and its canonical name
    // as the links were when it was last resolved.
    struct Spelling {
        UString spelled;
        UString canonical;
    };
    struct Change {
        int64_t time = 0;
        // A close after writing or a rename into the name: no quiet period.
        bool final = false;
        // Written since the last close after writing: counted only at the close.
        bool writing = false;
    };

    void arm(const UString& folder, Folder& entry);
    void followLink(const UString& link);
    void addName(const UString& canonical);
    // Watches the links on the folder path of `spelled`; false when there are none.
    bool watchFolderLinks(const UString& spelled);
    // Resolves `spelled` anew after a change of a folder link on its way.
    void respell(const UString& spelled, const Change& change);
    // `mask` holds the notification's event bits (0 for a change found otherwise).
    void noteChange(const UString& folder, const char* name, uint32_t mask, int64_t now);
    void readEvents(int64_t now);
    void retryLostFolders(int64_t now);

    int fd = -1;
    int64_t quietMicros = 1000000;
    int64_t lastRetry = 0;
    std::map<UString, Folder> folders;
    std::unordered_map<int, UString> folderByWatchId;
    // Canonical file name to its last change, until it is handed out.
    std::map<UString, Change> pending;
    // Canonical file name to the time of its last change seen, for isQuiet.
    std::map<UString, int64_t> lastChanges;
    // Watched names changed since the last poll, followed again there should they be links.
    std::vector<UString> relinks;
    std::vector<Spelling> spellings;
    // Spellings whose folder links changed since the last poll, with that change.
    std::vector<std::pair<UString, Change>> respells;
};

} // namespace Halix
