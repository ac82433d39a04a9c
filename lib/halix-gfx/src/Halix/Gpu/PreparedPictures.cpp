#include <Halix/Gpu/PreparedPictures.h>

#include <Halix/System/FileReader.h>

#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace Halix {

namespace {

struct Stamp {
    int64_t seconds = 0;
    int64_t nanoseconds = 0;
    int64_t size = -1;
    bool operator==(const Stamp& other) const
    {
        return seconds == other.seconds && nanoseconds == other.nanoseconds && size == other.size;
    }
};

struct Kept {
    // The name prepare was given.
    std::string given;
    Stamp stamp;
    PictureDecoder::Picture picture;
};

std::mutex keptLock;
std::map<std::string, Kept> kept;
// Read without the lock: a decode while nothing is kept costs no more than this load.
std::atomic<size_t> keptCount{0};

// The file's real name and what it is now; false when it is not there.
bool identify(const UString& path, std::string& name, Stamp& stamp)
{
    char resolved[PATH_MAX];
    struct stat status {};
    if (::realpath(path.c_str(), resolved) == nullptr || ::stat(resolved, &status) != 0) {
        return false;
    }
    name = resolved;
    stamp.seconds = status.st_mtim.tv_sec;
    stamp.nanoseconds = status.st_mtim.tv_nsec;
    stamp.size = status.st_size;
    return true;
}

} // namespace

bool PreparedPictures::prepare(const UString& path, int maxSide)
{
    std::string name;
    Kept entry;
    entry.given = path.c_str();
    if (!identify(path, name, entry.stamp)) {
        return false;
    }
    std::vector<uint8_t> encoded;
    std::string reason;
    if (!FileReader::read(UString(name.c_str()), encoded, reason) ||
        PictureDecoder::decode(encoded.data(), encoded.size(), 0, maxSide, entry.picture, reason) !=
            PictureDecoder::Result::Decoded) {
        return false;
    }
    Stamp after;
    if (!identify(path, name, after) || !(after == entry.stamp)) {
        // Written again while it was read: what was decoded may be neither version.
        return false;
    }
    const std::lock_guard<std::mutex> lock(keptLock);
    kept[name] = std::move(entry);
    keptCount = kept.size();
    return true;
}

bool PreparedPictures::take(const UString& path, int channels, int maxSide, PictureDecoder::Picture& picture)
{
    if (keptCount.load() == 0) {
        return false;
    }
    std::string name;
    Stamp stamp;
    if (!identify(path, name, stamp)) {
        return false;
    }
    const std::lock_guard<std::mutex> lock(keptLock);
    const auto found = kept.find(name);
    if (found == kept.end()) {
        return false;
    }
    const PictureDecoder::Picture& ready = found->second.picture;
    if (!(found->second.stamp == stamp) || (channels != 0 && channels != ready.channels) || ready.width > maxSide ||
        ready.height > maxSide) {
        return false;
    }
    picture = std::move(found->second.picture);
    kept.erase(found);
    keptCount = kept.size();
    return true;
}

void PreparedPictures::forget(const UString& path)
{
    if (keptCount.load() == 0) {
        return;
    }
    std::string name;
    Stamp stamp;
    identify(path, name, stamp);
    const std::lock_guard<std::mutex> lock(keptLock);
    for (auto it = kept.begin(); it != kept.end();) {
        // By either name: the file may be gone, or a link pointed elsewhere, since.
        if (it->first == name || it->second.given == path.c_str()) {
            it = kept.erase(it);
        } else {
            ++it;
        }
    }
    keptCount = kept.size();
}

} // namespace Halix
