#include <Halix/System/FileReader.h>

#include <Halix/System/Exceptions.h>
#include <Halix/System/FileReadRecorder.h>
#include <Halix/System/MessageText.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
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

// `bytes` is a std::string or a byte vector; it stays empty on failure.
template <typename Bytes>
Outcome readInto(const UString& path, Bytes& bytes, std::string& reason, int64_t maxSize)
{
    bytes.clear();
    struct stat status;
    Outcome outcome = Outcome::Read;
    const Descriptor file{openRegular(path, status, outcome, reason)};
    if (file.fd < 0) {
        return outcome;
    }
    if (status.st_size > maxSize) {
        reason = FileReader::describeTooLarge(status.st_size, maxSize);
        return Outcome::ReadFailed;
    }
    // Read straight into `bytes`, sized from the stat; the size is a hint only: the file is read
    // to its end, however long it has become, up to one byte past the limit. A size beyond memory
    // is a failure, not an exception.
    const size_t limit = static_cast<size_t>(std::min<int64_t>(maxSize, std::numeric_limits<int64_t>::max() - 1)) + 1;
    try {
        size_t used = 0;
        bytes.resize(std::min(static_cast<size_t>(status.st_size) + 1, limit)); // room to see the end at once
        for (;;) {
            if (used == bytes.size()) {
                if (used == limit) {
                    reason = FileReader::describeTooLarge(static_cast<int64_t>(used), maxSize);
                    bytes.clear();
                    return Outcome::ReadFailed;
                }
                bytes.resize(std::min(used * 2, limit));
            }
            const ssize_t count = ::read(file.fd, reinterpret_cast<char*>(&bytes[used]), bytes.size() - used);
            if (count == 0) {
                bytes.resize(used);
                return Outcome::Read;
            }
            if (count < 0) {
                if (errno == EINTR) {
                    continue;
                }
                reason = std::strerror(errno);
                bytes.clear();
                return Outcome::ReadFailed;
            }
            used += static_cast<size_t>(count);
        }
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
    return ::stat(path.c_str(), &status) == 0 ? kindOf(status) : Kind::Missing;
}

int FileReader::open(const UString& path, std::string& reason)
{
    struct stat status;
    Outcome outcome = Outcome::Read;
    return openRegular(path, status, outcome, reason);
}

bool FileReader::read(const UString& path, std::string& bytes, std::string& reason, int64_t maxSize)
{
    return readInto(path, bytes, reason, maxSize) == Outcome::Read;
}

bool FileReader::read(const UString& path, std::vector<uint8_t>& bytes, std::string& reason, int64_t maxSize)
{
    return readInto(path, bytes, reason, maxSize) == Outcome::Read;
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
                                    int64_t maxSize)
{
    std::string bytes;
    std::string reason;
    const Outcome outcome = readInto(path, bytes, reason, maxSize);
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
