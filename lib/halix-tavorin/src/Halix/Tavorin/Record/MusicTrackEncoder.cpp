/*
 * Encodes a music file into an added sound stream of a muxer, lasting exactly as long as the
 * video. open decodes the music, seeks to the start time and sets up the encoder, a new output
 * stream, a resampler from the music's float samples to the encoder's sample format and a FIFO
 * queue; when no music is given, when it cannot be decoded, or when open returns false, there is
 * no codec and writeUntil and close do nothing. As the video advances, writeUntil encodes whole
 * encoder frames up to a sample count; close encodes the remainder and drains the encoder. Inside
 * both, fill pulls music blocks through the resampler into the queue and encodeQueued takes one
 * frame out of it and sends it on.
 */
#include "Halix/Tavorin/Record/MusicTrackEncoder.h"

#include "Halix/Tavorin/Record/FfmpegOutput.h"

#include <Halix/System/Exceptions.h>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
}

#include <algorithm>
#include <cmath>

namespace Halix {

namespace {

// Music frames read and converted at a time.
constexpr int blockFrames = 4096;
// A delivery copy's AAC rate for two channels (half for one).
constexpr int64_t aacStereoBitRate = 192000;
// The rate for music whose own rate the codec does not take.
constexpr int fallbackSampleRate = 48000;

int chooseSampleRate(const AVCodec* encoder, int musicRate)
{
    // An encoder with no list takes any rate, so the music keeps its own.
    if (encoder->supported_samplerates == nullptr) {
        return musicRate;
    }
    for (const int* rate = encoder->supported_samplerates; *rate != 0; ++rate) {
        if (*rate == musicRate) {
            return musicRate;
        }
    }
    // Example: 44100 Hz music with an encoder listing only 48000 and 96000 gets 48000, and open
    // then opens the music again at that rate.
    return fallbackSampleRate;
}

// FLAC keeps 24 bits from 32-bit samples: nothing of a 16- or 24-bit source is lost.
AVSampleFormat chooseSampleFormat(const AVCodec* encoder)
{
    for (const AVSampleFormat* format = encoder->sample_fmts; format != nullptr && *format != AV_SAMPLE_FMT_NONE;
         ++format) {
        if (*format == AV_SAMPLE_FMT_S32) {
            return AV_SAMPLE_FMT_S32;
        }
    }
    // Otherwise the encoder's first listed format, or planar float when it lists none.
    return encoder->sample_fmts != nullptr ? encoder->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
}

} // namespace

MusicTrackEncoder::~MusicTrackEncoder()
{
    release();
}

void MusicTrackEncoder::release()
{
    // Every free call here nulls its pointer, the FIFO's by hand, so release may run twice: after
    // a failed open and again from the destructor.
    avcodec_free_context(&codec);
    swr_free(&resampler);
    if (queue != nullptr) {
        av_audio_fifo_free(queue);
        queue = nullptr;
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    av_freep(&converted[0]);
    // Reset with the buffer so fill allocates afresh the next time.
    convertedCapacity = 0;
    stream = nullptr;
    output = nullptr;
}

int MusicTrackEncoder::getSampleRate() const
{
    return codec != nullptr ? codec->sample_rate : 0;
}

bool MusicTrackEncoder::open(AVFormatContext* output, const char* encoderName, const UString& musicFile,
                             double startSeconds, std::string& warning, std::string& error)
{
    // No music wanted: success with no sound stream.
    if (musicFile.isEmpty()) {
        return true;
    }
    const AVCodec* encoder = avcodec_find_encoder_by_name(encoderName);
    if (encoder == nullptr) {
        error = std::string("this FFmpeg has no ") + encoderName + " encoder";
        release();
        return false;
    }
    int musicRate = 0;
    try {
        music.open(musicFile, 0, true);
        musicRate = chooseSampleRate(encoder, music.getFileSampleRate());
        if (musicRate != music.getSampleRate())
            music.open(musicFile, musicRate, true);
    } catch (const ExceptionInterface& e) {
        // Music that cannot be decoded is not an error: the video is made without sound, the
        // warning says why, and true is returned with nothing open.
        warning = std::string("Cannot decode music \"") + musicFile.c_str() + "\": " + e.getMessage() +
                  "; the video has no sound";
        release();
        return true;
    }
    const int musicChannels = music.getChannels();
    block.resize(static_cast<size_t>(blockFrames) * static_cast<size_t>(musicChannels));
    // Start position in music frames: startSeconds 1.5 at 48000 Hz seeks to 72000; a negative
    // start counts as 0.
    music.seek(std::llround(std::max(0.0, startSeconds) * musicRate));

    codec = avcodec_alloc_context3(encoder);
    frame = av_frame_alloc();
    packet = av_packet_alloc();
    if (codec == nullptr || frame == nullptr || packet == nullptr) {
        // Thrown rather than returned; whatever was allocated is freed by the destructor's
        // release.
        throw std::bad_alloc();
    }
    const int channels = musicChannels;
    codec->sample_rate = musicRate;
    codec->sample_fmt = chooseSampleFormat(encoder);
    av_channel_layout_default(&codec->ch_layout, channels);
    // One tick per sample, so a frame's pts is simply the count of samples encoded before it.
    codec->time_base = AVRational{1, codec->sample_rate};
    // Two channels get 192000, one 96000, six 576000.
    codec->bit_rate = aacStereoBitRate * channels / 2;
    if (output->oformat->flags & AVFMT_GLOBALHEADER) {
        codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    int result = avcodec_open2(codec, encoder, nullptr);
    if (result < 0) {
        error = std::string("cannot open the ") + encoderName + " encoder: " + describeAvError(result);
        release();
        return false;
    }

    stream = avformat_new_stream(output, nullptr);
    if (stream == nullptr) {
        throw std::bad_alloc();
    }
    // Copied after avcodec_open2 so the stream carries what the opened encoder filled in, such as
    // its frame size and extra data.
    result = avcodec_parameters_from_context(stream->codecpar, codec);
    stream->time_base = codec->time_base;

    AVChannelLayout musicLayout{};
    av_channel_layout_default(&musicLayout, musicChannels);
    if (result >= 0) {
        // Both rates are musicRate, so the resampler only changes the sample format and layout
        // from the music's interleaved float.
        result = swr_alloc_set_opts2(&resampler, &codec->ch_layout, codec->sample_fmt, codec->sample_rate, &musicLayout,
                                     AV_SAMPLE_FMT_FLT, musicRate, 0, nullptr);
    }
    av_channel_layout_uninit(&musicLayout);
    if (result >= 0) {
        result = swr_init(resampler);
    }
    // An encoder that takes frames of any size reports 0; blocks of blockFrames are used then.
    const int frameSize = codec->frame_size > 0 ? codec->frame_size : blockFrames;
    if (result >= 0) {
        frame->format = codec->sample_fmt;
        frame->sample_rate = codec->sample_rate;
        frame->nb_samples = frameSize;
        result = av_channel_layout_copy(&frame->ch_layout, &codec->ch_layout);
    }
    if (result >= 0) {
        result = av_frame_get_buffer(frame, 0);
    }
    if (result >= 0) {
        // Starting room for two frames or blocks; a write into the FIFO grows it as needed.
        queue = av_audio_fifo_alloc(codec->sample_fmt, channels, 2 * std::max(frameSize, blockFrames));
        result = queue != nullptr ? 0 : AVERROR(ENOMEM);
    }
    if (result < 0) {
        error = describeAvError(result);
        release();
        return false;
    }
    // Stored last, once everything above has opened.
    this->output = output;
    return true;
}

bool MusicTrackEncoder::fill(int wanted, std::string& error)
{
    // Stops once wanted samples are queued or the music has ended, so it can return true with
    // fewer queued, which encodeQueued pads with silence.
    while (!musicEnded && av_audio_fifo_size(queue) < wanted) {
        const size_t got = music.read(block.data(), blockFrames);
        const uint8_t* input = reinterpret_cast<const uint8_t*>(block.data());
        // At the music's end the resampler hands out what it still holds.
        musicEnded = got == 0;
        const int inputFrames = static_cast<int>(got);
        // Room for inputFrames plus whatever the resampler still holds back.
        const int room = swr_get_out_samples(resampler, inputFrames);
        if (room < 0) {
            error = describeAvError(room);
            return false;
        }
        int result = 0;
        // The conversion buffer only grows and is kept between calls.
        if (room > convertedCapacity) {
            av_freep(&converted[0]);
            convertedCapacity = 0;
            result = av_samples_alloc(converted, nullptr, codec->ch_layout.nb_channels, room, codec->sample_fmt, 0);
            if (result < 0) {
                error = describeAvError(result);
                return false;
            }
            convertedCapacity = room;
        }
        result = swr_convert(resampler, converted, room, musicEnded ? nullptr : &input, inputFrames);
        if (result > 0) {
            result = av_audio_fifo_write(queue, reinterpret_cast<void**>(converted), result);
        }
        if (result < 0) {
            error = describeAvError(result);
            return false;
        }
    }
    return true;
}

bool MusicTrackEncoder::encodeQueued(int count, std::string& error)
{
    // The encoder may still hold the buffers of the frame sent last, so they are made writable
    // before being overwritten.
    int result = av_frame_make_writable(frame);
    if (result >= 0) {
        frame->nb_samples = count;
        const int got = av_audio_fifo_read(queue, reinterpret_cast<void**>(frame->data), count);
        result = got;
        if (got >= 0 && got < count) {
            // The music has ended: silence up to the video's end.
            av_samples_set_silence(frame->data, got, count - got, codec->ch_layout.nb_channels, codec->sample_fmt);
        }
    }
    if (result >= 0) {
        // Example: with frames of 1024 samples, the third gets pts 2048.
        frame->pts = encoded;
        encoded += count;
        result = avcodec_send_frame(codec, frame);
    }
    if (result < 0) {
        error = describeAvError(result);
        return false;
    }
    return writeEncodedPackets(codec, stream, output, packet, error);
}

bool MusicTrackEncoder::writeUntil(int64_t samples, std::string& error)
{
    if (codec == nullptr) {
        return true;
    }
    const int frameSize = codec->frame_size > 0 ? codec->frame_size : blockFrames;
    // Whole frames only: frameSize 1024, encoded 0 and samples 2500 encode two frames and leave
    // 452 for a later call or for close.
    while (encoded + frameSize <= samples) {
        if (!fill(frameSize, error) || !encodeQueued(frameSize, error)) {
            return false;
        }
    }
    return true;
}

bool MusicTrackEncoder::close(int64_t samples, std::string& error)
{
    if (codec == nullptr) {
        return true;
    }
    if (!writeUntil(samples, error)) {
        return false;
    }
    // The part shorter than a frame, 452 in the example above; it is under frameSize, so it fits
    // the frame's buffer.
    const int rest = static_cast<int>(samples - encoded);
    if (rest > 0 && (!fill(rest, error) || !encodeQueued(rest, error))) {
        return false;
    }
    // A null frame starts draining the encoder; the packets it still held are written by the last
    // writeEncodedPackets.
    const int result = avcodec_send_frame(codec, nullptr);
    if (result < 0) {
        error = describeAvError(result);
        return false;
    }
    return writeEncodedPackets(codec, stream, output, packet, error);
}

} // namespace Halix
