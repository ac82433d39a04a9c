#pragma once

// Reads a recorded video file back through libavformat and libavcodec, as a player would: the
// streams, every decoded picture as RGB with its presentation time, and the sound as float
// samples. Header-only, so only the test programs that include it link FFmpeg.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "support/Yuv420Pixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace HalixTest {

struct ReadBackVideo {
    bool opened = false;
    std::string videoCodec;
    int width = 0;
    int height = 0;
    AVRational frameRate{0, 1};
    // The container's duration in seconds.
    double duration = 0.0;
    // Each decoded picture (RGB, top row first) and the time it is presented at, in seconds.
    std::vector<std::vector<uint8_t>> frames;
    std::vector<double> frameTimes;
    // For yuv420p video, each decoded picture as it is stored: the Y, U and V planes, packed.
    std::vector<std::vector<uint8_t>> yuvFrames;

    bool hasAudio = false;
    std::string audioCodec;
    int sampleRate = 0;
    int channels = 0;
    // The time of the first decoded sample, in seconds.
    double audioStart = 0.0;
    // Every decoded sample, interleaved.
    std::vector<float> audio;

    double audioSeconds() const
    {
        return channels > 0 && sampleRate > 0 ? static_cast<double>(audio.size() / channels) / sampleRate : 0.0;
    }
};

namespace VideoReadBackDetail {

// Colour planes at half resolution are interpolated (bicubic) as players do; swscale's default
// repeats each colour sample instead, which alone costs a smooth picture 10 dB.
inline void convertPicture(const AVFrame* picture, ReadBackVideo& video)
{
    if (picture->format == AV_PIX_FMT_YUV420P) {
        std::vector<uint8_t> planes;
        for (int plane = 0; plane < 3; ++plane) {
            const int width = plane == 0 ? picture->width : picture->width / 2;
            const int height = plane == 0 ? picture->height : picture->height / 2;
            for (int y = 0; y < height; ++y) {
                const uint8_t* row = picture->data[plane] + static_cast<ptrdiff_t>(y) * picture->linesize[plane];
                planes.insert(planes.end(), row, row + width);
            }
        }
        video.yuvFrames.push_back(std::move(planes));
    }
    SwsContext* toRgb = sws_getContext(picture->width, picture->height, static_cast<AVPixelFormat>(picture->format),
                                       picture->width, picture->height, AV_PIX_FMT_RGB24,
                                       SWS_BICUBIC | SWS_FULL_CHR_H_INT | SWS_ACCURATE_RND | SWS_BITEXACT, nullptr,
                                       nullptr, nullptr);
    ASSERT_NE(toRgb, nullptr);
    if (picture->colorspace == AVCOL_SPC_BT709) {
        const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
        sws_setColorspaceDetails(toRgb, bt709, picture->color_range == AVCOL_RANGE_JPEG ? 1 : 0, bt709, 1, 0,
                                 1 << 16, 1 << 16);
    }
    std::vector<uint8_t> rgb(static_cast<size_t>(picture->width) * static_cast<size_t>(picture->height) * 3);
    uint8_t* const target[1] = {rgb.data()};
    const int stride[1] = {picture->width * 3};
    sws_scale(toRgb, picture->data, picture->linesize, 0, picture->height, target, stride);
    sws_freeContext(toRgb);
    video.frames.push_back(std::move(rgb));
}

inline void appendSound(const AVFrame* sound, SwrContext*& toFloat, ReadBackVideo& video)
{
    if (toFloat == nullptr) {
        // FFmpeg 5.1 takes the layouts as non-const.
        AVChannelLayout* layout = const_cast<AVChannelLayout*>(&sound->ch_layout);
        swr_alloc_set_opts2(&toFloat, layout, AV_SAMPLE_FMT_FLT, sound->sample_rate, layout,
                            static_cast<AVSampleFormat>(sound->format), sound->sample_rate, 0, nullptr);
        ASSERT_GE(swr_init(toFloat), 0);
    }
    const size_t at = video.audio.size();
    video.audio.resize(at + static_cast<size_t>(sound->nb_samples) * static_cast<size_t>(video.channels));
    uint8_t* target[1] = {reinterpret_cast<uint8_t*>(video.audio.data() + at)};
    const int converted = swr_convert(toFloat, target, sound->nb_samples, const_cast<const uint8_t**>(sound->extended_data),
                                      sound->nb_samples);
    ASSERT_EQ(converted, sound->nb_samples);
}

} // namespace VideoReadBackDetail

// With `ignoreEditList` the file is read as a player that knows no edit lists reads it.
inline ReadBackVideo readVideo(const std::string& path, bool ignoreEditList = false)
{
    ReadBackVideo video;
    AVFormatContext* input = nullptr;
    AVDictionary* options = nullptr;
    if (ignoreEditList) {
        av_dict_set(&options, "ignore_editlist", "1", 0);
    }
    const int opened = avformat_open_input(&input, path.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0) {
        ADD_FAILURE() << "cannot open " << path;
        return video;
    }
    EXPECT_GE(avformat_find_stream_info(input, nullptr), 0);
    video.opened = true;
    video.duration = input->duration != AV_NOPTS_VALUE ? static_cast<double>(input->duration) / AV_TIME_BASE : 0.0;

    std::vector<AVCodecContext*> decoders(input->nb_streams, nullptr);
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVStream* stream = input->streams[i];
        const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
        if (codec == nullptr) {
            ADD_FAILURE() << "no decoder for stream " << i;
            continue;
        }
        decoders[i] = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(decoders[i], stream->codecpar);
        decoders[i]->pkt_timebase = stream->time_base;
        EXPECT_GE(avcodec_open2(decoders[i], codec, nullptr), 0);
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            video.videoCodec = codec->name;
            video.width = stream->codecpar->width;
            video.height = stream->codecpar->height;
            video.frameRate = stream->avg_frame_rate;
        } else if (stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
            EXPECT_FALSE(video.hasAudio) << "a second audio stream";
            video.hasAudio = true;
            video.audioCodec = codec->name;
            video.sampleRate = stream->codecpar->sample_rate;
            video.channels = stream->codecpar->ch_layout.nb_channels;
        }
    }

    AVPacket* packet = av_packet_alloc();
    AVFrame* decoded = av_frame_alloc();
    SwrContext* toFloat = nullptr;
    bool firstSound = true;
    const auto drain = [&](unsigned index) {
        AVCodecContext* decoder = decoders[index];
        const AVStream* stream = input->streams[index];
        while (avcodec_receive_frame(decoder, decoded) >= 0) {
            const double time = decoded->best_effort_timestamp == AV_NOPTS_VALUE
                                    ? 0.0
                                    : static_cast<double>(decoded->best_effort_timestamp) * av_q2d(stream->time_base);
            if (decoder->codec_type == AVMEDIA_TYPE_VIDEO) {
                video.frameTimes.push_back(time);
                VideoReadBackDetail::convertPicture(decoded, video);
            } else {
                if (firstSound) {
                    video.audioStart = time;
                    firstSound = false;
                }
                VideoReadBackDetail::appendSound(decoded, toFloat, video);
            }
            av_frame_unref(decoded);
        }
    };
    while (av_read_frame(input, packet) >= 0) {
        const unsigned index = static_cast<unsigned>(packet->stream_index);
        if (index < decoders.size() && decoders[index] != nullptr) {
            avcodec_send_packet(decoders[index], packet);
            drain(index);
        }
        av_packet_unref(packet);
    }
    for (unsigned i = 0; i < decoders.size(); ++i) {
        if (decoders[i] != nullptr) {
            avcodec_send_packet(decoders[i], nullptr);
            drain(i);
            avcodec_free_context(&decoders[i]);
        }
    }
    swr_free(&toFloat);
    av_frame_free(&decoded);
    av_packet_free(&packet);
    avformat_close_input(&input);
    return video;
}

// The packets of the first video stream of `path`, read by the demuxer alone; a packet shorter than
// the container's index says (an MP4 that ends inside it: Matroska reads only whole ones) or a
// read that fails is a failure, which names the packet: a player stops there.
inline ::testing::AssertionResult countVideoPackets(const std::string& path, size_t& packets)
{
    packets = 0;
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, path.c_str(), nullptr, nullptr) < 0) {
        return ::testing::AssertionFailure() << "cannot open " << path;
    }
    const int video = av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    AVPacket* packet = av_packet_alloc();
    std::string problem;
    int result = video >= 0 ? 0 : video;
    while (result >= 0) {
        result = av_read_frame(input, packet);
        if (result >= 0 && packet->stream_index == video) {
            const AVIndexEntry* entry = avformat_index_get_entry(input->streams[video], static_cast<int>(packets));
            if (entry != nullptr && entry->size > 0 && entry->size != packet->size) {
                problem = "packet " + std::to_string(packets + 1) + " holds " + std::to_string(packet->size) +
                          " of its " + std::to_string(entry->size) + " bytes";
                result = AVERROR_INVALIDDATA;
            } else {
                ++packets;
            }
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&input);
    if (problem.empty() && result != AVERROR_EOF) {
        problem = "a read failed after packet " + std::to_string(packets);
    }
    if (!problem.empty()) {
        return ::testing::AssertionFailure() << path << ": " << problem;
    }
    return ::testing::AssertionSuccess();
}

// Peak signal-to-noise ratio of two pictures of the same size and format, in dB (99 when identical).
inline double psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    if (a.size() != b.size() || a.empty()) {
        return 0.0;
    }
    double sum = 0.0;
    for (size_t i = 0; i < a.size(); ++i) {
        const double d = static_cast<double>(a[i]) - static_cast<double>(b[i]);
        sum += d * d;
    }
    if (sum == 0.0) {
        return 99.0;
    }
    return 10.0 * std::log10(255.0 * 255.0 / (sum / static_cast<double>(a.size())));
}

} // namespace HalixTest
