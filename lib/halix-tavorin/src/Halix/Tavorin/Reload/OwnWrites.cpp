/*
 * Remembers the time and size each watched file had right after the program wrote it. A later
 * change report is the program's own only while the file still shows both values.
 */
#include "OwnWrites.h"

#include <system_error>

namespace Halix {

void OwnWrites::note(const UString& file, bool watched)
{
    Stamp stamp;
    if (watched && readStamp(file, stamp)) {
        writes[file] = stamp;
    } else {
        // An unwatched or unreadable file drops any older stamp, so isOwn cannot match an earlier
        // write.
        writes.erase(file);
    }
}

bool OwnWrites::isOwn(const UString& file) const
{
    const auto found = writes.find(file);
    Stamp now;
    return found != writes.end() && readStamp(file, now) && now.time == found->second.time &&
           now.size == found->second.size;
}

bool OwnWrites::readStamp(const UString& file, Stamp& stamp)
{
    std::error_code error;
    stamp.time = std::filesystem::last_write_time(file.c_str(), error);
    if (error) {
        return false;
    }
    stamp.size = std::filesystem::file_size(file.c_str(), error);
    return !error;
}

} // namespace Halix
