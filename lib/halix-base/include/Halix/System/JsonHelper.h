#pragma once

// JSON files: load and parse, save, free. JsonHelper is a namespace, not a class, so that other
// libraries add their own readers under the same name (blend modes, play and debug modes, ImGui
// types) next to these file operations.

#include <Halix/System/BaseExport.h>
#include <Halix/System/JSONValue.h>
#include <Halix/System/JsonPath.h>
#include <Halix/System/UString.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace Halix {
namespace JsonHelper {

// Reads the whole file and parses it as UTF-8 JSON text (bytes after a NUL byte are ignored).
// Returns the path "root" at the new tree, carrying the file name; the caller owns the tree and
// releases it with free(). Throws FileNotFoundException "Cannot find JSON file!" when nothing
// readable is at the path, FileNotFoundException "Cannot read JSON file: " + the reason for a
// folder, FIFO or device, IoErrorException "Cannot read JSON file: " + the reason for a file over
// FileReader::maxTextFileSize or a failed read (all with the file name as resources), and
// IllegalFormatException "Failed to parse JSON structure! Check against JSON lint." when it does
// not parse (empty, blank, invalid UTF-8, trailing text), with "<file>: line L, column C" of the
// character at which the text stops being JSON as resources ("Failed to parse JSON structure: arrays
// and objects are nested more than 512 deep!" when that is why). A number beyond the range of doubles
// (1e400) is IllegalFormatException "Number out of range in field \"<path>\"! ..." with the file
// name as resources. A tree that would take more than
// maxTreeBytes is refused while it is built: IoErrorException "Cannot read JSON file: " +
// describeTreeTooLarge, with the file name as resources; memory running out while its tree is built
// is MemoryAllocationFailedException "Cannot read JSON file: not enough memory for its tree" with
// the file name (while its text is read, IoErrorException "... too large to read").
HALIX_BASE_API JsonPath loadAndParse(const UString& fileName);
// How many files loadAndParse parsed on the calling thread (a tree prepared ahead is not counted).
HALIX_BASE_API uint64_t getFileParsesOnThisThread();

// The most memory the tree of one file read by loadAndParse may take. The text alone does not
// bound it: a value of a few bytes ("0,") costs a node of tens of bytes, so the largest text
// allowed could take gigabytes (16 bytes of tree per byte of one-digit numbers). The bundled demos
// take about 6 bytes per byte of text, under 50 kB; one like them would need 90 MB of text to
// reach this bound.
constexpr std::size_t maxTreeBytes = std::size_t(512) << 20;

// The reason given for a tree refused after `counted` bytes, `parsed` bytes into a text of
// `textBytes`: "its tree would take about 2100 MB (17 times its 128000000 bytes of text), more
// than the 512 MB allowed", the whole text's cost estimated from the part parsed.
HALIX_BASE_API std::string describeTreeTooLarge(std::size_t counted, std::size_t parsed, std::size_t textBytes);

// Writes the text of `root` (indented when `pretty`) to the file as saveTextToFile does; the text is
// ASCII only and has no final line feed. The tree stays the caller's.
HALIX_BASE_API void saveToFile(const UString& fileName, JSONValue* root, bool pretty);

// Writes `text` to the file, replacing it as a whole: the text goes to a new temporary file in the
// folder of the file the name leads to (a symbolic link is followed and stays a link), which is
// renamed onto that file only when every write and the close succeeded. A replaced file's
// permission bits are kept; a new file gets 0666 minus the umask. A file without any write
// permission is never replaced. On any failure the temporary is removed, an existing file is left
// untouched and IoErrorException "Cannot save JSON file: " + the reason ("the file is read-only",
// "read-only file system", "no space left on device", "permission denied", ...) is thrown with the
// file name as resources.
HALIX_BASE_API void saveTextToFile(const UString& fileName, const std::string& text);

// Deletes the tree behind a root path made by loadAndParse; nothing for a path without value.
// Every path into the tree is invalid afterwards.
HALIX_BASE_API void free(const JsonPath& root);

}  // namespace JsonHelper
}  // namespace Halix
