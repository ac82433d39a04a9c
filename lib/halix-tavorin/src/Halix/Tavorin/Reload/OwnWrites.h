#pragma once
// Internal to libhalix-tavorin.

#include <Halix/System/UString.h>

#include <cstdint>
#include <filesystem>
#include <map>

namespace Halix {

// The files the program wrote itself (the editor saving the demo file): a change of one reported
// later is the program's own while the file still has the size and time of that write.
class OwnWrites {
public:
    // `file` (a canonical name) was just written by the program; only a `watched` file is kept.
    void note(const UString& file, bool watched);
    // Whether `file` is as the program's last write of it left it.
    bool isOwn(const UString& file) const;

private:
    struct Stamp {
        std::filesystem::file_time_type time;
        std::uintmax_t size = 0;
    };
    static bool readStamp(const UString& file, Stamp& stamp);

    std::map<UString, Stamp> writes;
};

} // namespace Halix
