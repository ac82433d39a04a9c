#pragma once

// Internal to the FFmpeg module (libhalix-ffmpeg.so): what the video file's encoders share (VideoEncoder.cpp).

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
}

#include <new>
#include <string>

namespace Halix {

// FFmpeg's text for an error code, for a failure's reason. Memory that ran out (AVERROR(ENOMEM)) is
// no reason of the library's: it throws std::bad_alloc, which the video writer reports as memory
// running out ("not enough memory"), as for the program's own allocations.
inline std::string describeAvError(int error)
{
    if (error == AVERROR(ENOMEM)) {
        throw std::bad_alloc();
    }
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof(text));
    return text;
}

// The Mp4 index's own clock ticks once a sound sample (`sampleRate`, when there is sound) rather
// than a millisecond: the sound's edit list then ends exactly with the picture. On the millisecond
// clock its end rounds down, and players drop a last sound frame that starts after it (a sound
// track up to 1,023 samples short of the picture).
void setMovieTimescale(AVDictionary*& options, int sampleRate);

// Moves every packet `codec` has ready into `output` as packets of `stream`: timestamps from the
// codec's time base to the stream's, a packet without a duration lasting one tick. False with
// the library's reason when the codec or the muxer fails.
bool writeEncodedPackets(AVCodecContext* codec, AVStream* stream, AVFormatContext* output, AVPacket* packet,
                         std::string& error);

} // namespace Halix
