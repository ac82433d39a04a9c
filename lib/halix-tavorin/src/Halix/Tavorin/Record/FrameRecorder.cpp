#include <Halix/Tavorin/Record/FrameRecorder.h>

#include <Halix/Gpu/Texture.h>
#include <Halix/System/Exceptions.h>
#include <Halix/System/MemoryAllocationFailedException.h>
#include <Halix/Tavorin/Player/DemoPlayerSettings.h>
#include <Halix/Tavorin/Record/RecordFrameSaver.h>
#include <Halix/Time/Clock.h>

#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <new>
#include <string>

namespace Halix {

namespace {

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

// x264's frame threads where a software rasteriser draws. Its frames come slower than two threads
// code them (the bundled demo at 1280x720: 2, 4 and 6 threads record in the same time on 6 and on 8
// cores), so more would only hold memory, about 10 MB each.
constexpr int softwareRasterEncoderThreads = 2;

// The exit code of a run the user ended: as the shell reports Ctrl-C.
constexpr int exitStoppedByUser = 130;

} // namespace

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

RecordFrameConversion FrameRecorder::chooseConversion()
{
    const char* forced = std::getenv("HALIX_RECORD_CONVERSION");
    if (forced != nullptr && std::string(forced) == "Gpu") {
        return RecordFrameConversion::Gpu;
    }
    if (forced != nullptr && std::string(forced) == "Processor") {
        return RecordFrameConversion::Processor;
    }
    return FrameReadback::getConversionFor(FrameReadback::getRenderer());
}

FrameRecorder::FrameRecorder(const UString& folder, ImageSaveFormat format, const InterruptSignals& signals,
                             unsigned workers)
    : absoluteFolder(absoluteFolderOf(folder))
    , target(absoluteFolder)
    , signals(signals)
    , sink(std::make_unique<RecordFrameSaver>(folder, format, workers))
{
}

FrameRecorder::FrameRecorder(const UString& folder, VideoFileFormat format, const UString& videoName,
                             const Vector2i& size, const InterruptSignals& signals, VideoPreset preset)
    : absoluteFolder(absoluteFolderOf(folder))
    , target(absoluteFolder + videoName)
    , videoFormat(format)
    , videoSize(size)
    , videoPreset(preset)
    , signals(signals)
{
    auto writer = std::make_unique<VideoFileWriter>();
    video = writer.get();
    sink = std::move(writer);
}

FrameRecorder::~FrameRecorder() = default;

bool FrameRecorder::start(const DemoPlayerSettings& demo, uint64_t frames)
{
    fps = demo.general.targetFps;
    this->frames = frames;
    conversion = chooseConversion();
    // Image files whose writers could not start take no frame.
    if (signals.getSignal() != 0 || sink->hasFailed()) {
        return false;
    }
    if (video != nullptr) {
        VideoFileSettings settings;
        settings.format = videoFormat;
        settings.fileName = target;
        // The record folder removed an earlier video (--overwrite) or refused to start: a file of
        // that name now is another recording's, finished while this one loaded.
        settings.replaceEarlier = false;
        settings.size = videoSize;
        settings.fps = fps;
        settings.preset = videoPreset;
        settings.yuv420Frames = videoFormat == VideoFileFormat::Mp4 && conversion == RecordFrameConversion::Gpu;
        if (conversion == RecordFrameConversion::Processor) {
            settings.maxEncoderThreads = softwareRasterEncoderThreads;
        }
        if (!demo.general.musicFileName.isEmpty()) {
            settings.musicFile = demo.paths.findFile(DemoPaths::Folder::Music, demo.general.musicFileName);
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

bool FrameRecorder::addFrame(const Texture* colour, uint64_t frame, bool keptThroughNextFrame)
{
    HALIX_ASSERT_MSG("halix-tavorin", colour != nullptr, "The rendered frame cannot be read back");
    if (unreadFrame != 0) {
        return false;
    }
    if (!readback.isCreated()) {
        const bool yuv420 = videoFormat == VideoFileFormat::Mp4 && conversion == RecordFrameConversion::Gpu;
        const RecordFramePixels pixels = yuv420 ? RecordFramePixels::Yuv420
                                         : colour->getPixelFormat() == TexturePixelFormat::Rgb
                                             ? RecordFramePixels::Rgb
                                             : RecordFramePixels::Rgba;
        try {
            readback.create(colour->getResolution(), pixels, readAhead, conversion);
        } catch (const std::bad_alloc&) {
            unreadFrame = frame;
            return false;
        } catch (const MemoryAllocationFailedException&) {
            unreadFrame = frame;
            return false;
        }
    }
    if (readback.isFull() && !passOldestFrame()) {
        return false;
    }
    {
        const InterruptSignals::Work drawing;
        readback.queue(*colour, frame, keptThroughNextFrame);
    }
    resolution = colour->getResolution();
    submitted = frame;
    // The frame in hand when a signal comes is part of what the recording finishes.
    InterruptSignals::noteProgress();
    progress.frameDone(frame, Clock::instance().getElapsed());
    return frame < frames && !sink->hasFailed() && signals.getSignal() == 0;
}

bool FrameRecorder::passOldestFrame()
{
    Image& image = sink->acquire();
    uint64_t frame = 0;
    try {
        // Waits for the frame's drawing, which a software rasteriser does now.
        const InterruptSignals::Work drawing;
        frame = readback.take(image);
    } catch (const std::bad_alloc&) {
        // The buffer goes back, so that the sink finishes with the frames before this one; those
        // behind it are dropped.
        sink->giveBack();
        unreadFrame = readback.getOldestFrame();
        readback.destroy();
        return false;
    }
    sink->submit(frame);
    return true;
}

void FrameRecorder::stop(const char* reason)
{
    if (stopReason == nullptr) {
        stopReason = reason;
    }
}

int FrameRecorder::finish()
{
    if (video != nullptr && signals.getSignal() != 0 && submitted > 0 && !sink->hasFailed()) {
        // The frames in flight are still encoded and the file gets its index: say why the end
        // takes a moment.
        std::cout << std::flush;
        std::fprintf(stderr, "Finishing %s (%" PRIu64 " frames)...\n", target.c_str(), submitted);
        std::fflush(stderr);
    }
    while (!readback.isEmpty() && passOldestFrame()) {
    }
    readback.destroy();
    sink->finish();
    // After a signal the watchdog may be ending the run meanwhile: one of the two tells its end.
    const bool tell = InterruptSignals::tellTheEnd();
    if (video != nullptr && video->wasRefused()) {
        if (tell) {
            std::cout << std::flush;
            std::fprintf(stderr, "Error: %s\n", sink->getFailure().c_str());
            std::fflush(stderr);
        }
        return 1;
    }
    if (unreadFrame != 0 && !sink->hasFailed()) {
        // The sink finished the frames before it: they are where a complete recording would be.
        if (tell) {
            const uint64_t kept = sink->getSavedFrames();
            std::cout << std::flush;
            std::fprintf(stderr, "Recording stopped after %" PRIu64 " of %" PRIu64 " frames (not enough memory)\n",
                         kept, frames);
            if (kept > 0) {
                std::fprintf(stderr,
                             "Error: Not enough memory to read back frame %" PRIu64 " of the recording; the %" PRIu64
                             " frames recorded are in \"%s\"\n",
                             unreadFrame, kept, target.c_str());
            } else {
                std::fprintf(stderr,
                             "Error: Not enough memory to read back frame %" PRIu64
                             " of the recording; no frame was kept\n",
                             unreadFrame);
            }
            std::fflush(stderr);
        }
        return 1;
    }
    if (sink->hasFailed()) {
        // A failure once frames were taken ends the recording as a signal does, keeping the frames
        // made before: the stop line says how many and why, the error where they are.
        if (tell) {
            const UString why = sink->getStopReason();
            const uint64_t kept = sink->getSavedFrames();
            std::cout << std::flush;
            if (!why.isEmpty() && kept < frames) {
                std::fprintf(stderr, "Recording stopped after %" PRIu64 " of %" PRIu64 " frames (%s)\n", kept, frames,
                             why.c_str());
            }
            std::fprintf(stderr, "Error: %s\n", sink->getFailure().c_str());
            std::fflush(stderr);
        }
        return 1;
    }
    const int signal = signals.getSignal();
    const uint64_t saved = sink->getSavedFrames();
    if (saved < frames) {
        const char* why = signal != 0 ? signals.getSignalName() : stopReason != nullptr ? stopReason : "the demo quit";
        if (tell) {
            std::cout << std::flush;
            std::fprintf(stderr, "Recording stopped after %" PRIu64 " of %" PRIu64 " frames (%s)\n", saved, frames,
                         why);
            std::fflush(stderr);
        }
        return signal != 0 ? 128 + signal : exitStoppedByUser;
    }
    if (!tell) {
        return 0;
    }
    progress.printSummary(sink->getSavedFrames(), resolution, fps, target);
    return 0;
}

} // namespace Halix
