/*
 * Keeps one scratch folder per process, made under a temporary folder on the first call to
 * folder(), and fills it with fuzz inputs as files, folders, symbolic links and FIFOs. Each
 * creating call first checks its relative name with isSafeName, then makes the parent folders with
 * makeFolders, and only then creates the entry. Failure is reported as an empty path or false, not
 * thrown. clear empties the folder between inputs and ends the process when it cannot.
 */
#include "ScratchFiles.h"

#include "TempFolder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <sys/stat.h>

namespace Halix::Fuzz::ScratchFiles {

namespace {

const std::string& folder()
{
    // Both statics are built once, on the first call. Every name below is joined to the returned
    // path, which ends in a slash.
    static const HalixTest::TempFolder temp;
    static const std::string path = temp.path + "/";
    return path;
}

bool makeFolders(const std::filesystem::path& path)
{
    std::error_code error;
    std::filesystem::create_directories(path, error);
    // is_directory confirms the outcome, so the call also fails when the path already exists as
    // something other than a folder.
    return !error && std::filesystem::is_directory(path, error);
}

} // namespace

std::string clear()
{
    const std::string& path = folder();
    std::error_code error;
    // remove_all deletes a symbolic link itself, not what it points to.
    for (const auto& entry : std::filesystem::directory_iterator(path, error)) {
        std::filesystem::remove_all(entry.path(), error);
    }
    if (error) {
        // Left-overs would change what the next input loads.
        std::fprintf(stderr, "fuzz scratch folder: cannot empty %s: %s\n", path.c_str(), error.message().c_str());
        std::abort();
    }
    return path;
}

bool isSafeName(const std::string& relativeName)
{
    if (relativeName.empty() || relativeName.size() > 4000) {
        return false;
    }
    size_t start = 0;
    // Running until start reaches size + 1 also checks the segment after a last slash, so "a/",
    // "/a" and "a//b" are refused by their empty segment.
    while (start <= relativeName.size()) {
        size_t end = relativeName.find('/', start);
        if (end == std::string::npos) {
            end = relativeName.size();
        }
        const std::string segment = relativeName.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == "..") {
            return false;
        }
        for (const char c : segment) {
            const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                               c == '.' || c == '_' || c == '-';
            if (!plain) {
                return false;
            }
        }
        start = end + 1;
    }
    return true;
}

std::string write(const std::string& relativeName, const uint8_t* data, size_t size)
{
    if (!isSafeName(relativeName)) {
        return "";
    }
    const std::filesystem::path path = folder() + relativeName;
    if (!makeFolders(path.parent_path())) {
        return "";
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    out.close();
    // The stream state after close reflects failures to open, write or close. Opening fails where
    // a folder already holds the name.
    return out ? path.string() : std::string();
}

bool makeFolder(const std::string& relativeName)
{
    return isSafeName(relativeName) && makeFolders(folder() + relativeName);
}

bool makeLink(const std::string& relativeName, const std::string& target)
{
    if (!isSafeName(relativeName)) {
        return false;
    }
    const std::filesystem::path path = folder() + relativeName;
    std::error_code error;
    // The comma runs create_symlink before its error is read. An existing entry at the name makes
    // it fail.
    return makeFolders(path.parent_path()) && (std::filesystem::create_symlink(target, path, error), !error);
}

bool makeFifo(const std::string& relativeName)
{
    if (!isSafeName(relativeName)) {
        return false;
    }
    const std::filesystem::path path = folder() + relativeName;
    return makeFolders(path.parent_path()) && ::mkfifo(path.c_str(), 0600) == 0;
}

} // namespace Halix::Fuzz::ScratchFiles
