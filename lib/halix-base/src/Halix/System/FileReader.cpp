#include <Halix/System/FileReader.h>

#include <Halix/System/Exceptions.h>
#include <Halix/System/FileReadRecorder.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>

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

// `bytes` is a std::string or a byte vector; it stays empty on failure.
template <typename Bytes>
Outcome readInto(const UString& path, Bytes& bytes, std::string& reason)
{
    bytes.clear();
    reason.clear();
    // Noted before it is read: a file that cannot be read now is watched all the same, so that
    // saving it fixes the load.
    FileReadRecorder::noteRead(path);
    struct stat status;
    if (::stat(path.c_str(), &status) != 0) {
        const bool missing = errno == ENOENT || errno == ENOTDIR;
        reason = missing ? describe(FileReader::Kind::Missing) : std::strerror(errno);
        return missing ? Outcome::Missing : Outcome::Refused;
    }
    if (kindOf(status) != FileReader::Kind::RegularFile) {
        reason = describe(kindOf(status));
        return Outcome::Refused;
    }
    // O_NONBLOCK: should the name have been replaced by a FIFO since the stat, the open does not
    // wait for a writer; the fstat below then refuses it.
    const Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
    if (file.fd < 0) {
        const bool missing = errno == ENOENT;
        reason = missing ? describe(FileReader::Kind::Missing) : std::strerror(errno);
        return missing ? Outcome::Missing : Outcome::Refused;
    }
    if (::fstat(file.fd, &status) != 0) {
        reason = std::strerror(errno);
        return Outcome::Refused;
    }
    if (kindOf(status) != FileReader::Kind::RegularFile) {
        reason = describe(kindOf(status));
        return Outcome::Refused;
    }
    // Read straight into `bytes`, sized from the stat; the size is a hint only: the file is read
    // to its end, however long it has become. A size beyond memory is a failure, not an
    // exception.
    try {
        size_t used = 0;
        bytes.resize(static_cast<size_t>(status.st_size) + 1); // room to see the end at once
        for (;;) {
            if (used == bytes.size()) {
                bytes.resize(used * 2);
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

bool FileReader::read(const UString& path, std::string& bytes, std::string& reason)
{
    return readInto(path, bytes, reason) == Outcome::Read;
}

bool FileReader::read(const UString& path, std::vector<uint8_t>& bytes, std::string& reason)
{
    return readInto(path, bytes, reason) == Outcome::Read;
}

std::string FileReader::readOrThrow(const UString& path, const char* component, const std::string& message)
{
    std::string bytes;
    std::string reason;
    switch (readInto(path, bytes, reason)) {
    case Outcome::Read:
        return bytes;
    case Outcome::Missing:
        throw FileNotFoundException(component, message, __PRETTY_FUNCTION__, __FILE__, __LINE__, path.c_str());
    case Outcome::Refused:
        throw FileNotFoundException(component, message + ": " + reason, __PRETTY_FUNCTION__, __FILE__, __LINE__,
                                    path.c_str());
    default:
        throw IoErrorException(component, message + ": " + reason, __PRETTY_FUNCTION__, __FILE__, __LINE__,
                               path.c_str());
    }
}

} // namespace Halix
