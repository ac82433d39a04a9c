/*
 * Gets a recording's output folder ready before the demo loads. It creates the folder if it is
 * missing and checks that files can be made in it, then looks for what an earlier run left behind.
 * For a frame sequence (prepare) that means files named "frame-" plus at least eight digits plus
 * the extension. For a single video (prepareVideo) it means the video file, VideoFileWriter's
 * partial file and the "<video>.tmp-XXXXXX" temporaries. Without overwrite, any such file ends the
 * run with one "Error:" line on stderr. With overwrite, each one is deleted in turn, and the first
 * deletion that fails stops the run.
 */
#include <Halix/Tavorin/Record/RecordFolder.h>

#include <Halix/System/Logger.h>
#include <Halix/Tavorin/Record/VideoFileWriter.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <system_error>

namespace Halix {

namespace {

// 0 when `folder` exists as a folder (created here, with its missing parents, if need be) in
// which files can be created; otherwise the system's error number.
int makeWritableFolder(const std::string& folder)
{
    // Trailing slashes are dropped, but a lone "/" is kept: "out//" becomes "out".
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    std::error_code error;
    // Bits 0777 minus the umask, as the shell's mkdir -p gives.
    std::filesystem::create_directories(path, error);
    // An existing folder is not an error here; only a failure to create one sets `error`.
    if (error) {
        return error.value();
    }
    if (!std::filesystem::is_directory(path, error)) {
        // A path that exists but is not a folder gives ENOTDIR, unless the check itself failed, in
        // which case its own error is returned.
        return error ? error.value() : ENOTDIR;
    }
    // W_OK to create files in the folder, X_OK to reach them; on failure the result is access's
    // errno.
    return access(path.c_str(), W_OK | X_OK) == 0 ? 0 : errno;
}

// A lower bound only: frame 123456789 gives nine digits and still matches.
constexpr std::size_t minimumDigits = 8;

// A record folder that cannot be used is the user's to mend: one "Error:" line, as for the
// other mistakes found before the demo loads.
void reportError(const std::string& text)
{
    // Flushing stdout first keeps the error line from appearing ahead of output still buffered
    // there.
    std::cout << std::flush;
    std::cerr << "Error: " << text << std::endl;
}

// `folder` made ready for files (makeWritableFolder); says why when it cannot be used.
bool makeReady(const UString& folder)
{
    const int error = makeWritableFolder(folder.c_str());
    if (error != 0) {
        reportError(std::string("cannot use record folder \"") + folder.c_str() + "\": " + std::strerror(error));
        return false;
    }
    return true;
}

std::string withSlash(const UString& folder)
{
    std::string base = folder.c_str();
    // Adds a slash only when one is missing: "out" becomes "out/", and "out/" stays as it is.
    if (base.back() != '/') {
        base += '/';
    }
    return base;
}

} // namespace

bool RecordFolder::isFrameFileName(const std::string& name, const char* extension)
{
    const std::string prefix = "frame-";
    const std::string suffix = std::string(".") + extension;
    // The length is checked first, so both compares stay inside `name`. With "png",
    // "frame-00000012.png" passes, while "frame-1.png" (too few digits) and "frame-0000001a.png"
    // (a letter among the digits) fail.
    if (name.size() < prefix.size() + minimumDigits + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return false;
    }
    const std::size_t digitsEnd = name.size() - suffix.size();
    for (std::size_t i = prefix.size(); i < digitsEnd; ++i) {
        if (name[i] < '0' || name[i] > '9') {
            return false;
        }
    }
    return true;
}

std::vector<std::string> RecordFolder::findFrameFiles(const UString& folder, const char* extension)
{
    std::vector<std::string> names;
    std::error_code error;
    // The error_code form of iteration never throws; the loop stops at the first error with the
    // names found so far.
    for (std::filesystem::directory_iterator entry(folder.c_str(), error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        // Folders are skipped, so one named like a frame is never removed.
        if (isFrameFileName(name, extension) && !entry->is_directory(error)) {
            names.push_back(name);
        }
    }
    // The numbers are zero-padded to the same width, so name order is frame order.
    std::sort(names.begin(), names.end());
    return names;
}

bool RecordFolder::prepare(const UString& folder, const char* extension, bool overwrite)
{
    if (!makeReady(folder)) {
        return false;
    }
    const std::vector<std::string> frames = findFrameFiles(folder, extension);
    // No earlier frames: the folder is ready as it is.
    if (frames.empty()) {
        return true;
    }
    if (!overwrite) {
        std::cout << std::flush;
        std::cerr << "Error: record folder \"" << folder.c_str() << "\" already holds " << frames.size()
                  << " frame files (frame-########." << extension
                  << "); remove them or give --overwrite (-y) to have them removed" << std::endl;
        return false;
    }
    const std::string base = withSlash(folder);
    // Stops at the first file that cannot be removed; the files before it are already gone.
    for (const std::string& name : frames) {
        const std::string path = base + name;
        if (std::remove(path.c_str()) != 0) {
            const int error = errno;
            reportError("cannot remove earlier frame \"" + path + "\": " + std::strerror(error));
            return false;
        }
    }
    LOG_INFO("demo", "Removed " << frames.size() << " earlier frame files from \"" << folder.c_str() << "\"");
    return true;
}

std::string RecordFolder::describeEarlierVideo(const UString& folder, const std::vector<std::string>& videos,
                                               const std::vector<std::string>& unfinished, int64_t framesLeft)
{
    // The frame count goes on the first name only, and `frames` is then set to -1. prepareVideo
    // pushes the partial file before any temporaries, so the count lands on it. For example,
    // videos {"a.mp4"} with framesLeft 120 describes the partial as holding 120 frames, and since
    // there are two names the message says "remove them".
    const auto quoted = [](const std::vector<std::string>& names, int64_t frames) {
        std::string text;
        for (const std::string& name : names) {
            text += (text.empty() ? "\"" : ", \"") + name + "\"";
            if (frames >= 0) {
                text += " (left by a run that ended; it holds " + std::to_string(frames) +
                        (frames == 1 ? " frame)" : " frames)");
                frames = -1;
            }
        }
        return text;
    };
    std::string what;
    if (!videos.empty()) {
        what = "the video file " + quoted(videos, -1);
    }
    if (!unfinished.empty()) {
        what += std::string(what.empty() ? "" : " and ") + "the unfinished recording" +
                (unfinished.size() > 1 ? "s " : " ") + quoted(unfinished, framesLeft);
    }
    // Two or more names in all switch "it" to "them" in both places.
    const bool several = videos.size() + unfinished.size() > 1;
    return std::string("record folder \"") + folder.c_str() + "\" already holds " + what + "; remove " +
           (several ? "them" : "it") + " or give --overwrite (-y) to have " + (several ? "them" : "it") + " removed";
}

bool RecordFolder::prepareVideo(const UString& folder, const UString& videoName, bool overwrite)
{
    if (!makeReady(folder)) {
        return false;
    }
    const std::string base = withSlash(folder);
    const std::string video = videoName.c_str();
    // Only the partial file's name is kept; `base` supplies the folder.
    const std::string partial =
        std::filesystem::path(VideoFileWriter::getPartialFileName(videoName).c_str()).filename().string();
    const std::string temporaryPrefix = video + ".tmp-";
    std::vector<std::string> videos;
    std::vector<std::string> unfinished;
    int64_t framesLeft = -1;
    std::error_code error;
    // symlink_status looks at the link itself, so a link under the video's name counts even when
    // its target is gone.
    if (std::filesystem::exists(std::filesystem::symlink_status(base + video, error))) {
        videos.push_back(video);
    }
    if (std::filesystem::exists(std::filesystem::symlink_status(base + partial, error))) {
        // A run that ended before its first frame (killed, or its driver ended it) left nothing to
        // keep: its file goes. One that holds frames stays for the user, and so does one that a
        // running recording writes.
        const VideoFileWriter::UnfinishedRecording left =
            overwrite ? VideoFileWriter::UnfinishedRecording()
                      : VideoFileWriter::inspectUnfinished(UString((base + partial).c_str()), true);
        if (left.removed) {
            LOG_INFO("demo", "Removed the unfinished recording \""
                                 << base + partial << "\", which a run that ended left without a frame");
        } else {
            unfinished.push_back(partial);
            // A file that a running recording holds gets no frame count in the message.
            framesLeft = left.inUse ? -1 : left.frames;
        }
    }
    for (std::filesystem::directory_iterator entry(base, error), end; !error && entry != end; entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        // mkstemp's six characters.
        if (name.size() == temporaryPrefix.size() + 6 &&
            name.compare(0, temporaryPrefix.size(), temporaryPrefix) == 0) {
            unfinished.push_back(name);
        }
    }
    // Nothing earlier in the folder: ready as it is.
    if (videos.empty() && unfinished.empty()) {
        return true;
    }
    if (!overwrite) {
        std::cout << std::flush;
        std::cerr << "Error: " << describeEarlierVideo(folder, videos, unfinished, framesLeft) << std::endl;
        return false;
    }
    // unlink, not remove: a folder of that name is not the earlier recording and stays.
    for (const std::string& name : videos) {
        if (unlink((base + name).c_str()) != 0) {
            const int error = errno;
            reportError("cannot remove earlier video file \"" + base + name + "\": " + std::strerror(error));
            return false;
        }
        LOG_INFO("demo", "Removed the earlier video file \"" << base + name << "\"");
    }
    // These are the partial file (if it was kept above) and every matching temporary; as with the
    // videos, the first failure ends the run.
    for (const std::string& name : unfinished) {
        if (unlink((base + name).c_str()) != 0) {
            const int error = errno;
            reportError("cannot remove unfinished recording \"" + base + name + "\": " + std::strerror(error));
            return false;
        }
        LOG_INFO("demo", "Removed the unfinished recording \"" << base + name << "\"");
    }
    return true;
}

} // namespace Halix
