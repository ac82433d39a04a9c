#pragma once

// Internal to the FFmpeg module (libhalix-ffmpeg.so): the FFmpeg side of VideoFileWriter (muxer,
// video encoder and the RGB conversion), on the writer's encoding thread.

#include "Halix/Tavorin/Record/MusicTrackEncoder.h"
#include "Halix/Tavorin/Record/SlicedScaler.h"
#include "Halix/Tavorin/Record/VideoFileEncoder.h"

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

// A video file through FFmpeg's libraries: H.264 with AAC sound in MP4, FFV1 with FLAC in Matroska.
class VideoEncoder final : public VideoFileEncoder
{
public:
    VideoEncoder() = default;
    ~VideoEncoder() override;
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    bool open(const VideoFileSettings& settings, const std::string& path, std::string& warning,
              std::string& error) override;
    bool hasAudio() const override { return music.isOpen(); }
    bool addFrame(Image& image, uint64_t frame, std::string& error) override;
    bool close(uint64_t frames, std::string& error) override;
    int64_t getWholeBytes() const override { return wholeBytes; }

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
    int64_t wholeBytes = 0;
};

} // namespace Halix
