#include <Halix/Tavorin/Record/VideoFileWriter.h>

#include "Halix/Tavorin/Record/VideoCodecModule.h"
#include "Halix/Tavorin/Record/VideoFileEncoder.h"

#include <Halix/System/Exceptions.h>
#include <Halix/System/Logger.h>
#include <Halix/System/MemoryAllocationFailedException.h>
#include <Halix/System/ThreadStart.h>
#include <Halix/Tavorin/Record/InterruptSignals.h>
#include <Halix/Tavorin/Record/RecordFolder.h>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <vector>

namespace Halix {

namespace {

// One frame being encoded, one queued and one for the render thread to read the next frame into:
// the codec keeps its own copies, and the frames read back ahead (FrameRecorder) are the slack for
// a slow frame, so more would only hold memory.
constexpr size_t bufferCount = 3;

// The name under which this process reaches an open file whatever becomes of the file's own name.
std::string descriptorPath(int descriptor)
{
    return "/proc/self/fd/" + std::to_string(descriptor);
}

// 0, or the system's error number: EEXIST when `to` is there, however it came there.
int renameWithoutReplacing(const std::string& from, const std::string& to)
{
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return errno;
    }
    // A file system without the flag: a new link fails as well when the name is taken.
    if (link(from.c_str(), to.c_str()) != 0) {
        return errno;
    }
    unlink(from.c_str());
    return 0;
}

// Marks the unfinished file behind `descriptor` as written by a running recording, until the last
// descriptor of its open file description is closed (the process ending, however, closes it): a
// lock of the open file description, which no exec inherits (the descriptor is close-on-exec).
// A file system without locks leaves it unmarked: a later run then cannot tell and refuses the file
// as it would a running recording's.
void markInUse(int descriptor)
{
    struct flock lock
    {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    fcntl(descriptor, F_OFD_SETLK, &lock);
}

// Whether a running recording holds the file behind `descriptor` (open for reading): false once
// this process holds a read lock on it, which keeps a recording from taking it meanwhile; true
// when the lock cannot be had, also where the file system has none.
bool heldByARecording(int descriptor)
{
    struct flock lock
    {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    return fcntl(descriptor, F_OFD_SETLK, &lock) != 0;
}

} // namespace

VideoFileWriter::VideoFileWriter()
    : pool(bufferCount)
{
}

VideoFileWriter::~VideoFileWriter()
{
    finish();
}

bool VideoFileWriter::open(const VideoFileSettings& settings)
{
    HALIX_ASSERT_MSG("halix-tavorin", encoder == nullptr && !finished, "open() once, before finish()");
    fileName = settings.fileName.c_str();
    partialName = getPartialFileName(settings.fileName).c_str();
    format = settings.format;
    fps = settings.fps;
    std::string error;
    codecs = VideoCodecModule::load(error);
    if (codecs == nullptr) {
        fail(error);
        return false;
    }
    // A file of the final name that is there already is the caller's to replace when it says so;
    // one that appears later never is.
    struct stat earlier
    {};
    if (settings.replaceEarlier && lstat(fileName.c_str(), &earlier) == 0) {
        earlierDevice = earlier.st_dev;
        earlierInode = earlier.st_ino;
        hasEarlier = true;
    }
    // Only a file this recording creates is ever written, renamed or removed: a partial file of
    // another recording (running, or killed) stays as it is.
    const int created = createPartial();
    if (created != 0) {
        if (created == EEXIST) {
            refuse(std::filesystem::path(partialName).filename().string(), true);
        } else {
            fail(std::strerror(created));
        }
        return false;
    }

    // Memory that runs out from here on (the encoders' buffers and threads, the music's, the
    // encoding thread) fails the file, which goes: it holds no frame.
    std::string warning;
    const char* step = "open";
    try {
        encoder = codecs->createEncoder();
        if (!encoder->open(settings, descriptorPath(partialDescriptor), warning, error)) {
            encoder.reset();
            fail(error);
            removePartial();
            return false;
        }
        if (!warning.empty()) {
            LOG_WARNING("demo", warning);
        }
        audio = encoder->hasAudio();
        step = "start the encoding thread of";
        thread = startThread("halix-tavorin", "the encoding thread", [this] { work(); });
    } catch (const std::bad_alloc&) {
        encoder.reset();
        failOutOfMemory(step);
        removePartial();
        return false;
    } catch (const MemoryAllocationFailedException&) {
        encoder.reset();
        failOutOfMemory(step);
        removePartial();
        return false;
    }
    std::lock_guard<std::mutex> lock(mutex);
    underWay = true;
    return true;
}

bool VideoFileWriter::hasAudio() const
{
    return audio;
}

Image& VideoFileWriter::acquire()
{
    return pool.acquire();
}

void VideoFileWriter::submit(uint64_t frame)
{
    pool.submit(frame);
}

void VideoFileWriter::giveBack()
{
    pool.giveBack();
}

void VideoFileWriter::work()
{
    // Named for whoever reads the threads' CPU times (the record benchmark, top -H).
    pthread_setname_np(pthread_self(), "halix-video");
    RecordFramePool::Job job;
    while (pool.take(job)) {
        // After a failure the frames still queued are dropped: the file takes no more.
        if (!hasFailed()) {
            encode(job);
        }
        pool.release(job.buffer);
    }
}

void VideoFileWriter::encode(const RecordFramePool::Job& job)
{
    // Memory that runs out while a frame is made (its conversion's threads cannot start, a buffer
    // cannot be had, the libraries' own allocations) ends the recording as a failed write does.
    try {
        std::string error;
        // The frame's conversion, coding and muxing and its sound's, some of it inside library
        // calls that cannot note progress: on a busy machine longer than the grace period after a
        // signal, and ends on its own.
        const InterruptSignals::Work encoding;
        if (encoder->addFrame(pool.getBuffer(job.buffer), job.frame, error)) {
            InterruptSignals::noteProgress();
            std::lock_guard<std::mutex> lock(mutex);
            ++savedFrames;
        } else {
            fail(error);
        }
    } catch (const std::bad_alloc&) {
        failOutOfMemory("encode frame", job.frame);
    } catch (const MemoryAllocationFailedException&) {
        failOutOfMemory("encode frame", job.frame);
    }
}

void VideoFileWriter::finish()
{
    if (finished) {
        return;
    }
    finished = true;
    pool.stop();
    if (thread.joinable()) {
        thread.join();
    }
    if (encoder == nullptr) {
        // open failed: its partial file is gone already.
        if (partialDescriptor >= 0) {
            ::close(partialDescriptor);
            partialDescriptor = -1;
        }
        return;
    }
    // The encoders' flush, the file's index, the encoders' threads ending and the Mp4's copy into
    // the final file (which reads the streams back, decoding a frame of each): library calls that
    // cannot note progress while they run and end on their own. On a busy machine each can take
    // longer than the grace period after a signal; none is cut.
    const InterruptSignals::Work finishing;
    if (!hasFailed()) {
        try {
            std::string error;
            if (!encoder->close(savedFrames, error)) {
                fail(error);
            }
        } catch (const std::bad_alloc&) {
            failOutOfMemory("finish");
        }
    }
    const int64_t wholeBytes = encoder->getWholeBytes();
    const bool closed = !hasFailed();
    encoder.reset();
    try {
        if (!closed) {
            keepWhatWasWritten(wholeBytes);
        } else if (savedFrames == 0) {
            // Without a frame there is nothing to play: no file is left.
            removePartial();
        } else if (!complete() && partialIsOurs()) {
            // The fragmented file plays every frame: it stays for the user.
            keptName = partialName;
        }
    } catch (const std::bad_alloc&) {
        // The copy or the count could not be made: the unfinished file stays as it is.
        failOutOfMemory("finish");
        keptName = partialIsOurs() ? partialName : std::string();
    }
    ::close(partialDescriptor);
    partialDescriptor = -1;
}

void VideoFileWriter::keepWhatWasWritten(int64_t wholeBytes)
{
    if (!partialIsOurs()) {
        // Removed or replaced meanwhile (the record folder removed): nothing of it can be kept.
        return;
    }
    // An Mp4 fragment cut short plays in no player (its sound, which follows its picture in the
    // file, is missing where the picture is whole), and the room it takes may be what the
    // completed file needs: the file ends with the last whole fragment. A Matroska cluster cut
    // short plays every block that is whole in it.
    bool readable = true;
    if (format == VideoFileFormat::Mp4) {
        readable = wholeBytes > 0 && ftruncate(partialDescriptor, wholeBytes) == 0;
    }
    std::string error;
    const int64_t frames = readable ? codecs->countVideoFrames(descriptorPath(partialDescriptor), error) : 0;
    {
        std::lock_guard<std::mutex> lock(mutex);
        savedFrames = static_cast<uint64_t>(std::max<int64_t>(frames, 0));
    }
    if (frames <= 0) {
        removePartial();
        return;
    }
    // A Matroska file lacks its index (the muxer's trailer): it stays unfinished.
    if (format == VideoFileFormat::Mp4 && complete()) {
        keptName = fileName;
    } else {
        keptName = partialName;
    }
}

bool VideoFileWriter::complete()
{
    if (format == VideoFileFormat::Mkv) {
        if (!partialIsOurs()) {
            fail("its unfinished file \"" + partialName + "\" was removed or replaced during the recording");
            return false;
        }
        // The Matroska file is complete as written: it only changes its name.
        const int result = giveFinalName(partialName);
        if (result == EEXIST) {
            refuse(std::filesystem::path(fileName).filename().string(), false);
            return false;
        }
        if (result != 0) {
            fail(std::strerror(result));
            return false;
        }
        // The name is the final one now: nothing is left to remove on a later failure.
        partialName.clear();
        return true;
    }
    // A temporary beside the final name with the bits a new file gets (0666 minus the umask).
    std::string temporary = fileName + ".tmp-XXXXXX";
    const int descriptor = mkstemp(temporary.data());
    if (descriptor < 0) {
        fail(std::strerror(errno));
        return false;
    }
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(descriptor, 0666 & ~mask);
    ::close(descriptor);
    std::string error;
    // The copy is read from the descriptor: the recording's own file, whatever became of its name.
    // Memory that runs out in it leaves no temporary behind either (the next recording would find
    // it in its way).
    bool copied = false;
    try {
        copied =
            codecs->writeFaststartCopy(descriptorPath(partialDescriptor), temporary,
                                       static_cast<double>(savedFrames) / fps, &InterruptSignals::noteProgress, error);
    } catch (...) {
        std::remove(temporary.c_str());
        throw;
    }
    if (!copied) {
        std::remove(temporary.c_str());
        fail(error);
        return false;
    }
    const int result = giveFinalName(temporary);
    if (result != 0) {
        std::remove(temporary.c_str());
        if (result == EEXIST) {
            refuse(std::filesystem::path(fileName).filename().string(), false);
        } else {
            fail(std::strerror(result));
        }
        return false;
    }
    removePartial();
    return true;
}

int VideoFileWriter::giveFinalName(const std::string& from) const
{
    struct stat status
    {};
    if (hasEarlier && lstat(fileName.c_str(), &status) == 0 && status.st_dev == earlierDevice &&
        status.st_ino == earlierInode) {
        return std::rename(from.c_str(), fileName.c_str()) == 0 ? 0 : errno;
    }
    return renameWithoutReplacing(from, fileName);
}

int VideoFileWriter::createPartial()
{
    // Made without a name, marked, and then given its name, so that a later run never finds it
    // unmarked (it would take it for a file without a frame that a run which ended left, and
    // remove it). Bits 0666 minus the umask.
    const std::string folder = std::filesystem::path(partialName).parent_path().string();
    int descriptor = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (descriptor >= 0) {
        markInUse(descriptor);
        if (linkat(AT_FDCWD, descriptorPath(descriptor).c_str(), AT_FDCWD, partialName.c_str(), AT_SYMLINK_FOLLOW) !=
            0) {
            const int error = errno;
            ::close(descriptor);
            return error;
        }
    } else if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) {
        // A file system without unnamed files: named at once, marked a moment later.
        descriptor = ::open(partialName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor < 0) {
            return errno;
        }
        markInUse(descriptor);
    } else {
        return errno;
    }
    struct stat status
    {};
    fstat(descriptor, &status);
    partialDevice = status.st_dev;
    partialInode = status.st_ino;
    partialDescriptor = descriptor;
    return 0;
}

VideoFileWriter::UnfinishedRecording VideoFileWriter::inspectUnfinished(const UString& fileName, bool removeEmpty)
{
    UnfinishedRecording found;
    const int descriptor = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    struct stat status
    {};
    if (descriptor < 0 || fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || heldByARecording(descriptor)) {
        if (descriptor >= 0) {
            ::close(descriptor);
        }
        return found;
    }
    found.inUse = false;
    if (status.st_size == 0) {
        found.frames = 0;
    } else {
        std::string error;
        try {
            const VideoCodecEntries* entries = VideoCodecModule::load(error);
            found.frames = entries != nullptr ? entries->countVideoFrames(descriptorPath(descriptor), error) : -1;
        } catch (const std::bad_alloc&) {
            found.frames = -1;
        }
    }
    // Still the file examined (no recording can take a name that is there, but another run may
    // have removed this one and made its own meanwhile), and held by this process until it goes.
    struct stat named
    {};
    if (removeEmpty && found.frames == 0 && lstat(fileName.c_str(), &named) == 0 && named.st_dev == status.st_dev &&
        named.st_ino == status.st_ino) {
        found.removed = unlink(fileName.c_str()) == 0;
    }
    ::close(descriptor);
    return found;
}

bool VideoFileWriter::partialIsOurs() const
{
    struct stat status
    {};
    return !partialName.empty() && lstat(partialName.c_str(), &status) == 0 && status.st_dev == partialDevice &&
           status.st_ino == partialInode;
}

void VideoFileWriter::removePartial()
{
    if (partialIsOurs()) {
        unlink(partialName.c_str());
    }
}

bool VideoFileWriter::loadCodecs(UString& failure)
{
    std::string error;
    if (VideoCodecModule::load(error) == nullptr) {
        failure = UString(error.c_str());
        return false;
    }
    return true;
}

int VideoFileWriter::getH264Threads(int cores, int maxThreads)
{
    // Beyond six the threads only add memory (about 10 MB each at 1280x720); six keep a 720p
    // recording within 128 MB of the PNG workers' memory.
    const int most = maxThreads > 0 ? std::min(maxThreads, 6) : 6;
    return std::clamp(cores - 2, 1, most);
}

UString VideoFileWriter::getPartialFileName(const UString& fileName)
{
    const std::filesystem::path path(fileName.c_str());
    std::filesystem::path partial = path;
    partial.replace_filename(path.stem().string() + ".partial" + path.extension().string());
    return UString(partial.string().c_str());
}

void VideoFileWriter::refuse(const std::string& name, bool unfinished)
{
    const std::string folder = std::filesystem::path(fileName).parent_path().string() + "/";
    const std::vector<std::string> none;
    const std::vector<std::string> names{name};
    const std::string text = RecordFolder::describeEarlierVideo(UString(folder.c_str()), unfinished ? none : names,
                                                                unfinished ? names : none);
    std::lock_guard<std::mutex> lock(mutex);
    if (!failed) {
        failure = text;
        failed = true;
        refused = true;
    }
}

bool VideoFileWriter::wasRefused() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return refused;
}

void VideoFileWriter::fail(const std::string& reason)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (!failed) {
        failure = reason;
        failed = true;
    }
}

void VideoFileWriter::failOutOfMemory(const char* step, uint64_t frame)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (!failed) {
        memoryStep = step;
        memoryFrame = frame;
        failed = true;
    }
}

bool VideoFileWriter::hasFailed() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return failed;
}

uint64_t VideoFileWriter::getSavedFrames() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return savedFrames;
}

UString VideoFileWriter::getFailure() const
{
    std::lock_guard<std::mutex> lock(mutex);
    if (!failed || refused) {
        return UString(failure.c_str());
    }
    std::string text;
    if (memoryStep != nullptr) {
        text = std::string("Not enough memory to ") + memoryStep +
               (memoryFrame != 0 ? " " + std::to_string(memoryFrame) + " of" : std::string()) + " video file \"" +
               fileName + "\"";
    } else {
        text = "Cannot write video file \"" + fileName + "\": " + failure;
    }
    if (!keptName.empty()) {
        text += "; the " + std::to_string(savedFrames) + " frames recorded are in \"" + keptName + "\"";
    } else if (underWay && finished) {
        text += "; no frame was kept";
    }
    return UString(text.c_str());
}

UString VideoFileWriter::getStopReason() const
{
    std::lock_guard<std::mutex> lock(mutex);
    if (!failed || refused || !underWay) {
        return UString();
    }
    if (memoryStep != nullptr) {
        return UString("not enough memory");
    }
    return toStopReason(failure);
}

} // namespace Halix
