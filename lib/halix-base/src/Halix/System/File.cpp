/*
 * Handles the file system for the library: path helpers and queries passed on to priv::FileLinux,
 * whole-file reads through FileReader with FileReader::maxTextFileSize as the cap, writes through
 * std::ofstream, little-endian integer reads from a byte buffer, and a File object that holds at
 * most one stdio stream with its name. Opening swaps the held stream only once the new one is
 * open, and close() both releases the stream and forgets the name. loadToString reads through the
 * open stream when there is one and through FileReader otherwise.
 */
#include <Halix/System/File.h>
#include <Halix/System/FileReader.h>

#include "linux/FileLinux.h"

#include <cstring>
#include <fstream>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace Halix {

// [Paths]

UString File::getDirectorySeparator()
{
    return UString("/");
}

char File::getDirectorySeparatorChar()
{
    return '/';
}

UString File::getBasePath()
{
    // Computed on the first call and reused from then on for the life of the process.
    static UString basePath;
    static bool basePathCreated = false;
    if (!basePathCreated)
    {
        basePath = priv::FileLinux::getBasePath();
        basePathCreated = true;
    }
    return basePath;
}

UString File::getPreferencesPath()
{
    static UString preferencesPath;
    static bool preferencesPathCreated = false;
    if (!preferencesPathCreated)
    {
        preferencesPath = priv::FileLinux::getPreferencesPath();
        preferencesPathCreated = true;
    }
    return preferencesPath;
}

UString File::getFileNamePath(const UString& fileName)
{
    return priv::FileLinux::getFileNamePath(fileName);
}

UString File::readSymLink(const UString& path)
{
    return priv::FileLinux::readSymLink(path);
}

bool File::mkdir(const UString& directory)
{
    return priv::FileLinux::mkdir(directory);
}

std::vector<UString> File::ls(const UString& path, bool includeFiles, bool includeDirectories, bool includeHidden)
{
    std::vector<UString> names;
    priv::FileLinux::ls(path, includeFiles, includeDirectories, includeHidden, names);
    return names;
}

namespace {

bool isSlash(unsigned int c)
{
    return c == '/' || c == '\\';
}

} // namespace

UString File::addSlashToPathIfNeeded(const UString& path)
{
    const size_t length = path.getLength();
    // Both '/' and '\\' count as a final separator; an empty path stays empty rather than becoming
    // "/".
    if (length == 0 || isSlash(path.charAt(static_cast<int>(length) - 1)))
    {
        return path;
    }
    return path + getDirectorySeparator();
}

UString File::removeSlashFromPathIfNeeded(const UString& path)
{
    const size_t length = path.getLength();
    // Requiring two characters keeps a root "/" intact; only one separator is removed, so "a//"
    // becomes "a/".
    if (length >= 2 && isSlash(path.charAt(static_cast<int>(length) - 1)))
    {
        return path.substring(0, static_cast<int>(length) - 1);
    }
    return path;
}

// [Whole files]

bool File::exists(const char* path)
{
    // Nothing is opened: opening a FIFO to find out would wait for a writer.
    struct stat status;
    // Also requires read permission, so an existing file the process may not read counts as
    // absent.
    return ::stat(path, &status) == 0 && ::access(path, R_OK) == 0;
}

bool File::exists(const UString& path)
{
    return exists(path.c_str());
}

bool File::exists(const std::string& path)
{
    return exists(path.c_str());
}

int64_t File::getSize(const char* path)
{
    return priv::FileLinux::getSize(path);
}

int64_t File::getSize(const UString& path)
{
    return getSize(path.c_str());
}

int64_t File::getSize(const std::string& path)
{
    return getSize(path.c_str());
}

bool File::remove(const char* path)
{
    return std::remove(path) == 0;
}

bool File::remove(const UString& path)
{
    return remove(path.c_str());
}

bool File::remove(const std::string& path)
{
    return remove(path.c_str());
}

// Returns a new[] buffer the caller must free with delete[], or null when FileReader refuses the
// file.
char* File::loadBytes(const char* path, size_t& size)
{
    size = static_cast<size_t>(getSize(path));
    std::string bytes;
    std::string reason;
    if (!FileReader::read(UString(path), bytes, reason, FileReader::maxTextFileSize)) {
        return nullptr;
    }
    // The file may have changed since it was measured.
    size = bytes.size();
    // An empty file still gives a non-null pointer from new char[0], so it loads successfully with
    // size 0.
    std::unique_ptr<char[]> copy(new char[size]);
    std::memcpy(copy.get(), bytes.data(), size);
    return copy.release();
}

char* File::loadBytes(const UString& path, size_t& size)
{
    return loadBytes(path.c_str(), size);
}

char* File::loadBytes(const std::string& path, size_t& size)
{
    return loadBytes(path.c_str(), size);
}

bool File::saveBytes(const char* path, const void* data, size_t size)
{
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    if (!stream.is_open())
    {
        return false;
    }
    stream.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    stream.flush();
    // Buffered bytes may only fail to reach the disk when the stream is closed (a full disk);
    // that must not be reported as saved.
    const bool written = static_cast<bool>(stream);
    stream.close();
    return written && !stream.fail();
}

bool File::saveBytes(const UString& path, const void* data, size_t size)
{
    return saveBytes(path.c_str(), data, size);
}

bool File::saveBytes(const std::string& path, const void* data, size_t size)
{
    return saveBytes(path.c_str(), data, size);
}

bool File::equals(const char* path1, const char* path2)
{
    // Files of different sizes answer false without either being read.
    if (getSize(path1) != getSize(path2))
    {
        return false;
    }
    size_t size1 = 0;
    const std::unique_ptr<char[]> bytes1(loadBytes(path1, size1));
    if (!bytes1)
    {
        return false;
    }
    size_t size2 = 0;
    const std::unique_ptr<char[]> bytes2(loadBytes(path2, size2));
    if (!bytes2)
    {
        return false;
    }
    // Either file may have changed between the size queries and the loads.
    return size1 == size2 && std::memcmp(bytes1.get(), bytes2.get(), size1) == 0;
}

bool File::equals(const UString& path1, const UString& path2)
{
    return equals(path1.c_str(), path2.c_str());
}

bool File::equals(const std::string& path1, const std::string& path2)
{
    return equals(path1.c_str(), path2.c_str());
}

uint8_t File::readUint8(const char* data, size_t pos)
{
    return static_cast<uint8_t>(data[pos]);
}

uint16_t File::readUint16(const char* data, size_t pos)
{
    // Little-endian: bytes 0x34 then 0x12 at pos give 0x1234; the wider reads combine two halves
    // the same way.
    return static_cast<uint16_t>(readUint8(data, pos) | (readUint8(data, pos + 1) << 8));
}

uint32_t File::readUint32(const char* data, size_t pos)
{
    return static_cast<uint32_t>(readUint16(data, pos)) | (static_cast<uint32_t>(readUint16(data, pos + 2)) << 16);
}

uint64_t File::readUint64(const char* data, size_t pos)
{
    return static_cast<uint64_t>(readUint32(data, pos)) | (static_cast<uint64_t>(readUint32(data, pos + 4)) << 32);
}

// [Object]

File::File() = default;

File::File(const UString& fileName)
    : fileName(fileName)
{
}

File::~File()
{
    // Closing releases the stream; the name is forgotten along with it.
    close();
}

bool File::open(const UString& mode, const UString& fileName)
{
    // An empty argument reuses the stored name; without either, nothing is opened.
    const UString name = fileName.isEmpty() ? this->fileName : fileName;
    if (name.isEmpty())
    {
        return false;
    }
    std::FILE* opened = std::fopen(name.c_str(), mode.c_str());
    if (opened == nullptr)
    {
        // An open object keeps its stream and the name that belongs to it.
        if (!isOpen())
        {
            // A closed object still adopts the name, so a later open() without a name tries it
            // again.
            this->fileName = name;
        }
        return false;
    }
    // The old stream is closed only after the new one opened, so a failed open leaves an open
    // object as it was.
    if (isOpen())
    {
        std::fclose(file);
    }
    file = opened;
    this->fileName = name;
    return true;
}

bool File::isOpen() const
{
    return file != nullptr;
}

UString File::getFileName() const
{
    return fileName;
}

bool File::exists()
{
    return isOpen() || exists(fileName);
}

void File::changeFileName(const UString& fileName)
{
    close();
    this->fileName = fileName;
}

void File::close()
{
    if (!isOpen())
    {
        return;
    }
    std::fclose(file);
    file = nullptr;
    // After close() the object has no name, so exists() and loadToString() need changeFileName or
    // a named open() first.
    fileName = UString();
}

bool File::loadToString(UString& text)
{
    if (!isOpen())
    {
        // Not opened by the caller: read through the regular-file reader, which neither waits on a
        // FIFO nor reads a device without end.
        std::string bytes;
        std::string reason;
        if (fileName.isEmpty() || !FileReader::read(fileName, bytes, reason, FileReader::maxTextFileSize)) {
            return false;
        }
        text = UString();
        text.append(bytes);
        // As an open followed by close(): the name is forgotten.
        fileName = UString();
        return true;
    }
    // With a stream open, the file is measured by its name and read from the start; fewer bytes
    // than that size give false, with the bytes read still placed in text.
    const size_t size = static_cast<size_t>(getSize(fileName));
    std::fseek(file, 0, SEEK_SET);
    const std::unique_ptr<char[]> buffer(new char[size]);
    const size_t read = std::fread(buffer.get(), 1, size, file);
    text = UString();
    text.append(std::string(buffer.get(), read));
    return read == size;
}

} // namespace Halix
