#pragma once

// Internal to libhalix-tavorin: the FFmpeg side of VideoFileWriter (muxer, video encoder and the
// RGB conversion), on the writer's encoding thread.

#include "Halix/Tavorin/Record/MusicTrackEncoder.h"
#include "Halix/Tavorin/Record/SlicedScaler.h"

#include <Halix/Image/Image.h>
#include <Halix/Tavorin/Record/VideoFileWriter.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/rational.h>
#include <libswscale/swscale.h>
}

#include <cstdint>
#include <string>

namespace Halix {

// Writes one video file: open, then addFrame for frames 1, 2, ... in order, then close. Every
// failure returns false with the library's reason in `error`; after one, only the destructor is
// left (it closes without finishing the file).
class VideoEncoder {
public:
    VideoEncoder() = default;
    ~VideoEncoder();
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    // Opens `path` (created or truncated) for `settings`. `warning` gets the text of music that
    // cannot be decoded (the file then has no sound).
    bool open(const VideoFileSettings& settings, const std::string& path, std::string& warning, std::string& error);
    bool hasAudio() const { return music.isOpen(); }

    // Encodes `image` as frame `frame` and muxes the sound up to its end: RGB or RGBA, top row
    // first, the size given to open, or RecordFramePixels::Yuv420 when the settings said so.
    bool addFrame(Image& image, uint64_t frame, std::string& error);
    // Drains the encoders, cuts the sound to `frames` frames and writes the file's index.
    bool close(uint64_t frames, std::string& error);

    // x264's frame threads for a process that may use `cores` cores.
    static int getH264Threads(int cores);
    // The cores this process may run on (its affinity), at least 1.
    static int getUsableCores();

private:
    bool openVideo(const VideoFileSettings& settings, std::string& error);
    // The scaler that turns the frames into H.264's yuv420p.
    bool prepareConversion(int bytesPerPixel, std::string& error);
    // FFV1's B, G, R, pad from the frame's R, G, B(, A): a byte shuffle, which the scaler does on
    // one thread at several times the cost.
    void copyToBgr0(const uint8_t* source, int bytesPerPixel, uint8_t* target, int targetStride) const;
    // Copies packed yuv420p planes into the frame's planes.
    void copyYuv420(const uint8_t* source);
    bool drainVideo(std::string& error);
    // The sound's samples up to the end of frame `frames`.
    int64_t samplesUntil(uint64_t frames) const;
    void release();

    VideoFileFormat format = VideoFileFormat::Unset;
    bool yuv420Frames = false;
    int width = 0;
    int height = 0;
    AVRational frameRate{0, 1};
    AVFormatContext* output = nullptr;
    AVStream* stream = nullptr;
    AVCodecContext* codec = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SlicedScaler conversion;
    MusicTrackEncoder music;
};

} // namespace Halix
