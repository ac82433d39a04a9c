#include <Halix/Tavorin/FrameRecorder.h>

#include <Halix/System/Exceptions.h>
#include <Halix/System/Logger.h>
#include <Halix/Tavorin/DemoPlayerSettings.h>
#include <Halix/Tavorin/RecordFrameSaver.h>
#include <Halix/Tavorin/TavorinDemo.h>
#include <Halix/Time/Clock.h>

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace Halix {

namespace {

// 0 when `folder` exists as a folder (created here, with its missing parents, if need be) in
// which files can be created; otherwise the system's error number.
int makeWritableFolder(const std::string& folder)
{
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    std::error_code error;
    // Bits 0777 minus the umask, as the shell's mkdir -p gives.
    std::filesystem::create_directories(path, error);
    if (error) {
        return error.value();
    }
    if (!std::filesystem::is_directory(path, error)) {
        return error ? error.value() : ENOTDIR;
    }
    return access(path.c_str(), W_OK | X_OK) == 0 ? 0 : errno;
}

UString absoluteFolderOf(const UString& folder)
{
    char resolved[PATH_MAX];
    if (realpath(folder.c_str(), resolved) == nullptr) {
        return folder;
    }
    std::string text = resolved;
    if (text.back() != '/') {
        text += '/';
    }
    return UString(text.c_str());
}

} // namespace

bool FrameRecorder::prepareFolder(const UString& folder)
{
    const int error = makeWritableFolder(folder.c_str());
    if (error != 0) {
        LOG_ERROR("demo", "Cannot use record folder \"" << folder.c_str() << "\": " << std::strerror(error));
        return false;
    }
    return true;
}

double FrameRecorder::getRecordedSeconds(const DemoPlayerSettings& settings)
{
    const Ranged range = settings.getPlayedRange();
    return range.second - range.first;
}

UString FrameRecorder::getVideoFileName(const UString& demoFile, VideoFileFormat format)
{
    std::string name = std::filesystem::path(demoFile.c_str()).stem().string();
    if (name.empty()) {
        name = "recording";
    }
    return UString((name + "." + videoFileExtension(format)).c_str());
}

FrameRecorder::FrameRecorder(const UString& folder, ImageSaveFormat format)
    : absoluteFolder(absoluteFolderOf(folder))
    , target(absoluteFolder)
    , sink(std::make_unique<RecordFrameSaver>(folder, format, RecordFrameSaver::defaultWorkerCount()))
{
}

FrameRecorder::FrameRecorder(const UString& folder, VideoFileFormat format, const UString& videoName,
                             const Vector2i& size)
    : absoluteFolder(absoluteFolderOf(folder))
    , target(absoluteFolder + videoName)
    , videoFormat(format)
    , videoSize(size)
{
    auto writer = std::make_unique<VideoFileWriter>();
    video = writer.get();
    sink = std::move(writer);
}

bool FrameRecorder::start(const DemoPlayerSettings& demo, uint64_t frames)
{
    fps = demo.general.targetFps;
    this->frames = frames;
    if (signals.getSignal() != 0) {
        return false;
    }
    if (video != nullptr) {
        VideoFileSettings settings;
        settings.format = videoFormat;
        settings.fileName = target;
        settings.size = videoSize;
        settings.fps = fps;
        if (!demo.general.musicFileName.isEmpty()) {
            settings.musicFile = demo.paths.pathMusic() + demo.general.musicFileName;
        }
        // Frame 1 shows the range's start plus one frame: the sound that goes with it begins there.
        settings.musicStart = demo.getPlayedRange().first + 1.0 / fps;
        if (!video->open(settings)) {
            return false;
        }
    }
    progress = RecordProgress(stderr, frames, Clock::instance().getElapsed());
    return true;
}

bool FrameRecorder::addFrame(const TavorinDemo& app, uint64_t frame)
{
    Image& image = sink->acquire();
    const bool read = app.readRenderFrame(image);
    HALIX_ASSERT_MSG("halix-tavorin", read, "The rendered frame cannot be read back");
    resolution = image.getResolutioni();
    sink->submit(frame);
    progress.frameDone(frame, Clock::instance().getElapsed());
    return frame < frames && !sink->hasFailed() && signals.getSignal() == 0;
}

int FrameRecorder::finish()
{
    sink->finish();
    if (sink->hasFailed()) {
        LOG_ERROR("demo", sink->getFailure().c_str());
        return 1;
    }
    // A signal after the last frame was queued leaves a complete recording.
    if (signals.getSignal() != 0 && sink->getSavedFrames() < frames) {
        LOG_INFO("demo", "Recording interrupted after " << sink->getSavedFrames() << " of " << frames << " frames");
        return 128 + signals.getSignal();
    }
    progress.printSummary(sink->getSavedFrames(), resolution, fps, target);
    return 0;
}

} // namespace Halix
