#pragma once

#include <Halix/System/BaseExport.h>
#include <Halix/System/UString.h>

#include <cstdint>
#include <string>

namespace Halix {

// Which file a name stands for now and what it holds, as far as stat tells: its real name (links
// followed) with its size and modification time. Two identities of a name that are equal say the
// file was not written in between, for work done on it ahead of its use.
struct HALIX_BASE_API FileIdentity {
    std::string realName;
    int64_t size = -1;
    int64_t modifiedSeconds = 0;
    int64_t modifiedNanoseconds = 0;

    // False (and `identity` unchanged) when nothing is at `path`.
    static bool read(const UString& path, FileIdentity& identity);
    bool operator==(const FileIdentity& other) const;
};

} // namespace Halix
