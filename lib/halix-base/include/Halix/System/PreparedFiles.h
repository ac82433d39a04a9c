#pragma once

#include <Halix/System/FileIdentity.h>
#include <Halix/System/UString.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace Halix {

// What a worker thread made from a file ahead of its use (a decoded picture, font atlases), kept
// by the file's real name until a user of the same file takes it while the file is unchanged.
// Thread-safe.
template <typename Made>
class PreparedFiles {
public:
    // Keeps `made`, made from `given` while it had `identity`, replacing what was kept for it.
    void keep(const UString& given, const FileIdentity& identity, Made made)
    {
        const std::lock_guard<std::mutex> guard(lock);
        kept[identity.realName] = Entry{given.c_str(), identity, std::move(made)};
        count = kept.size();
    }

    // Calls `use(made, emptied)` with what is kept for `path` when the file is unchanged since it
    // was read; `use` returns whether it took something, and sets `emptied` when nothing is left
    // (which is then dropped). False when nothing was taken. Without anything kept it costs one
    // atomic load.
    template <typename Use>
    bool take(const UString& path, Use use)
    {
        FileIdentity now;
        if (count.load() == 0 || !FileIdentity::read(path, now)) {
            return false;
        }
        const std::lock_guard<std::mutex> guard(lock);
        const auto found = kept.find(now.realName);
        if (found == kept.end() || !(found->second.identity == now)) {
            return false;
        }
        bool emptied = false;
        if (!use(found->second.made, emptied)) {
            return false;
        }
        if (emptied) {
            kept.erase(found);
            count = kept.size();
        }
        return true;
    }

    // Drops what is kept for `path`, found by the name it was kept under or by its real name (the
    // file may be gone, or a link pointed elsewhere, since).
    void forget(const UString& path)
    {
        if (count.load() == 0) {
            return;
        }
        FileIdentity now;
        FileIdentity::read(path, now);
        const std::lock_guard<std::mutex> guard(lock);
        for (auto it = kept.begin(); it != kept.end();) {
            if (it->first == now.realName || it->second.given == path.c_str()) {
                it = kept.erase(it);
            } else {
                ++it;
            }
        }
        count = kept.size();
    }

private:
    struct Entry {
        std::string given;
        FileIdentity identity;
        Made made;
    };

    std::mutex lock;
    std::map<std::string, Entry> kept;
    std::atomic<size_t> count{0};
};

} // namespace Halix
