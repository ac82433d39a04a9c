#pragma once

#include <Halix/Image/Image.h>
#include <Halix/Math/Vector2.h>
#include <Halix/System/UString.h>
#include <Halix/Tavorin/Record/FrameReadback.h>
#include <Halix/Tavorin/Record/InterruptSignals.h>
#include <Halix/Tavorin/Record/RecordFrameSink.h>
#include <Halix/Tavorin/Record/RecordProgress.h>
#include <Halix/Tavorin/Record/VideoFileWriter.h>
#include <Halix/Tavorin/TavorinExport.h>

#include <cstdint>
#include <memory>

namespace Halix {

class DemoPlayerSettings;
class Texture;

// Record mode of the main loop. Every rendered frame is read back (FrameReadback: a few frames
// behind the render thread, which meanwhile draws the next ones; turned over and, for Mp4, converted
// on the GPU, or where a software rasteriser draws, by the processor in the copy out and the video
// writer) and
// handed to a RecordFrameSink: image files (RecordFrameSaver, written on worker threads) or one video file
// with the music (VideoFileWriter, encoded on its own threads); the user sees a RecordProgress on
// standard error; SIGINT, SIGTERM and SIGHUP (caught by the program's InterruptSignals from the
// start) end the recording after the frame in hand. finish waits for the frames and tells how the recording
// ended, in the log and in the program's exit code, so that a partial recording never looks
// complete.
class HALIX_TAVORIN_API FrameRecorder {
public:
    // Frames in flight in the read-back: the render thread draws the next two while the oldest is
    // finished. A frame reaches the sink this many frames - 1 after it was rendered.
    static constexpr size_t readAhead = 3;

    // The demo time a recording of the loaded demo covers: its enabled playback range (the player
    // starts there), else its whole duration.
    static double getRecordedSeconds(const DemoPlayerSettings& settings);

    // The video file a recording of the demo file `demoFile` makes: its name without the folder
    // and the extension, then `format`'s extension ("data/tavorin.json" gives "tavorin.mp4").
    static UString getVideoFileName(const UString& demoFile, VideoFileFormat format);

    // The read-back's conversion for the GL context current on this thread:
    // FrameReadback::getConversionFor its renderer, unless the environment variable
    // HALIX_RECORD_CONVERSION names one ("Gpu" or "Processor"; for tests and measurements).
    static RecordFrameConversion chooseConversion();

    // Frames go to `folder` (prepared by RecordFolder, ending in '/') as image files of `format`,
    // written by `workers` threads; `signals` lives longer than this.
    FrameRecorder(const UString& folder, ImageSaveFormat format, const InterruptSignals& signals, unsigned workers);
    // Frames of `size` go to the video file `folder` + `videoName` of `format` (prepared by
    // RecordFolder::prepareVideo); `signals` lives longer than this.
    FrameRecorder(const UString& folder, VideoFileFormat format, const UString& videoName, const Vector2i& size,
                  const InterruptSignals& signals, VideoPreset preset = VideoPreset::Normal);
    // Releases the read-back's GL objects: on the render thread, while its context is current.
    ~FrameRecorder();
    FrameRecorder(const FrameRecorder&) = delete;
    FrameRecorder& operator=(const FrameRecorder&) = delete;

    // Once the demo is loaded: `frames` frames (numbered from 1) of `demo` at its "targetFps" are
    // to come. A video file is made now, with the music from the recorded range on. False when
    // no frame is to be rendered: a signal came already, or the video file cannot be
    // made (finish reports it).
    bool start(const DemoPlayerSettings& demo, uint64_t frames);

    // After frame `frame` was rendered into `colour` (the demo's frame texture): starts reading it
    // back, and hands the oldest frame in flight to the sink (waiting for it and for a free
    // buffer) when the read-back is full. `keptThroughNextFrame`: the next frame is drawn into
    // another texture, so the read of this one can wait for its drawing while the next is drawn
    // (FrameReadback::queue). False when the recording is over: that was the last frame, a frame
    // could not be saved or read back, or a signal came.
    bool addFrame(const Texture* colour, uint64_t frame, bool keptThroughNextFrame = false);

    // The run ends before the last frame for a reason of the user's ("quit event", "window
    // closed", "Escape"); the first reason given is kept.
    void stop(const char* reason);

    // Hands the frames still in flight to the sink, waits for every queued frame, then reports and returns the exit
    // code:
    // - a video file after a signal: first "Finishing <file> (N frames)..." on standard
    //   error, while the frames in flight are encoded and the file is completed;
    // - another recording's file is in the way of the video's name: the record folder's refusal
    //   as an "Error:" line, 1 (the partial file stays);
    // - memory ran out while frame F was read back: the frames before it are finished as for a
    //   signal, then "Recording stopped after N of M frames (not enough memory)" and "Error: Not
    //   enough memory to read back frame F of the recording; the N frames recorded are in
    //   "<target>"" (or "; no frame was kept"), 1;
    // - a frame could not be saved (no space left, a write error, memory that ran out on the
    //   sink's threads): "Recording stopped after N of M frames (<the reason in lower case>)" on
    //   standard error, N the frames kept (a video's unfinished file cut back to its last whole
    //   fragment), then "Error: Cannot save recorded frame "<file>": <reason>" (a video: "Cannot
    //   write video file "<file>": <the library's reason>; the N frames recorded are in "<file>"",
    //   or "Not enough memory to ..."), 1; a sink that failed before its first frame gives only
    //   the Error line;
    // - fewer frames than announced were written: "Recording stopped after N of M frames (<why>)"
    //   on standard error, 128 + the signal for a signal, otherwise 130 (the user ended
    //   the run); a video file is finished first, so that the frames written so far play;
    // - otherwise RecordProgress's summary line, 0, also when a signal came after the last frame
    //   (the recording is complete).
    int finish();

private:
    // Waits for the oldest frame in flight and queues it in the sink. False when memory ran out
    // for it: the recording ends before that frame (unreadFrame).
    bool passOldestFrame();

    UString absoluteFolder;
    // The closing line's target: the folder, or the video file in it.
    UString target;
    VideoFileFormat videoFormat = VideoFileFormat::Unset;
    Vector2i videoSize{0, 0};
    VideoPreset videoPreset = VideoPreset::Normal;
    RecordFrameConversion conversion = RecordFrameConversion::Gpu;
    double fps = 0.0;
    uint64_t frames = 0;
    // The last frame queued for the sink.
    uint64_t submitted = 0;
    const InterruptSignals& signals;
    const char* stopReason = nullptr;
    // The frame that memory running out kept from being read back, 0 for none; the frames in
    // flight behind it are dropped.
    uint64_t unreadFrame = 0;
    std::unique_ptr<RecordFrameSink> sink;
    // The sink when it is a video file, else null.
    VideoFileWriter* video = nullptr;
    FrameReadback readback;
    RecordProgress progress{stderr, 0, Timestamp()};
    Vector2i resolution{0, 0};
};

} // namespace Halix
