// JsonHelper: the file operations of the JSON layer.

#include <Halix/System/JsonHelper.h>

#include <Halix/System/Exceptions.h>
#include <Halix/System/File.h>
#include <Halix/System/FileReadRecorder.h>
#include <Halix/System/FileReader.h>
#include <Halix/System/JSON.h>
#include <Halix/System/JsonMistakes.h>
#include <Halix/System/PreparedDocuments.h>

#include "JSONReader.h"
#include "JSONWriter.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Halix {

namespace {

const char* const component = "halix-base";

// "<file>: line L, column C" for the byte at `offset`: lines counted from 1 at each line feed,
// columns from 1 in characters (UTF-8 continuation bytes do not count), as editors show them.
std::string positionText(const UString& fileName, const std::string& bytes, std::size_t offset)
{
    std::size_t line = 1;
    std::size_t column = 1;
    for (std::size_t i = 0; i < offset && i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte == '\n') {
            ++line;
            column = 1;
        } else if ((byte & 0xC0) != 0x80) {
            ++column;
        }
    }
    return std::string(fileName.c_str()) + ": line " + std::to_string(line) + ", column " + std::to_string(column);
}

// The writer's text is ASCII; anything else is encoded as the code point the wide character holds.
std::string encodeUtf8(const std::wstring& text)
{
    std::string bytes;
    bytes.reserve(text.size());
    for (wchar_t c : text) {
        JSONWriter::appendUtf8(static_cast<std::uint32_t>(c), bytes);
    }
    return bytes;
}

// Creates "<fileName>.tmp-<unique>" exclusively, so a stale or foreign file of that name is never
// reused. Returns the descriptor, or -1 with `tempName` empty.
int createTemporary(const UString& fileName, std::string& tempName)
{
    static std::atomic<unsigned long> counter{0};
    const auto stamp = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[96];
        std::snprintf(suffix, sizeof(suffix), ".tmp-%ld-%lu-%llx", static_cast<long>(getpid()), counter++, stamp);
        tempName = std::string(fileName.c_str()) + suffix;
        int fd;
        do {
            fd = open(tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        } while (fd < 0 && errno == EINTR);
        if (fd >= 0) {
            return fd;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    tempName.clear();
    return -1;
}

bool writeAll(int fd, const std::string& bytes)
{
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

// What a failed call says, as part of a sentence ("no space left on device").
std::string describeError(int error)
{
    std::string text = std::strerror(error);
    if (!text.empty()) {
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    }
    return text;
}

// The file a name leads to: links followed, a relative link against its own folder, so that a save
// replaces the linked file and the link stays. The name itself when it is no link.
std::string followLinks(const std::string& name)
{
    std::string path = name;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat link;
        if (lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) {
            break;
        }
        std::vector<char> target(static_cast<std::size_t>(link.st_size > 0 ? link.st_size : 4096) + 1);
        const ssize_t length = readlink(path.c_str(), target.data(), target.size());
        if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) {
            break;
        }
        std::string next(target.data(), static_cast<std::size_t>(length));
        const std::size_t slash = path.rfind('/');
        if (next[0] != '/' && slash != std::string::npos) {
            next = path.substr(0, slash + 1) + next;
        }
        path = next;
    }
    return path;
}

// Writes the temporary beside the file the name leads to and renames it onto that file; on
// failure the temporary is removed and `reason` says why. A file nobody may write is refused.
bool replaceFile(const UString& fileName, const std::string& bytes, std::string& reason)
{
    const UString target(followLinks(fileName.c_str()).c_str());
    struct stat existing;
    const bool replacing = stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
    if (replacing && (existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        reason = "the file is read-only";
        return false;
    }
    if (replacing && access(target.c_str(), W_OK) != 0) {
        reason = describeError(errno);
        return false;
    }

    std::string tempName;
    const int fd = createTemporary(target, tempName);
    if (fd < 0) {
        reason = describeError(errno);
        return false;
    }
    if (replacing) {
        fchmod(fd, existing.st_mode & 0777);  // best effort: the content matters more than the bits
    }
    bool ok = writeAll(fd, bytes);
    ok = ok && fsync(fd) == 0;
    int error = ok ? 0 : errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && std::rename(tempName.c_str(), target.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        reason = describeError(error);
        unlink(tempName.c_str());
    }
    return ok;
}

// Every number in `value` that overflowed to infinity as it was read (1e400), with its dotted path
// below `path`, in document order. Nesting is bounded by the reader, so recursion is safe.
void findOverflows(JSONValue& value, const std::string& path, std::vector<std::pair<std::string, JSONValue*>>& found)
{
    if (value.IsNumber()) {
        if (std::isinf(value.AsNumber())) {
            found.emplace_back(path, &value);
        }
    } else if (value.IsArray()) {
        const JSONArray& items = value.AsArray();
        for (std::size_t i = 0; i < items.size(); ++i) {
            findOverflows(*items[i], path + "[" + std::to_string(i) + "]", found);
        }
    } else if (value.IsObject()) {
        for (const auto& member : value.AsObject()) {
            findOverflows(*member.second, path + "." + encodeUtf8(member.first), found);
        }
    }
}

// A number beyond the range of doubles is a mistake of the file, not a value of infinity: the file
// is refused. A check that collects mistakes notes each one and reads on with the largest number of
// its sign in its place (as a written file holds an infinity), so that the file's other mistakes
// are listed too.
void refuseOverflow(JSONValue* root, const UString& fileName)
{
    std::vector<std::pair<std::string, JSONValue*>> found;
    findOverflows(*root, "root", found);
    for (const auto& [path, number] : found) {
        try {
            JsonMistakes::refuseValue(IllegalFormatException(component,
                                                             "Number out of range in field \"" + path +
                                                                 "\"! A number's size is at most about 1.8e308.",
                                                             __PRETTY_FUNCTION__, __FILE__, __LINE__,
                                                             fileName.c_str()),
                                      path);
        } catch (...) {
            delete root;
            throw;
        }
        JSONValue largest(number->AsNumber() < 0.0 ? -std::numeric_limits<double>::max()
                                                   : std::numeric_limits<double>::max());
        number->Swap(largest);
    }
}

}  // namespace

namespace JsonHelper {

namespace {

thread_local uint64_t fileParses = 0;

} // namespace

uint64_t getFileParsesOnThisThread()
{
    return fileParses;
}

JsonPath loadAndParse(const UString& fileName)
{
    if (JSONValue* prepared = PreparedDocuments::take(fileName)) {
        // Parsed on another thread from the file as it is now: read for its users all the same.
        FileReadRecorder::noteRead(fileName);
        refuseOverflow(prepared, fileName);
        return JsonPath(prepared, "root", fileName);
    }
    // Only a missing file goes without a reason: one that cannot be read says why below.
    if (FileReader::getKind(fileName) == FileReader::Kind::Missing) {
        throw FileNotFoundException(component, "Cannot find JSON file!", __PRETTY_FUNCTION__, __FILE__, __LINE__,
                                    fileName.c_str());
    }
    // A folder, FIFO or device says what it is; so do a file over the size limit for text and one
    // without read permission.
    const std::string bytes =
        FileReader::readOrThrow(fileName, component, "Cannot read JSON file", FileReader::maxTextFileSize);
    ++fileParses;
    std::string resources = fileName.c_str();
    const char* failedAt = nullptr;
    // JSON text holds no NUL byte; the reader would stop at one and take what comes after as gone.
    const std::size_t nul = bytes.find('\0');
    JSONTreeCost cost;
    cost.limit = maxTreeBytes;
    bool tooDeep = false;
    JSONValue* root = nullptr;
    // The tree is bounded, but a process allowed less memory than that (a limit on its address
    // space) may run out while it is built: the file's error, not a crash.
    try {
        root =
            nul == std::string::npos ? JSONReader<char>::parseText(bytes.c_str(), &failedAt, &cost, &tooDeep) : nullptr;
    } catch (const std::bad_alloc&) {
        throw MemoryAllocationFailedException(component, "Cannot read JSON file: not enough memory for its tree",
                                              __PRETTY_FUNCTION__, __FILE__, __LINE__, resources);
    }
    if (nul != std::string::npos) {
        failedAt = bytes.c_str() + nul;
    }
    if (cost.isExceeded()) {
        const auto parsed = static_cast<std::size_t>(failedAt - bytes.c_str());
        throw IoErrorException(component,
                               "Cannot read JSON file: " + describeTreeTooLarge(cost.counted, parsed, bytes.size()),
                               __PRETTY_FUNCTION__, __FILE__, __LINE__, resources);
    }
    if (root == nullptr && failedAt != nullptr) {
        resources = positionText(fileName, bytes, static_cast<std::size_t>(failedAt - bytes.c_str()));
    }
    if (root == nullptr && tooDeep) {
        throw IllegalFormatException(component,
                                     "Failed to parse JSON structure: arrays and objects are nested more than " +
                                         std::to_string(JSONReader<char>::maxNestingDepth) + " deep!",
                                     __PRETTY_FUNCTION__, __FILE__, __LINE__, resources);
    }
    if (root == nullptr) {
        throw IllegalFormatException(component, "Failed to parse JSON structure! Check against JSON lint.",
                                     __PRETTY_FUNCTION__, __FILE__, __LINE__, resources);
    }
    refuseOverflow(root, fileName);
    return JsonPath(root, "root", fileName);
}

std::string describeTreeTooLarge(std::size_t counted, std::size_t parsed, std::size_t textBytes)
{
    // The cost so far, spread over the whole text at the rate of the part parsed.
    const double estimate =
        parsed > 0 && textBytes > parsed ? double(counted) * double(textBytes) / double(parsed) : double(counted);
    const auto megabytes = static_cast<unsigned long long>(estimate / double(1 << 20) + 0.5);
    std::string text = "its tree would take about " + std::to_string(megabytes) + " MB";
    if (textBytes > 0) {
        const auto times = static_cast<unsigned long long>(estimate / double(textBytes) + 0.5);
        text += " (" + std::to_string(times) + " times its " + std::to_string(textBytes) + " bytes of text)";
    }
    return text + ", more than the " + std::to_string(maxTreeBytes >> 20) + " MB allowed";
}

void saveToFile(const UString& fileName, JSONValue* root, bool pretty)
{
    HALIX_ASSERT(component, root != nullptr);
    std::string reason;
    if (!replaceFile(fileName, encodeUtf8(root->Stringify(pretty)), reason)) {
        throw IoErrorException(component, "Cannot save JSON file: " + reason, __PRETTY_FUNCTION__, __FILE__, __LINE__,
                               fileName.c_str());
    }
}

void saveTextToFile(const UString& fileName, const std::string& text)
{
    std::string reason;
    if (!replaceFile(fileName, text, reason)) {
        throw IoErrorException(component, "Cannot save JSON file: " + reason, __PRETTY_FUNCTION__, __FILE__, __LINE__,
                               fileName.c_str());
    }
}

void free(const JsonPath& root)
{
    delete root.value;
}

}  // namespace JsonHelper
}  // namespace Halix
