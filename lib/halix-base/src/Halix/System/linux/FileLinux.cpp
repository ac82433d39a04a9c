#include "FileLinux.h"

#include <Halix/System/Exceptions.h>

#include <dirent.h>
#include <libgen.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>

namespace Halix {
namespace priv {

UString FileLinux::readSymLink(const UString& path)
{
    // Grow until the text no longer fills the buffer: readlink cuts silently at the buffer's end.
    std::vector<char> buffer(256);
    for (;;)
    {
        const ssize_t length = readlink(path.c_str(), buffer.data(), buffer.size());
        if (length < 0)
        {
            throw IoErrorException("halix-base", "Cannot read given symbolic link", __PRETTY_FUNCTION__, __FILE__,
                                   __LINE__, path.c_str());
        }
        if (static_cast<size_t>(length) < buffer.size())
        {
            UString text;
            text.append(std::string(buffer.data(), static_cast<size_t>(length)));
            return text;
        }
        buffer.resize(buffer.size() * 2);
    }
}

UString FileLinux::getBasePath()
{
    if (access("/proc", F_OK) != 0)
    {
        throw ErrorException("halix-base", "Cannot access /proc", __PRETTY_FUNCTION__, __FILE__, __LINE__, "");
    }
    const std::string link = "/proc/" + std::to_string(getpid()) + "/exe";
    const std::string executable = readSymLink(UString(link.c_str())).c_str();
    const size_t slash = executable.rfind('/');
    if (slash == std::string::npos)
    {
        throw ErrorException("halix-base", "Cannot find any '/' in absolute path. This should not happen.",
                             __PRETTY_FUNCTION__, __FILE__, __LINE__, "");
    }
    return UString(executable.substr(0, slash + 1).c_str());
}

UString FileLinux::getPreferencesPath()
{
    return getBasePath();
}

UString FileLinux::getFileNamePath(const UString& fileName)
{
    if (!(fileName.getLength() <= 4096))
    {
        assertionFailed("halix-base", "4096 >= fileName.size()", __PRETTY_FUNCTION__, __FILE__, __LINE__, "", "");
    }
    // dirname works in place and needs a writable copy of every byte of the name.
    std::string name = fileName.c_str();
    UString folder(dirname(name.data()));
    folder.append("/");
    return folder;
}

bool FileLinux::mkdir(const UString& directory)
{
    struct stat status;
    if (stat(directory.c_str(), &status) == 0)
    {
        return true;
    }
    return ::mkdir(directory.c_str(), 0700) == 0;
}

void FileLinux::ls(const UString& path, bool includeFiles, bool includeDirectories, bool includeHidden,
                   std::vector<UString>& names)
{
    const std::unique_ptr<DIR, int (*)(DIR*)> directory(opendir(path.c_str()), &closedir);
    if (!directory)
    {
        throw FileNotFoundException("halix-base", "Cannot open directory", __PRETTY_FUNCTION__, __FILE__, __LINE__,
                                    path.c_str());
    }
    const std::string folder = std::string(path.c_str()) + "/";
    while (const dirent* entry = readdir(directory.get()))
    {
        // The first byte, not the first decoded character: names need not be UTF-8.
        if (!includeHidden && entry->d_name[0] == '.')
        {
            continue;
        }
        struct stat status;
        if (stat((folder + entry->d_name).c_str(), &status) != 0)
        {
            continue;
        }
        // S_ISDIR, not a test of the S_IFDIR bit alone: that bit is also set in the types of
        // block devices and sockets.
        const bool isDirectory = S_ISDIR(status.st_mode);
        if (isDirectory ? includeDirectories : includeFiles)
        {
            names.emplace_back(entry->d_name);
        }
    }
}

int64_t FileLinux::getSize(const char* path)
{
    // Only readable regular files are measured, without opening them: the stream's end position of
    // a folder is a bogus 9.2e18, and opening a FIFO would block.
    struct stat status;
    int64_t size = -1;
    if (stat(path, &status) == 0 && S_ISREG(status.st_mode) && access(path, R_OK) == 0)
    {
        size = static_cast<int64_t>(status.st_size);
    }
    if (size == -1)
    {
        throw FileNotFoundException("halix-base",
                                    std::string("Cannot get size of non-existing file: \"") + path + "\"",
                                    __PRETTY_FUNCTION__, __FILE__, __LINE__, path);
    }
    return static_cast<int64_t>(size);
}

} // namespace priv
} // namespace Halix
