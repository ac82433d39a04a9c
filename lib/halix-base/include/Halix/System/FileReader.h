#pragma once

#include <Halix/System/BaseExport.h>
#include <Halix/System/UString.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Halix {

// Reads whole files that demo authors name: shaders, scripts, models and the files they refer to,
// fonts. Only a regular file is read (links followed); a folder, FIFO, socket or device named
// where a file is expected is refused before anything is opened, so that a folder never turns
// into an I/O error thrown from inside a stream and a FIFO never blocks.
//
// The reason given for a refusal says what lies at the path: "not found", "it is a folder", "it is
// not a regular file", or the system's text for an open or read that failed ("Permission denied").
class HALIX_BASE_API FileReader
{
public:
    enum class Kind { Missing, RegularFile, Folder, Other };

    // What the path names now (after following links); Missing also when it cannot be examined.
    static Kind getKind(const UString& path);

    // The whole file into `bytes` (replaced). False with `reason` set and `bytes` empty when the
    // path is not a readable regular file.
    static bool read(const UString& path, std::string& bytes, std::string& reason);
    static bool read(const UString& path, std::vector<uint8_t>& bytes, std::string& reason);

    // The whole file, or the family's exception with `component` and the path as resources:
    // FileNotFoundException with `message` as it is when nothing is at the path, with
    // `message` + ": " + the reason when something else than a readable regular file is there;
    // IoErrorException (same text) when reading an opened file fails.
    static std::string readOrThrow(const UString& path, const char* component, const std::string& message);
};

} // namespace Halix
