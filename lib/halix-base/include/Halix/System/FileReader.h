#pragma once

#include <Halix/System/BaseExport.h>
#include <Halix/System/UString.h>

#include <cstdint>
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
// read that failed ("Permission denied"). Every read has a size limit, checked with fstat on the
// open file before its first byte is read.
class HALIX_BASE_API FileReader
{
public:
    enum class Kind { Missing, RegularFile, Folder, Other };

    // Every reader passes one of these bounds (docs/limits.md says why each is what it
    // is). Files the program parses as text (demo, beats, theme, glTF JSON) are refused above
    // this size.
    static constexpr int64_t maxTextFileSize = int64_t(256) << 20;
    // Shader sources: the engine's largest is 5 KB, and a compiler takes seconds and hundreds of MB
    // for ten MB of source.
    static constexpr int64_t maxShaderFileSize = int64_t(1) << 20;
    // EgaJs scripts: the bundled one is 2 KB; the whole source is compiled at once.
    static constexpr int64_t maxScriptFileSize = int64_t(4) << 20;
    // Model files (OBJ, glTF, GLB) and the files they name (material libraries, buffers, textures).
    static constexpr int64_t maxModelFileSize = int64_t(256) << 20;
    // Font files: large CJK fonts take a few tens of MB.
    static constexpr int64_t maxFontFileSize = int64_t(64) << 20;

    // The largest size a file may have judged from its start, for formats whose header declares how
    // much data follows. Called with the first bytes of a file longer than them; returns the bound,
    // with `note` (empty on entry) added to the refusal of a longer file, or -1 to refuse the file
    // without reading on, the refusal then being "it is N bytes, " + `note`.
    using HeadBound = int64_t (*)(const uint8_t* head, size_t size, std::string& note);

    // How much of a file is read: never more than `maxSize` bytes; with `fromHead`, a file longer
    // than `headSize` bytes is read only up to its first `headSize` until `fromHead` has bounded it.
    struct Limit
    {
        // A plain size is a limit of its own.
        Limit(int64_t maxSize)
            : maxSize(maxSize)
        {}
        Limit(int64_t maxSize, int64_t headSize, HeadBound fromHead)
            : maxSize(maxSize)
            , headSize(headSize)
            , fromHead(fromHead)
        {}
        int64_t maxSize;
        int64_t headSize = 0;
        HeadBound fromHead = nullptr;
    };

    // What the path names now (after following links); Missing when nothing is there (the name or
    // a folder on its way does not exist), Other also when it cannot be examined (no permission).
    static Kind getKind(const UString& path);

    // A descriptor open for reading on the regular file at `path` (close it with ::close), or -1
    // with `reason` set. For readers that take a descriptor rather than bytes.
    static int open(const UString& path, std::string& reason);

    // The whole file into `bytes` (replaced). False with `reason` set and `bytes` empty when the
    // path is not a readable regular file or the file is longer than `limit` allows. The size is
    // checked on the open file before anything is read, and again while reading (a file may grow).
    static bool read(const UString& path, std::string& bytes, std::string& reason, const Limit& limit);
    static bool read(const UString& path, std::vector<uint8_t>& bytes, std::string& reason, const Limit& limit);

    // The whole file, or the family's exception with `component` and the path as resources (cut by
    // MessageText::cut): FileNotFoundException with `message` as it is when nothing is at the path, with
    // `message` + ": " + the reason when something else than a readable regular file is there;
    // IoErrorException (same text) when reading an opened file fails or it is longer than `limit`
    // allows.
    static std::string readOrThrow(const UString& path, const char* component, const std::string& message,
                                   const Limit& limit);

    // The reason given for `size` bytes where at most `maxSize` are taken: "it is 300000000 bytes,
    // more than the 268435456 (256 MB) allowed".
    static std::string describeTooLarge(int64_t size, int64_t maxSize);
};

} // namespace Halix
