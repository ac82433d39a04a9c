#include "Halix/Tavorin/Record/VideoFileFrames.h"

#include "Halix/Tavorin/Record/FfmpegOutput.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace Halix {

int64_t countVideoFrames(const std::string& path, std::string& error)
{
    AVFormatContext* input = nullptr;
    int result = avformat_open_input(&input, path.c_str(), nullptr, nullptr);
    AVPacket* packet = result >= 0 ? av_packet_alloc() : nullptr;
    if (result >= 0 && packet == nullptr) {
        result = AVERROR(ENOMEM);
    }
    if (result >= 0) {
        result = av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    }
    const int video = result;
    const int64_t fileSize = result >= 0 ? avio_size(input->pb) : -1;
    // Only the picture is read: the sound of a fragment cut short may be missing where the
    // picture's frames before it are whole.
    for (unsigned i = 0; result >= 0 && i < input->nb_streams; ++i) {
        if (static_cast<int>(i) != video) {
            input->streams[i]->discard = AVDISCARD_ALL;
        }
    }
    int64_t frames = 0;
    while (result >= 0) {
        result = av_read_frame(input, packet);
        if (result < 0 || packet->stream_index != video) {
            av_packet_unref(packet);
            continue;
        }
        // MP4 reads a frame the file ends inside of as far as it goes; Matroska only whole ones.
        const bool whole = packet->pos < 0 || fileSize < 0 || packet->pos + packet->size <= fileSize;
        if (whole) {
            ++frames;
        }
        av_packet_unref(packet);
        if (!whole) {
            break;
        }
    }
    av_packet_free(&packet);
    avformat_close_input(&input);
    // A file cut inside a packet ends in a read error rather than at its end: the frames before
    // count.
    if (result < 0 && result != AVERROR_EOF && frames == 0) {
        error = describeAvError(result);
        return -1;
    }
    return frames;
}

} // namespace Halix
