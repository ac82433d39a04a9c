/*
 * Saves each rendered frame of a recorded demo as an image through a saver given a worker count,
 * and reports progress on stderr. start comes first; addFrame is then called once a frame and
 * tells the caller whether to go on. stop records a reason for quitting early, and finish waits
 * for the saver and returns the process exit code.
 */
#include <Halix/Tavorin/FrameRecorder.h>

#include <Halix/System/Exceptions.h>
#include <Halix/System/Logger.h>
#include <Halix/Tavorin/DemoPlayerSettings.h>
#include <Halix/Tavorin/TavorinDemo.h>
#include <Halix/Time/Clock.h>

#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

namespace Halix {

namespace {

// Resolves the folder for the summary line; if realpath fails, the folder is returned as given. A
// trailing slash is added.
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

// The exit code of a run the user ended: as the shell reports Ctrl-C.
constexpr int exitStoppedByUser = 130;

} // namespace

double FrameRecorder::getRecordedSeconds(const DemoPlayerSettings& settings)
{
    const Ranged range = settings.getPlayedRange();
    return range.second - range.first;
}

FrameRecorder::FrameRecorder(const UString& folder, ImageSaveFormat format, const InterruptSignals& signals,
                             unsigned workers)
    : absoluteFolder(absoluteFolderOf(folder))
    , signals(signals)
    , saver(folder, format, workers)
{
}

bool FrameRecorder::start(double fps, uint64_t frames)
{
    this->fps = fps;
    this->frames = frames;
    progress = RecordProgress(stderr, frames, Clock::instance().getElapsed());
    return signals.getSignal() == 0;
}

bool FrameRecorder::addFrame(const TavorinDemo& app, uint64_t frame)
{
    Image& image = saver.acquire();
    const bool read = app.readRenderFrame(image);
    HALIX_ASSERT_MSG("halix-tavorin", read, "The rendered frame cannot be read back");
    resolution = image.getResolutioni();
    saver.submit(frame);
    progress.frameDone(frame, Clock::instance().getElapsed());
    // Going on needs a frame below the requested count, no failed save and no signal received.
    return frame < frames && !saver.hasFailed() && signals.getSignal() == 0;
}

void FrameRecorder::stop(const char* reason)
{
    // The first reason given is kept and later ones are dropped.
    if (stopReason == nullptr) {
        stopReason = reason;
    }
}

int FrameRecorder::finish()
{
    saver.finish();
    // A failed save is reported first and gives 1, even when a signal also arrived.
    if (saver.hasFailed()) {
        LOG_ERROR("demo", "Cannot save recorded frame \"" << saver.getFileName(saver.getFailedFrame()).c_str()
                                                          << "\": " << saver.getFailedReason());
        return 1;
    }
    const int signal = signals.getSignal();
    if (saver.getSavedFrames() < frames) {
        const char* why = signal != 0 ? signals.getSignalName() : stopReason != nullptr ? stopReason : "the demo quit";
        // stdout is flushed first so this message comes after any earlier output.
        std::cout << std::flush;
        std::fprintf(stderr, "Recording stopped after %" PRIu64 " of %" PRIu64 " frames (%s)\n", saver.getSavedFrames(),
                     frames, why);
        std::fflush(stderr);
        // A signal gives 128 plus its number, as a shell reports it, so SIGINT (2) gives 130.
        return signal != 0 ? 128 + signal : exitStoppedByUser;
    }
    progress.printSummary(saver.getSavedFrames(), resolution, fps, absoluteFolder);
    return 0;
}

} // namespace Halix
