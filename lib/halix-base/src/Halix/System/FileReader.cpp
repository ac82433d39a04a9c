#include <Halix/System/FileReader.h>

#include <Halix/System/Exceptions.h>
#include <Halix/System/FileReadRecorder.h>
#include <Halix/System/MessageText.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Halix {

namespace {

enum class Outcome { Read, Missing, Refused, ReadFailed };

FileReader::Kind kindOf(const struct stat& status)
{
    if (S_ISREG(status.st_mode)) {
        return FileReader::Kind::RegularFile;
    }
    return S_ISDIR(status.st_mode) ? FileReader::Kind::Folder : FileReader::Kind::Other;
}

const char* describe(FileReader::Kind kind)
{
    switch (kind) {
    case FileReader::Kind::Missing:
        return "not found";
    case FileReader::Kind::Folder:
        return "it is a folder";
    default:
        return "it is not a regular file";
    }
}

// Closes the descriptor on every path out of readInto.
struct Descriptor {
    int fd;
    ~Descriptor()
    {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

// The one way in: stat, open without waiting, fstat again. The descriptor of a regular file, or -1
// with `outcome` and `reason` set. `status` holds the open file's.
int openRegular(const UString& path, struct stat& status, Outcome& outcome, std::string& reason)
{
    reason.clear();
    // Noted before it is read: a file that cannot be read now is watched all the same, so that
    // saving it fixes the load.
    FileReadRecorder::noteRead(path);
    if (::stat(path.c_str(), &status) != 0) {
        const bool missing = errno == ENOENT || errno == ENOTDIR;
        reason = missing ? describe(FileReader::Kind::Missing) : std::strerror(errno);
        outcome = missing ? Outcome::Missing : Outcome::Refused;
        return -1;
    }
    if (kindOf(status) != FileReader::Kind::RegularFile) {
        reason = describe(kindOf(status));
        outcome = Outcome::Refused;
        return -1;
    }
    // O_NONBLOCK: should the name have been replaced by a FIFO since the stat, the open does not
    // wait for a writer; the fstat below then refuses it.
    Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
    if (file.fd < 0) {
        const bool missing = errno == ENOENT;
        reason = missing ? describe(FileReader::Kind::Missing) : std::strerror(errno);
        outcome = missing ? Outcome::Missing : Outcome::Refused;
        return -1;
    }
    if (::fstat(file.fd, &status) != 0) {
        reason = std::strerror(errno);
        outcome = Outcome::Refused;
        return -1;
    }
    if (kindOf(status) != FileReader::Kind::RegularFile) {
        reason = describe(kindOf(status));
        outcome = Outcome::Refused;
        return -1;
    }
    outcome = Outcome::Read;
    return std::exchange(file.fd, -1);
}

// Reads on from `used` until the end of the file or until `used` reaches `stop`, growing `bytes`
// as needed from `hint` (the size the stat gave). False with `reason` set when a read fails; `ended`
// tells whether the end of the file was met.
template <typename Bytes>
bool readUpTo(int fd, Bytes& bytes, size_t& used, size_t stop, size_t hint, bool& ended, std::string& reason)
{
    ended = false;
    // Room to see the end at once.
    if (bytes.size() < std::min(hint + 1, stop)) {
        bytes.resize(std::min(hint + 1, stop));
    }
    while (used < stop) {
        if (used == bytes.size()) {
            bytes.resize(std::min(used * 2, stop));
        }
        const ssize_t count = ::read(fd, reinterpret_cast<char*>(&bytes[used]), bytes.size() - used);
        if (count == 0) {
            ended = true;
            return true;
        }
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            reason = std::strerror(errno);
            return false;
        }
        used += static_cast<size_t>(count);
    }
    return true;
}

// `bytes` is a std::string or a byte vector; it stays empty on failure.
template <typename Bytes>
Outcome readInto(const UString& path, Bytes& bytes, std::string& reason, const FileReader::Limit& limit)
{
    bytes.clear();
    struct stat status;
    Outcome outcome = Outcome::Read;
    const Descriptor file{openRegular(path, status, outcome, reason)};
    if (file.fd < 0) {
        return outcome;
    }
    int64_t maxSize = std::max<int64_t>(limit.maxSize, 0);
    if (status.st_size > maxSize) {
        reason = FileReader::describeTooLarge(status.st_size, maxSize);
        return Outcome::ReadFailed;
    }
    // Read straight into `bytes`, sized from the stat; the size is a hint only: the file is read
    // to its end, however long it has become, up to one byte past the limit. A size beyond memory
    // is a failure, not an exception.
    const size_t hint = static_cast<size_t>(status.st_size);
    try {
        size_t used = 0;
        bool ended = false;
        std::string note;
        if (limit.fromHead != nullptr && status.st_size > limit.headSize) {
            const size_t head = static_cast<size_t>(std::max<int64_t>(limit.headSize, 0));
            if (!readUpTo(file.fd, bytes, used, head, head, ended, reason)) {
                bytes.clear();
                return Outcome::ReadFailed;
            }
            if (!ended) {
                const int64_t bound = limit.fromHead(reinterpret_cast<const uint8_t*>(bytes.data()), used, note);
                if (bound < 0) {
                    reason = "it is " + std::to_string(status.st_size) + " bytes, " + note;
                    bytes.clear();
                    return Outcome::ReadFailed;
                }
                maxSize = std::min(maxSize, bound);
                if (status.st_size > maxSize) {
                    reason = FileReader::describeTooLarge(status.st_size, maxSize) + note;
                    bytes.clear();
                    return Outcome::ReadFailed;
                }
            }
        }
        const size_t stop =
            static_cast<size_t>(std::min<int64_t>(maxSize, std::numeric_limits<int64_t>::max() - 1)) + 1;
        if (!ended && !readUpTo(file.fd, bytes, used, stop, hint, ended, reason)) {
            bytes.clear();
            return Outcome::ReadFailed;
        }
        if (!ended) {
            reason = FileReader::describeTooLarge(static_cast<int64_t>(used), maxSize) + note;
            bytes.clear();
            return Outcome::ReadFailed;
        }
        bytes.resize(used);
        return Outcome::Read;
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    bytes.clear();
    bytes.shrink_to_fit();
    reason = "too large to read";
    return Outcome::ReadFailed;
}

} // namespace

FileReader::Kind FileReader::getKind(const UString& path)
{
    struct stat status;
    if (::stat(path.c_str(), &status) == 0) {
        return kindOf(status);
    }
    return errno == ENOENT || errno == ENOTDIR ? Kind::Missing : Kind::Other;
}

int FileReader::open(const UString& path, std::string& reason)
{
    struct stat status;
    Outcome outcome = Outcome::Read;
    return openRegular(path, status, outcome, reason);
}

bool FileReader::read(const UString& path, std::string& bytes, std::string& reason, const Limit& limit)
{
    return readInto(path, bytes, reason, limit) == Outcome::Read;
}

bool FileReader::read(const UString& path, std::vector<uint8_t>& bytes, std::string& reason, const Limit& limit)
{
    return readInto(path, bytes, reason, limit) == Outcome::Read;
}

std::string FileReader::describeTooLarge(int64_t size, int64_t maxSize)
{
    std::string text = "it is " + std::to_string(size) + " bytes, more than the " + std::to_string(maxSize);
    if (maxSize >= (int64_t(1) << 20) && maxSize % (int64_t(1) << 20) == 0) {
        text += " (" + std::to_string(maxSize >> 20) + " MB)";
    }
    return text + " allowed";
}

std::string FileReader::readOrThrow(const UString& path, const char* component, const std::string& message,
                                    const Limit& limit)
{
    std::string bytes;
    std::string reason;
    const Outcome outcome = readInto(path, bytes, reason, limit);
    // A name taken from a file may be any length; the message shows its start and length.
    const std::string resources = MessageText::cut(path.c_str());
    switch (outcome) {
    case Outcome::Read:
        return bytes;
    case Outcome::Missing:
        throw FileNotFoundException(component, message, __PRETTY_FUNCTION__, __FILE__, __LINE__, resources);
    case Outcome::Refused:
        throw FileNotFoundException(component, message + ": " + reason, __PRETTY_FUNCTION__, __FILE__, __LINE__,
                                    resources);
    default:
        throw IoErrorException(component, message + ": " + reason, __PRETTY_FUNCTION__, __FILE__, __LINE__,
                               resources);
    }
}

} // namespace Halix
