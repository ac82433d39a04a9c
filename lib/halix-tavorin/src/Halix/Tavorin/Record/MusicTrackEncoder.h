#pragma once

// Internal to libhalix-tavorin: the sound track of a video file (VideoEncoder), cut from the
// demo's music.

#include <Halix/Audio/MusicReader.h>
#include <Halix/System/UString.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libswresample/swresample.h>
}

#include <cstdint>
#include <string>
#include <vector>

namespace Halix {

// Reads the music through the player's own reader (MusicReader: streamed, so a long piece is never
// held whole, and mixed down as it is heard), at the rate the codec takes (the music's own when the
// codec has it, else 48 kHz; mono stays mono, more than two channels are mixed to stereo), and
// encodes it: AAC or FLAC.
//
// The track begins at the music's `startSeconds`: sample 0 of the stream is that moment, reached by
// seeking in the file. Where the
// music ends before the video, silence follows. writeUntil and close take the track's length in
// samples, so that it never runs ahead of the video it goes with and ends where the video ends.
class MusicTrackEncoder
{
public:
    MusicTrackEncoder() = default;
    ~MusicTrackEncoder();
    MusicTrackEncoder(const MusicTrackEncoder&) = delete;
    MusicTrackEncoder& operator=(const MusicTrackEncoder&) = delete;

    // Adds the audio stream to `output` (before its header is written). Music that cannot be
    // opened or decoded adds none: `warning` tells why and the result is still true. False with
    // the library's reason in `error` when the encoder is missing or refuses.
    bool open(AVFormatContext* output, const char* encoderName, const UString& musicFile, double startSeconds,
              std::string& warning, std::string& error);
    bool isOpen() const { return codec != nullptr; }
    int getSampleRate() const;

    // Encodes and muxes the track up to `samples` samples from its start (whole codec frames only).
    bool writeUntil(int64_t samples, std::string& error);
    // Ends the track at exactly `samples` samples and drains the encoder.
    bool close(int64_t samples, std::string& error);

private:
    // Converts music (or silence once it has ended) until the queue holds `wanted` samples.
    bool fill(int wanted, std::string& error);
    bool encodeQueued(int count, std::string& error);
    void release();

    MusicReader music;
    bool musicEnded = false;
    AVFormatContext* output = nullptr;
    AVStream* stream = nullptr;
    AVCodecContext* codec = nullptr;
    SwrContext* resampler = nullptr;
    AVAudioFifo* queue = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    std::vector<float> block;
    // The resampler's output before it joins the queue, grown to the largest block.
    uint8_t* converted[AV_NUM_DATA_POINTERS] = {};
    int convertedCapacity = 0;
    // Samples handed to the encoder so far: the next frame's timestamp.
    int64_t encoded = 0;
};

} // namespace Halix
