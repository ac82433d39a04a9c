#include <Halix/System/FileWatcher.h>

#include <Halix/System/Logger.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Halix {

namespace {

// What a folder watch asks for: the ways a file gets new content under its name, and the folder
// itself going away (the watch then ends and has to be made again).
constexpr uint32_t folderEvents =
    IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_MODIFY | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// The events after which a file's new content is complete.
constexpr uint32_t finalEvents = IN_CLOSE_WRITE | IN_MOVED_TO;

// The most links followed from a watched name to a file, as the system's own limit.
constexpr int maxLinkHops = 40;

// How often folders that went away are looked for again.
constexpr int64_t retryMicros = 250000;

int64_t nowMicros()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void splitPath(const UString& canonical, UString& folder, UString& name)
{
    const std::string bytes(canonical.c_str());
    const size_t slash = bytes.rfind('/');
    folder = UString(bytes.substr(0, slash == 0 ? 1 : slash).c_str());
    name = UString(bytes.substr(slash + 1).c_str());
}

// Drops from the list `member` of every folder the entries that stand for `link`.
template <typename Folders, typename Member>
void forgetLink(Folders& folders, Member member, const UString& link)
{
    for (auto& folder : folders) {
        auto& list = folder.second.*member;
        list.erase(std::remove_if(list.begin(), list.end(), [&link](const auto& entry) { return entry.link == link; }),
                   list.end());
    }
}

// `path` made absolute against the working folder, links left as they are; empty when the
// working folder cannot be told.
UString absolutePath(const UString& path)
{
    const std::string bytes(path.c_str());
    if (bytes.empty() || bytes[0] == '/') {
        return path;
    }
    char cwd[PATH_MAX];
    if (::getcwd(cwd, sizeof(cwd)) == nullptr) {
        return UString();
    }
    return UString((std::string(cwd) + "/" + bytes).c_str());
}

} // namespace

FileWatcher::FileWatcher()
    : fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
    if (fd < 0) {
        const int error = errno;
        LOG_WARNING("halix-base", "File watching is not available: " << std::strerror(error));
    }
}

FileWatcher::~FileWatcher()
{
    if (fd >= 0) {
        ::close(fd);
    }
}

bool FileWatcher::isOpen() const
{
    return fd >= 0;
}

UString FileWatcher::canonicalPath(const UString& path)
{
    std::string bytes(path.c_str());
    while (bytes.size() > 1 && bytes.back() == '/') {
        bytes.pop_back();
    }
    const size_t slash = bytes.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : bytes.substr(0, slash));
    const std::string name = slash == std::string::npos ? bytes : bytes.substr(slash + 1);
    char resolved[PATH_MAX];
    if (name.empty() || ::realpath(folder.c_str(), resolved) == nullptr) {
        return UString();
    }
    std::string result(resolved);
    if (result != "/") {
        result += '/';
    }
    return UString((result + name).c_str());
}

void FileWatcher::watch(const UString& path)
{
    const UString spelled = absolutePath(path);
    UString canonical = canonicalPath(path);
    if (canonical.isEmpty()) {
        // The folder is missing now: keep the name as given, made absolute, and look for it later.
        canonical = spelled;
    }
    if (canonical.isEmpty()) {
        return;
    }
    addName(canonical);
    const auto known = std::find_if(spellings.begin(), spellings.end(),
                                    [&spelled](const Spelling& s) { return s.spelled == spelled; });
    if (watchFolderLinks(spelled)) {
        if (known != spellings.end()) {
            known->canonical = canonical;
        } else {
            spellings.push_back(Spelling{spelled, canonical});
        }
    } else if (known != spellings.end()) {
        spellings.erase(known);
    }
}

void FileWatcher::addName(const UString& canonical)
{
    UString folder;
    UString name;
    splitPath(canonical, folder, name);
    Folder& entry = folders[folder];
    if (std::find(entry.names.begin(), entry.names.end(), name) != entry.names.end()) {
        followLink(canonical);
        return;
    }
    entry.names.push_back(name);
    if (entry.watchId < 0) {
        arm(folder, entry);
    }
    followLink(canonical);
}

bool FileWatcher::watchFolderLinks(const UString& spelled)
{
    forgetLink(folders, &Folder::folderLinks, spelled);
    UString folderName;
    UString fileName;
    splitPath(spelled, folderName, fileName);
    const std::string path(folderName.c_str());
    // What the path resolves to so far: a real folder, whose links are watched in it.
    std::string real = "/";
    bool found = false;
    for (size_t at = 1; at < path.size();) {
        size_t end = path.find('/', at);
        if (end == std::string::npos) {
            end = path.size();
        }
        const std::string component = path.substr(at, end - at);
        at = end + 1;
        if (component.empty() || component == ".") {
            continue;
        }
        const std::string next = (real == "/" ? real : real + "/") + component;
        struct stat status {};
        const bool link = ::lstat(next.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
        if (link) {
            Folder& entry = folders[UString(real.c_str())];
            entry.folderLinks.push_back(LinkTarget{UString(component.c_str()), spelled});
            if (entry.watchId < 0) {
                arm(UString(real.c_str()), entry);
            }
            found = true;
        }
        if (link || component == "..") {
            char resolved[PATH_MAX];
            if (::realpath(next.c_str(), resolved) == nullptr) {
                // Pointing nowhere (yet): what lies beyond is looked at once it changes.
                return found;
            }
            real = resolved;
        } else {
            real = next;
        }
    }
    return found;
}

void FileWatcher::respell(const UString& spelled, const Change& change)
{
    const auto known = std::find_if(spellings.begin(), spellings.end(),
                                    [&spelled](const Spelling& s) { return s.spelled == spelled; });
    if (known == spellings.end()) {
        return;
    }
    const UString before = known->canonical;
    const UString now = canonicalPath(spelled);
    watchFolderLinks(spelled);
    if (!now.isEmpty() && !(now == before)) {
        // The file lies in another folder now: the old name is no longer watched for it.
        UString folder;
        UString name;
        splitPath(before, folder, name);
        const auto old = folders.find(folder);
        if (old != folders.end()) {
            auto& names = old->second.names;
            names.erase(std::remove(names.begin(), names.end(), name), names.end());
        }
        forgetLink(folders, &Folder::targets, before);
        known->canonical = now;
        addName(now);
    }
    // Counts as changed under the name it is watched by now (its links were followed just above).
    pending[known->canonical] = change;
    lastChanges[known->canonical] = change.time;
}

void FileWatcher::followLink(const UString& link)
{
    forgetLink(folders, &Folder::targets, link);
    // Each link on the way is watched as well as what the last one points to: retargeting any of
    // them (a new link renamed over it, as "ln -sfn" does) changes what the name stands for.
    UString hop = link;
    for (int hops = 0; hops < maxLinkHops; ++hops) {
        struct stat status {};
        if (::lstat(hop.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            return;
        }
        char target[PATH_MAX];
        const ssize_t length = ::readlink(hop.c_str(), target, sizeof(target) - 1);
        if (length <= 0) {
            return;
        }
        target[length] = 0;
        UString folder;
        UString name;
        splitPath(hop, folder, name);
        const std::string relative = target[0] == '/' ? std::string(target) : std::string(folder.c_str()) + "/" + target;
        const UString next = canonicalPath(UString(relative.c_str()));
        if (next.isEmpty() || next == link) {
            // Its folder is missing (the link points nowhere yet), or the links loop.
            return;
        }
        splitPath(next, folder, name);
        Folder& entry = folders[folder];
        entry.targets.push_back(LinkTarget{name, link});
        if (entry.watchId < 0) {
            arm(folder, entry);
        }
        hop = next;
    }
}

void FileWatcher::arm(const UString& folder, Folder& entry)
{
    if (fd < 0) {
        return;
    }
    const int id = inotify_add_watch(fd, folder.c_str(), folderEvents);
    if (id < 0) {
        return;
    }
    entry.watchId = id;
    folderByWatchId[id] = folder;
}

void FileWatcher::clear()
{
    for (auto& folder : folders) {
        if (folder.second.watchId >= 0 && fd >= 0) {
            inotify_rm_watch(fd, folder.second.watchId);
        }
    }
    folders.clear();
    folderByWatchId.clear();
    pending.clear();
    lastChanges.clear();
    relinks.clear();
    spellings.clear();
    respells.clear();
}

void FileWatcher::noteChange(const UString& folder, const char* name, uint32_t mask, int64_t now)
{
    const auto found = folders.find(folder);
    if (found == folders.end()) {
        return;
    }
    const bool final = (mask & finalEvents) != 0;
    const auto mark = [&](const UString& path) {
        Change& change = pending[path];
        change.time = now;
        change.final = final;
        // Written after its last close (or opened again and written): waited for until the next.
        change.writing = !final && (change.writing || (mask & IN_MODIFY) != 0);
        lastChanges[path] = now;
        if (std::find(relinks.begin(), relinks.end(), path) == relinks.end()) {
            relinks.push_back(path);
        }
    };
    for (const UString& watched : found->second.names) {
        if (std::strcmp(watched.c_str(), name) == 0) {
            UString path = folder;
            if (!(path == UString("/"))) {
                path.append("/");
            }
            path.append(watched);
            mark(path);
            break;
        }
    }
    for (const LinkTarget& target : found->second.targets) {
        if (std::strcmp(target.name.c_str(), name) == 0) {
            mark(target.link);
        }
    }
    for (const LinkTarget& link : found->second.folderLinks) {
        if (std::strcmp(link.name.c_str(), name) == 0) {
            const auto known = std::find_if(respells.begin(), respells.end(),
                                            [&link](const std::pair<UString, Change>& r) { return r.first == link.link; });
            if (known != respells.end()) {
                known->second = Change{now, final, false};
            } else {
                respells.emplace_back(link.link, Change{now, final, false});
            }
        }
    }
}

bool FileWatcher::isWatched(const UString& canonical) const
{
    UString folder;
    UString name;
    splitPath(canonical, folder, name);
    const auto found = folders.find(folder);
    return found != folders.end() &&
           std::find(found->second.names.begin(), found->second.names.end(), name) != found->second.names.end();
}

size_t FileWatcher::getFileCount() const
{
    size_t count = 0;
    for (const auto& folder : folders) {
        count += folder.second.names.size();
    }
    return count;
}

bool FileWatcher::hasPendingChange(const UString& canonical) const
{
    return pending.find(canonical) != pending.end();
}

bool FileWatcher::isQuiet(const UString& canonical) const
{
    if (hasPendingChange(canonical)) {
        return false;
    }
    const auto last = lastChanges.find(canonical);
    return last == lastChanges.end() || nowMicros() - last->second >= quietMicros;
}

void FileWatcher::setQuietPeriodMicroseconds(int64_t micros)
{
    quietMicros = micros;
}

void FileWatcher::readEvents(int64_t now)
{
    alignas(struct inotify_event) char buffer[8192];
    for (;;) {
        const ssize_t length = ::read(fd, buffer, sizeof(buffer));
        if (length <= 0) {
            // EAGAIN: nothing more; EINTR: the next poll reads on.
            return;
        }
        for (ssize_t offset = 0; offset < length;) {
            const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + offset);
            offset += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
            if ((event->mask & IN_Q_OVERFLOW) != 0) {
                // Notifications were lost, closes among them: the files being written count once quiet.
                for (auto& change : pending) {
                    change.second.writing = false;
                }
                continue;
            }
            const auto folderName = folderByWatchId.find(event->wd);
            if (folderName == folderByWatchId.end()) {
                continue;
            }
            const auto folder = folders.find(folderName->second);
            if (folder == folders.end()) {
                continue;
            }
            if ((event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) != 0) {
                // The watch is over (a moved folder's watch would follow it: it is ended too).
                if ((event->mask & IN_IGNORED) == 0) {
                    inotify_rm_watch(fd, event->wd);
                }
                folder->second.watchId = -1;
                folderByWatchId.erase(folderName);
                continue;
            }
            if (event->len == 0) {
                continue;
            }
            noteChange(folder->first, event->name, event->mask, now);
        }
    }
}

void FileWatcher::retryLostFolders(int64_t now)
{
    if (now - lastRetry < retryMicros) {
        return;
    }
    lastRetry = now;
    for (auto& folder : folders) {
        if (folder.second.watchId >= 0) {
            continue;
        }
        arm(folder.first, folder.second);
        if (folder.second.watchId >= 0) {
            // What is in the folder now may differ from what was read.
            for (const UString& name : folder.second.names) {
                noteChange(folder.first, name.c_str(), 0, now);
            }
            for (const LinkTarget& target : folder.second.targets) {
                noteChange(folder.first, target.name.c_str(), 0, now);
            }
            for (const LinkTarget& link : folder.second.folderLinks) {
                noteChange(folder.first, link.name.c_str(), 0, now);
            }
        }
    }
}

bool FileWatcher::poll(std::vector<UString>& changed)
{
    changed.clear();
    if (fd < 0) {
        return false;
    }
    const int64_t now = nowMicros();
    readEvents(now);
    retryLostFolders(now);
    // A folder link changed: the files named through it may lie elsewhere now.
    for (const auto& spelled : respells) {
        respell(spelled.first, spelled.second);
    }
    respells.clear();
    // A changed name may be a link that points elsewhere now: what it points to is watched from
    // here on, not what it pointed to.
    for (const UString& name : relinks) {
        followLink(name);
    }
    relinks.clear();
    for (auto it = pending.begin(); it != pending.end();) {
        if (it->second.final || (!it->second.writing && now - it->second.time >= quietMicros)) {
            changed.push_back(it->first);
            it = pending.erase(it);
        } else {
            ++it;
        }
    }
    return !changed.empty();
}

} // namespace Halix
