/*
 * Records a file's resolved path, size and nanosecond modification time; two identities compare
 * equal only when all four match.
 */
#include <Halix/System/FileIdentity.h>

#include <climits>
#include <cstdlib>

#include <sys/stat.h>

namespace Halix {

bool FileIdentity::read(const UString& path, FileIdentity& identity)
{
    char resolved[PATH_MAX];
    struct stat status {};
    // Resolving first means stat sees the final target; on any failure identity stays untouched.
    if (::realpath(path.c_str(), resolved) == nullptr || ::stat(resolved, &status) != 0) {
        return false;
    }
    identity.realName = resolved;
    identity.size = status.st_size;
    identity.modifiedSeconds = status.st_mtim.tv_sec;
    identity.modifiedNanoseconds = status.st_mtim.tv_nsec;
    return true;
}

bool FileIdentity::operator==(const FileIdentity& other) const
{
    return realName == other.realName && size == other.size && modifiedSeconds == other.modifiedSeconds &&
           modifiedNanoseconds == other.modifiedNanoseconds;
}

} // namespace Halix
