#pragma once

#include <Halix/Image/Image.h>
#include <Halix/Math/Vector2.h>
#include <Halix/System/UString.h>
#include <Halix/Tavorin/RecordFramePool.h>
#include <Halix/Tavorin/RecordFrameSink.h>
#include <Halix/Tavorin/TavorinExport.h>
#include <Halix/Tavorin/VideoFileFormat.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Halix {

class VideoEncoder;

struct VideoFileSettings {
    VideoFileFormat format = VideoFileFormat::Mp4;
    // The file to make; an existing one is replaced only once the new one is complete.
    UString fileName;
    Vector2i size{0, 0};
    double fps = 0.0;
    // Mp4 only: the encoder's speed.
    VideoPreset preset = VideoPreset::Normal;
    // Mp4 only: frames come as RecordFramePixels::Yuv420 (converted where they were drawn) instead
    // of RGB or RGBA, which the writer converts.
    bool yuv420Frames = false;
    // The music the sound track is cut from, and the music's time at the file's first sample.
    // Empty: the file gets no audio stream.
    UString musicFile;
    double musicStart = 0.0;
};

// A recording as one video file, through the FFmpeg libraries. Frame k (counted from 1) is shown
// from (k - 1) / fps on; the sound track starts at the file's 0 with the music at `musicStart`
// and is as long as the frames written, cut or padded with silence. Nothing shifts either stream
// (no B-frame reordering delay, no start offset), so a frame and the sound played with it agree
// in every player.
//
// The render thread fills one of a few reused buffers and queues it; one encoding thread converts
// each frame (the codec works on threads of its own as well), muxes it and the sound up to its
// time. The file is written under a temporary name beside the final one and renamed when finish
// has closed it, so the final name never holds a partial file: after a stop before the last frame
// it holds a complete file of the frames written so far. A failed file is removed.
class HALIX_TAVORIN_API VideoFileWriter : public RecordFrameSink {
public:
    VideoFileWriter();
    ~VideoFileWriter() override;
    VideoFileWriter(const VideoFileWriter&) = delete;
    VideoFileWriter& operator=(const VideoFileWriter&) = delete;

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
    // Waits for the queued frames, closes the streams and the file and gives it its name.
    void finish() override;

    bool hasFailed() const override;
    uint64_t getSavedFrames() const override;
    UString getFailure() const override;

private:
    void work();
    void fail(const std::string& reason);

    std::string fileName;
    std::string temporaryName;
    std::unique_ptr<VideoEncoder> encoder;
    bool audio = false;

    RecordFramePool pool;
    std::thread thread;
    mutable std::mutex mutex;
    bool finished = false;
    uint64_t savedFrames = 0;
    std::string failure;
    bool failed = false;
};

} // namespace Halix
