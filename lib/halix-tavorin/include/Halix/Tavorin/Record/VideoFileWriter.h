#pragma once

#include <Halix/Image/Image.h>
#include <Halix/Math/Vector2.h>
#include <Halix/System/UString.h>
#include <Halix/Tavorin/Record/RecordFramePool.h>
#include <Halix/Tavorin/Record/RecordFrameSink.h>
#include <Halix/Tavorin/Record/VideoFileFormat.h>
#include <Halix/Tavorin/TavorinExport.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Halix {

class VideoFileEncoder;
struct VideoCodecEntries;

struct VideoFileSettings {
    VideoFileFormat format = VideoFileFormat::Mp4;
    // The file to make; one there at open is replaced only once the new one is complete, one that
    // appears later never.
    UString fileName;
    // False when the caller has dealt with an earlier file already (the record folder removed or
    // refused it): one there at open then appeared since, another recording's, and is never
    // replaced either.
    bool replaceEarlier = true;
    Vector2i size{0, 0};
    double fps = 0.0;
    // Mp4 only: the encoder's speed.
    VideoPreset preset = VideoPreset::Normal;
    // Mp4 only: frames come as RecordFramePixels::Yuv420 (converted where they were drawn) instead
    // of RGB or RGBA, which the writer converts.
    bool yuv420Frames = false;
    // Mp4 only: at most this many x264 frame threads (0: as many as getH264Threads gives for the
    // cores). Each holds about 10 MB at 1280x720.
    int maxEncoderThreads = 0;
    // The music the sound track is cut from, and the music's time at the file's first sample.
    // Empty: the file gets no audio stream.
    UString musicFile;
    double musicStart = 0.0;
};

// A recording as one video file, through the FFmpeg libraries (in a module of their own, loaded by
// the first video recording of the process). Frame k (counted from 1) is shown
// from (k - 1) / fps on; the sound track starts at the file's 0 with the music at `musicStart`
// and is as long as the frames written, cut or padded with silence. Nothing shifts either stream
// (no B-frame reordering delay, no start offset), so a frame and the sound played with it agree
// in every player.
//
// The render thread fills one of a few reused buffers and queues it; one encoding thread converts
// each frame (the codec works on threads of its own as well), muxes it and the sound up to its
// time. While it records, the file is the unfinished recording "<name>.partial.<extension>" beside
// the final name (getPartialFileName), created only when no such file is there and marked as a
// running recording's (a lock on it, which goes with the process) from open to finish, so that a
// later run tells it from one a run that ended left (inspectUnfinished): Mp4 as fragmented
// MP4, a fragment a frame, Mkv in clusters written out at least every half second of video, so
// that a process that is killed or crashes leaves a file that plays up to there. finish completes
// it (an Mp4 is copied into an ordinary one with its index in front) and gives it its name, never
// replacing a file of that name that appeared meanwhile: that is the record folder's refusal, and
// the partial file stays.
//
// A write that fails once frames are being recorded (no space left, a write error, memory that
// runs out on the writer's threads) ends the recording as a signal does: no frame is taken any
// more, an unfinished Mp4 is cut back to its last whole fragment (an Mkv plays the whole blocks of
// a cluster cut short), and what the file holds is kept: an Mp4 is completed into the final name
// when the disk allows that, otherwise (and an Mkv, which would need its index) it stays under its
// unfinished name. getSavedFrames then gives the frames kept, getFailure names the file that holds
// them. An unfinished file without a frame is removed; so is the file of a recording whose open
// failed.
class HALIX_TAVORIN_API VideoFileWriter : public RecordFrameSink {
public:
    VideoFileWriter();
    ~VideoFileWriter() override;
    VideoFileWriter(const VideoFileWriter&) = delete;
    VideoFileWriter& operator=(const VideoFileWriter&) = delete;

    // Loads the encoders' module unless it is loaded already. False when it cannot be loaded:
    // `failure` then names the module's file and gives the loader's reason ("cannot load the video
    // module "<file>": <reason>"). Every open loads it too: call this first to fail before anything
    // is made.
    static bool loadCodecs(UString& failure);

    // Creates the file and its encoders and starts the encoding thread. False when that fails:
    // getFailure gives "Cannot write video file "<file>": <the library's reason>" and nothing is
    // left on disk. Music that cannot be decoded gives a file without sound and a WARNING line in
    // the log; open still succeeds. Once only.
    bool open(const VideoFileSettings& settings);
    // Whether the file has an audio stream (after open).
    bool hasAudio() const;

    // Frames must have the size open was given; another size fails the file.
    Image& acquire() override;
    void submit(uint64_t frame) override;
    void giveBack() override;
    // Waits for the queued frames, closes the streams and the file and gives it its name; a file
    // without a frame is removed instead.
    void finish() override;

    bool hasFailed() const override;
    // Frames encoded so far; after a failure and finish, the frames the kept file holds.
    uint64_t getSavedFrames() const override;
    // "Cannot write video file "<file>": <the library's reason>", or "Not enough memory to <step>
    // video file "<file>"", then, for a recording a failure ended, where its frames are ("; the N
    // frames recorded are in "<file>"", or "; no frame was kept").
    UString getFailure() const override;
    UString getStopReason() const override;
    // Whether the failure is the record folder's refusal (another recording's file is in the way):
    // getFailure is then the refusal's text alone.
    bool wasRefused() const;

    // x264's frame threads for a process that may use `cores` cores: the cores left beside the
    // render thread and its GL driver, at most 6 and at most `maxThreads` when that is above 0.
    static int getH264Threads(int cores, int maxThreads);

    // The unfinished recording of the video file `fileName`: "rec/demo.mp4" gives
    // "rec/demo.partial.mp4".
    static UString getPartialFileName(const UString& fileName);

    // What an unfinished recording that is there holds for a later run.
    struct UnfinishedRecording
    {
        // A running recording writes it (the writer marks its unfinished file from open to
        // finish), or whether one does cannot be told.
        bool inUse = true;
        // When not in use, a run that ended left it: the frames whole in it, -1 when it cannot be
        // read as a video.
        int64_t frames = -1;
        bool removed = false;
    };
    // Looks at the unfinished recording `fileName` (as getPartialFileName names it), loading the
    // encoders' module to count its frames. With `removeEmpty`, one no recording writes and that
    // holds no frame (empty, or a video without one) is removed.
    static UnfinishedRecording inspectUnfinished(const UString& fileName, bool removeEmpty);

private:
    void work();
    void encode(const RecordFramePool::Job& job);
    // Gives the closed partial file the final name (an Mp4 through its ordinary copy). False when
    // that failed (the failure is noted unless one was already).
    bool complete();
    // After a failure: cuts the closed partial Mp4 back to `wholeBytes` and keeps the file when it
    // holds a frame, completed where it can be.
    void keepWhatWasWritten(int64_t wholeBytes);
    // Renames `from` to the final name: over the file that had it at open, never over another.
    // 0, or the system's error number (EEXIST: another file took the name meanwhile).
    int giveFinalName(const std::string& from) const;
    // Creates the partial file, marked as this running recording's, and opens partialDescriptor on
    // it. 0, or the system's error number (EEXIST: the name is taken).
    int createPartial();
    // Whether the partial file's name is still this recording's file.
    bool partialIsOurs() const;
    void removePartial();
    void fail(const std::string& reason);
    // Memory ran out (an allocation, or a thread that could not start) while doing `step` ("open",
    // "encode frame N of" with `frame` N, ...). Allocates nothing.
    void failOutOfMemory(const char* step, uint64_t frame = 0);
    // `name` (of the final file, or an unfinished one) is in the way.
    void refuse(const std::string& name, bool unfinished);

    std::string fileName;
    std::string partialName;
    // Open from open to finish: the file the encoder writes, whatever happens to its name. Its
    // lock tells later runs that this recording is running.
    int partialDescriptor = -1;
    uint64_t partialDevice = 0;
    uint64_t partialInode = 0;
    VideoFileFormat format = VideoFileFormat::Unset;
    double fps = 0.0;
    // The file that had the final name at open, if any.
    bool hasEarlier = false;
    uint64_t earlierDevice = 0;
    uint64_t earlierInode = 0;
    const VideoCodecEntries* codecs = nullptr;
    std::unique_ptr<VideoFileEncoder> encoder;
    bool audio = false;

    RecordFramePool pool;
    std::thread thread;
    mutable std::mutex mutex;
    bool finished = false;
    uint64_t savedFrames = 0;
    // The refusal's text, or the library's or system's reason of another failure.
    std::string failure;
    // Memory ran out: the step that needed it (a literal) and its frame, 0 for none.
    const char* memoryStep = nullptr;
    uint64_t memoryFrame = 0;
    bool failed = false;
    bool refused = false;
    // The file was open when the failure came: the recording was under way, its frames are kept.
    bool underWay = false;
    // Where the frames of a recording a failure ended are, empty when none was kept.
    std::string keptName;
};

} // namespace Halix
