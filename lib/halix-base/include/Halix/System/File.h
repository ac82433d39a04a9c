#pragma once

#include <Halix/System/BaseExport.h>
#include <Halix/System/UString.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace Halix {

// Files and paths. The static operations cover what the system asks of the file system; the
// program's own folder (getBasePath) is what demo files and data folders are resolved against.
// A File object owns one open stdio stream and the name of its file; the system uses it to read a
// whole text file.
//
// Failures of the operating-system layer arrive as exceptions of the base family and pass through
// unchanged; File's own operations report failure through their results.
class HALIX_BASE_API File
{
public:
    // [Paths]
    static UString getDirectorySeparator();
    static char getDirectorySeparatorChar();
    // Folder of the running executable, ending in '/'. Read once, then served from a cache.
    static UString getBasePath();
    // Same folder as getBasePath on Linux; cached separately.
    static UString getPreferencesPath();
    // Folder part of a file name with a trailing '/': "data/demo.json" gives "data/",
    // "demo.json" gives "./".
    static UString getFileNamePath(const UString& fileName);
    static UString readSymLink(const UString& path);
    // True when the path already exists (as anything) or the folder was created (bits 0700).
    static bool mkdir(const UString& directory);
    // Entry names of a folder in the order the system delivers them (unsorted).
    static std::vector<UString> ls(const UString& path, bool includeFiles, bool includeDirectories,
                                   bool includeHidden);
    // The empty path stays empty.
    static UString addSlashToPathIfNeeded(const UString& path);
    // Removes one trailing '/' or '\\' from paths of two or more characters: "a//" gives "a/",
    // "/" stays "/".
    static UString removeSlashFromPathIfNeeded(const UString& path);

    // [Whole files]
    // Whether something readable is at the path (stat and access; nothing is opened, so a FIFO
    // does not block): an unreadable file counts as missing, a folder as existing.
    static bool exists(const char* path);
    static bool exists(const UString& path);
    static bool exists(const std::string& path);

    // Size of a regular file; FileNotFoundException for anything else or an unreadable file.
    static int64_t getSize(const char* path);
    static int64_t getSize(const UString& path);
    static int64_t getSize(const std::string& path);

    static bool remove(const char* path);
    static bool remove(const UString& path);
    static bool remove(const std::string& path);

    // A new array of exactly the file's bytes (no terminator; release with delete[]), read through
    // FileReader, or null when reading failed. FileNotFoundException when the size cannot be taken.
    static char* loadBytes(const char* path, size_t& size);
    static char* loadBytes(const UString& path, size_t& size);
    static char* loadBytes(const std::string& path, size_t& size);

    // Replaces the file's content; true only when the open, every write, the flush and the close
    // succeeded.
    static bool saveBytes(const char* path, const void* data, size_t size);
    static bool saveBytes(const UString& path, const void* data, size_t size);
    static bool saveBytes(const std::string& path, const void* data, size_t size);

    // Byte-wise comparison of two files; FileNotFoundException when either size cannot be taken.
    static bool equals(const char* path1, const char* path2);
    static bool equals(const UString& path1, const UString& path2);
    static bool equals(const std::string& path1, const std::string& path2);

    // Little-endian reads; the caller guarantees that the bytes lie inside the buffer.
    static uint8_t readUint8(const char* data, size_t pos);
    static uint16_t readUint16(const char* data, size_t pos);
    static uint32_t readUint32(const char* data, size_t pos);
    static uint64_t readUint64(const char* data, size_t pos);

    // [Object]
    File();
    explicit File(const UString& fileName);
    virtual ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Opens with an fopen mode ("r", "rb", ...). An empty fileName reopens the stored name.
    // On a closed object a failed open keeps the given name; on an open object a failed open
    // changes nothing (stream and name stay). A successful open replaces a stream already open.
    bool open(const UString& mode, const UString& fileName);
    bool isOpen() const;
    UString getFileName() const;
    // Open, or the stored name exists.
    bool exists();
    // Closes, then holds the given name (not open).
    void changeFileName(const UString& fileName);
    // Closing an open object also forgets its name; a closed object keeps it.
    void close();
    // Reads the whole file from its start, bytes unchanged. When the object is not open, the file
    // is read through FileReader (regular files only) and the name is forgotten afterwards, as
    // after close(). False when it cannot be opened or read (text untouched), or after a short
    // read of an open object (text holds the bytes read).
    bool loadToString(UString& text);

private:
    UString fileName;
    std::FILE* file = nullptr;
};

} // namespace Halix
