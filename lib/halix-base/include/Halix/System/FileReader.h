#pragma once

#include <Halix/System/BaseExport.h>
#include <Halix/System/UString.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace Halix {

// Reads whole files that demo authors name: the demo and beats files, themes, shaders, scripts,
// music, pictures, models and the files they refer to, fonts. Only a regular file is read (links
// followed); a folder, FIFO, socket or device named where a file is expected is refused before
// anything is opened, so that a folder never turns into an I/O error thrown from inside a stream
// and a FIFO or /dev/zero never blocks or fills the memory. The path is examined with stat(),
// opened with O_NONBLOCK and examined again on the open descriptor: a name replaced in between is
// refused as well.
//
// The reason given for a refusal says what lies at the path: "not found", "it is a folder", "it is
// not a regular file", the size against the caller's limit, or the system's text for an open or
// read that failed ("Permission denied").
class HALIX_BASE_API FileReader
{
public:
    enum class Kind { Missing, RegularFile, Folder, Other };

    // Files the program parses as text (demo, beats, theme, glTF JSON) are refused above this size.
    static constexpr int64_t maxTextFileSize = int64_t(256) << 20;
    static constexpr int64_t noLimit = std::numeric_limits<int64_t>::max();

    // What the path names now (after following links); Missing also when it cannot be examined.
    static Kind getKind(const UString& path);

    // A descriptor open for reading on the regular file at `path` (close it with ::close), or -1
    // with `reason` set. For readers that take a descriptor rather than bytes.
    static int open(const UString& path, std::string& reason);

    // The whole file into `bytes` (replaced). False with `reason` set and `bytes` empty when the
    // path is not a readable regular file or the file is longer than `maxSize` bytes.
    static bool read(const UString& path, std::string& bytes, std::string& reason, int64_t maxSize = noLimit);
    static bool read(const UString& path, std::vector<uint8_t>& bytes, std::string& reason,
                     int64_t maxSize = noLimit);

    // The whole file, or the family's exception with `component` and the path as resources (cut by
    // MessageText::cut): FileNotFoundException with `message` as it is when nothing is at the path, with
    // `message` + ": " + the reason when something else than a readable regular file is there;
    // IoErrorException (same text) when reading an opened file fails or it is longer than `maxSize`.
    static std::string readOrThrow(const UString& path, const char* component, const std::string& message,
                                   int64_t maxSize = noLimit);

    // The reason given for `size` bytes where at most `maxSize` are taken: "it is 300000000 bytes,
    // more than the 268435456 (256 MB) allowed".
    static std::string describeTooLarge(int64_t size, int64_t maxSize);
};

} // namespace Halix
