#pragma once

#include <Halix/Image/Image.h>
#include <Halix/Math/Vector2.h>
#include <Halix/System/UString.h>
#include <Halix/Tavorin/InterruptSignals.h>
#include <Halix/Tavorin/RecordFrameSaver.h>
#include <Halix/Tavorin/RecordProgress.h>
#include <Halix/Tavorin/TavorinExport.h>

#include <cstdint>

namespace Halix {

class DemoPlayerSettings;
class TavorinDemo;

// Record mode of the main loop. Every rendered frame is read back and handed to a
// RecordFrameSaver (written on worker threads); the user sees a RecordProgress on standard error;
// SIGINT and SIGTERM (caught by the program's InterruptSignals from the start) end the recording
// after the frame in hand. finish waits for the frames and tells how the recording ended, in the
// log and in the program's exit code, so that a partial recording never looks complete.
class HALIX_TAVORIN_API FrameRecorder {
public:
    // The demo time a recording of the loaded demo covers: its enabled playback range (the player
    // starts there), else its whole duration.
    static double getRecordedSeconds(const DemoPlayerSettings& settings);

    // Frames go to `folder` (prepared by RecordFolder, ending in '/') as `format`, written by
    // `workers` threads; `signals` lives longer than this.
    FrameRecorder(const UString& folder, ImageSaveFormat format, const InterruptSignals& signals, unsigned workers);

    // Once the demo is loaded: `frames` frames (numbered from 1) of a demo at `fps` are to come.
    // False when SIGINT or SIGTERM came already: no frame is to be rendered.
    bool start(double fps, uint64_t frames);

    // After frame `frame` was rendered: reads it back from `app` into a free buffer (waiting for
    // one) and queues it. False when the recording is over: that was the last frame, a frame could
    // not be saved, or SIGINT or SIGTERM came.
    bool addFrame(const TavorinDemo& app, uint64_t frame);

    // The run ends before the last frame for a reason of the user's ("quit event", "window
    // closed", "Escape"); the first reason given is kept.
    void stop(const char* reason);

    // Waits for every queued frame, then reports and returns the exit code:
    // - a frame could not be saved: ERROR "Cannot save recorded frame "<file>": <reason>", 1;
    // - fewer frames than announced were written: "Recording stopped after N of M frames (<why>)"
    //   on standard error, 128 + the signal for SIGINT and SIGTERM, otherwise 130 (the user ended
    //   the run);
    // - otherwise RecordProgress's summary line, 0.
    int finish();

private:
    UString absoluteFolder;
    double fps = 0.0;
    uint64_t frames = 0;
    const InterruptSignals& signals;
    const char* stopReason = nullptr;
    RecordFrameSaver saver;
    RecordProgress progress{stderr, 0, Timestamp()};
    Vector2i resolution{0, 0};
};

} // namespace Halix
