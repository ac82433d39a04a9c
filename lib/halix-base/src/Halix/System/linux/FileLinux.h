#pragma once

// Internal to libhalix-base: the Linux side of File. Other libraries reach it through File only.

#include <Halix/System/UString.h>

#include <cstdint>
#include <vector>

namespace Halix {
namespace priv {

class FileLinux
{
public:
    // Folder of the running executable from /proc/<pid>/exe, ending in '/'. Not cached.
    static UString getBasePath();
    static UString getPreferencesPath();
    // Whole link text, however long.
    static UString readSymLink(const UString& path);
    // POSIX dirname plus "/"; asserts on names of more than 4096 code points.
    static UString getFileNamePath(const UString& fileName);
    static bool mkdir(const UString& directory);
    // Appends the selected entry names of the folder; symbolic links are followed, entries that
    // cannot be examined are left out.
    static void ls(const UString& path, bool includeFiles, bool includeDirectories, bool includeHidden,
                   std::vector<UString>& names);
    static int64_t getSize(const char* path);
};

} // namespace priv
} // namespace Halix
