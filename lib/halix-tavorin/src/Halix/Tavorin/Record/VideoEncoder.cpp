#include "Halix/Tavorin/Record/VideoEncoder.h"

#include "Halix/Tavorin/Record/FfmpegOutput.h"

#include <Halix/System/UsableCores.h>
#include <Halix/Tavorin/Record/InterruptSignals.h>

extern "C" {
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/mathematics.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

#include <sys/prctl.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <thread>

namespace Halix {

namespace {

// x264's constant quality for a frame of `width` x `height`: 18 from 1280x720 on, where the bundled
// demo keeps 43 dB PSNR or more against its PNG frames in every frame, and 2 lower for each halving
// of the area below that (a small frame carries more detail per pixel: at 18, 320x180 frames of
// the same demo fall to 35 dB), down to 10 (320x180).
int h264Crf(int width, int height)
{
    double area = static_cast<double>(width) * height;
    int crf = 18;
    while (crf > 10 && area < 1280.0 * 720.0 * 0.99) {
        crf -= 2;
        area *= 2.0;
    }
    return crf;
}
// A cluster (Mkv) is written out at least this often in the video's time, so that a recording that
// is killed loses at most this much of its end. (A cluster cut short by a failed write still plays
// every block that is whole in it.)
constexpr int64_t clusterMicroseconds = 500000;
// Normal: "veryfast" keeps a 720p60 recording well ahead of the PNG workers and leaves the cores to
// rendering. Draft: "ultrafast" takes well under half of that CPU for a larger file.
const char* h264Preset(VideoPreset preset)
{
    return preset == VideoPreset::Draft ? "ultrafast" : "veryfast";
}
// x264's lookahead for Normal, in frames ("veryfast" has 10). Each frame waiting there holds its
// own copy of the picture at full and quarter size, about 3 MB at 1280x720. The 7 frames more of
// "veryfast" (21 MB) leave the bundled demo's file as it is (size and PSNR within 0.1 %) and give
// the every-effect demo 0.4 dB more mean PSNR (its worst frame none) for a 0.7 % larger file.
constexpr int h264Lookahead = 3;
// FFV1 cuts each frame into this many slices, coded on as many threads.
constexpr const char* ffv1Slices = "24";

} // namespace

void setMovieTimescale(AVDictionary*& options, int sampleRate)
{
    if (sampleRate > 0) {
        av_dict_set_int(&options, "movie_timescale", sampleRate, 0);
    }
}

bool writeEncodedPackets(AVCodecContext* codec, AVStream* stream, AVFormatContext* output, AVPacket* packet,
                         std::string& error)
{
    for (;;) {
        int result = 0;
        {
            // Waits for the encoder's threads to code a frame: at large sizes on a busy machine
            // longer than the grace period after a signal.
            const InterruptSignals::Work coding;
            result = avcodec_receive_packet(codec, packet);
        }
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) {
            return true;
        }
        if (result < 0) {
            error = describeAvError(result);
            return false;
        }
        if (packet->duration == 0) {
            packet->duration = 1;
        }
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        result = av_interleaved_write_frame(output, packet);
        if (result < 0) {
            error = describeAvError(result);
            return false;
        }
        // A finishing after a signal is under way, not stuck.
        InterruptSignals::noteProgress();
    }
}

VideoEncoder::~VideoEncoder()
{
    release();
}

void VideoEncoder::release()
{
    if (output != nullptr) {
        avio_closep(&output->pb);
        avformat_free_context(output);
        output = nullptr;
    }
    stream = nullptr;
    avcodec_free_context(&codec);
    av_frame_free(&frame);
    av_packet_free(&packet);
    conversion.destroy();
}

bool VideoEncoder::open(const VideoFileSettings& settings, const std::string& path, std::string& warning,
                        std::string& error)
{
    format = settings.format;
    yuv420Frames = settings.yuv420Frames && format == VideoFileFormat::Mp4;
    width = settings.size.x;
    height = settings.size.y;
    // Whole rates stay exact (60 is 60/1); others to six digits (29.97 is 2997/100).
    frameRate = av_d2q(settings.fps, 1000000);
    if (format != VideoFileFormat::Mp4 && format != VideoFileFormat::Mkv) {
        error = "no such video format";
        return false;
    }
    if (frameRate.num <= 0 || frameRate.den <= 0 || !videoFileTakesSize(format, settings.size) || width <= 0 ||
        height <= 0) {
        error = "invalid frame size or rate";
        return false;
    }
    const bool mp4 = format == VideoFileFormat::Mp4;
    int result = avformat_alloc_output_context2(&output, nullptr, mp4 ? "mp4" : "matroska", path.c_str());
    if (result < 0) {
        error = describeAvError(result);
        return false;
    }
    if (!openVideo(settings, error) ||
        !music.open(output, mp4 ? "aac" : "flac", settings.musicFile, settings.musicStart, warning, error)) {
        release();
        return false;
    }

    result = avio_open(&output->pb, path.c_str(), AVIO_FLAG_WRITE);
    AVDictionary* options = nullptr;
    if (mp4) {
        // Fragments, each with its own index: the file plays up to its last fragment whenever the
        // program ends. A fragment holds a frame (or a sound packet): one that a failed write cuts
        // short plays in no player, as the sound behind its picture is missing, and a full disk
        // should cost no more than that. The first index waits for the first fragment, so that it
        // can say where the sound starts (the AAC encoder's priming samples come before the
        // picture's 0).
        av_dict_set(&options, "movflags", "+empty_moov+delay_moov+default_base_moof", 0);
        // A frame's duration rounded down: the muxer starts a fragment once the one it fills lasts
        // that long, which a frame then does (rounded up, two frames at 30 fps).
        av_dict_set_int(&options, "frag_duration", av_rescale_rnd(1000000, frameRate.den, frameRate.num, AV_ROUND_DOWN),
                        0);
        setMovieTimescale(options, music.getSampleRate());
    } else {
        av_dict_set_int(&options, "cluster_time_limit", clusterMicroseconds / 1000, 0);
    }
    if (result >= 0) {
        result = avformat_write_header(output, &options);
    }
    av_dict_free(&options);
    if (result < 0) {
        error = describeAvError(result);
        release();
        return false;
    }
    return true;
}

bool VideoEncoder::openVideo(const VideoFileSettings& settings, std::string& error)
{
    const bool mp4 = settings.format == VideoFileFormat::Mp4;
    const char* encoderName = mp4 ? "libx264" : "ffv1";
    const AVCodec* encoder = avcodec_find_encoder_by_name(encoderName);
    if (encoder == nullptr) {
        error = std::string("this FFmpeg has no ") + encoderName + " encoder";
        return false;
    }
    codec = avcodec_alloc_context3(encoder);
    frame = av_frame_alloc();
    packet = av_packet_alloc();
    if (codec == nullptr || frame == nullptr || packet == nullptr) {
        throw std::bad_alloc();
    }
    codec->width = width;
    codec->height = height;
    codec->sample_aspect_ratio = AVRational{1, 1};
    codec->time_base = av_inv_q(frameRate);
    codec->framerate = frameRate;
    // FFV1: as many threads as the codec finds cores.
    codec->thread_count = mp4 ? VideoFileWriter::getH264Threads(UsableCores::get(), settings.maxEncoderThreads) : 0;
    AVDictionary* options = nullptr;
    if (mp4) {
        codec->pix_fmt = AV_PIX_FMT_YUV420P;
        // Players take untagged HD video as BT.709 and the conversion below writes BT.709: the
        // tags say so for every size.
        codec->color_range = AVCOL_RANGE_MPEG;
        codec->colorspace = AVCOL_SPC_BT709;
        codec->color_primaries = AVCOL_PRI_BT709;
        codec->color_trc = AVCOL_TRC_BT709;
        // No B-frames: frame k is coded before frame k + 1, so the first packet is presented at 0
        // and the container needs no edit list to start the picture on time.
        codec->max_b_frames = 0;
        av_dict_set_int(&options, "crf", h264Crf(width, height), 0);
        av_dict_set(&options, "preset", h264Preset(settings.preset), 0);
        if (settings.preset == VideoPreset::Normal) {
            av_dict_set_int(&options, "rc-lookahead", h264Lookahead, 0);
        }
        // x264 rounds each of its large buffers up to whole 2 MB pages and asks for huge pages,
        // which then hold the never used rest of the last page too: 7 MB at 1280x720. Ordinary
        // pages hold only what is used. This is the process's setting from here on; nothing else
        // of the recording asks for huge pages.
        prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0);
    } else {
        // FFV1 keeps RGB as RGB (its reversible colour transform): no conversion loss.
        codec->pix_fmt = AV_PIX_FMT_BGR0;
        codec->gop_size = 1;
        codec->thread_type = FF_THREAD_SLICE;
        av_dict_set(&options, "level", "3", 0);
        av_dict_set(&options, "slices", ffv1Slices, 0);
        av_dict_set(&options, "slicecrc", "1", 0);
    }
    if (output->oformat->flags & AVFMT_GLOBALHEADER) {
        codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    int result = avcodec_open2(codec, encoder, &options);
    av_dict_free(&options);
    if (result < 0) {
        error = std::string("cannot open the ") + encoderName + " encoder: " + describeAvError(result);
        return false;
    }
    stream = avformat_new_stream(output, nullptr);
    if (stream == nullptr) {
        throw std::bad_alloc();
    }
    result = avcodec_parameters_from_context(stream->codecpar, codec);
    stream->time_base = codec->time_base;
    stream->avg_frame_rate = frameRate;
    stream->r_frame_rate = frameRate;
    frame->format = codec->pix_fmt;
    frame->width = width;
    frame->height = height;
    if (result >= 0) {
        result = av_frame_get_buffer(frame, 0);
    }
    if (result < 0) {
        error = describeAvError(result);
        return false;
    }
    return true;
}

bool VideoEncoder::prepareConversion(int bytesPerPixel, std::string& error)
{
    const AVPixelFormat source = bytesPerPixel == 4 ? AV_PIX_FMT_RGBA : AV_PIX_FMT_RGB24;
    if (conversion.isCreated() && conversion.getSourceFormat() == source) {
        return true;
    }
    return conversion.create(width, height, source, codec->pix_fmt, UsableCores::get(), error);
}

void VideoEncoder::copyToBgr0(const uint8_t* source, int bytesPerPixel, uint8_t* target, int targetStride) const
{
    for (int y = 0; y < height; ++y) {
        const uint8_t* in = source + static_cast<size_t>(y) * width * bytesPerPixel;
        uint8_t* out = target + static_cast<ptrdiff_t>(y) * targetStride;
        for (int x = 0; x < width; ++x, in += bytesPerPixel, out += 4) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
            out[3] = 0;
        }
    }
}

void VideoEncoder::copyYuv420(const uint8_t* source)
{
    for (int plane = 0; plane < 3; ++plane) {
        const int planeWidth = plane == 0 ? width : width / 2;
        const int planeHeight = plane == 0 ? height : height / 2;
        for (int y = 0; y < planeHeight; ++y, source += planeWidth) {
            std::memcpy(frame->data[plane] + static_cast<ptrdiff_t>(y) * frame->linesize[plane], source,
                        static_cast<size_t>(planeWidth));
        }
    }
}

int64_t VideoEncoder::samplesUntil(uint64_t frames) const
{
    return av_rescale(static_cast<int64_t>(frames), static_cast<int64_t>(music.getSampleRate()) * frameRate.den,
                      frameRate.num);
}

bool VideoEncoder::addFrame(Image& image, uint64_t frameNumber, std::string& error)
{
    Vector2i size = image.getResolutioni();
    const int bytesPerPixel = image.getBytesPerPixel();
    if (yuv420Frames) {
        // The packed planes travel in an RGB image of half the width.
        size.x = bytesPerPixel == 3 ? size.x * 2 : 0;
    }
    if (!image.isCreated() || size.x != width || size.y != height || (bytesPerPixel != 3 && bytesPerPixel != 4)) {
        error = "frame " + std::to_string(frameNumber) + " is " + std::to_string(size.x) + "x" +
                std::to_string(size.y) + ", not the video's " + std::to_string(width) + "x" + std::to_string(height);
        return false;
    }
    const bool shuffle = format == VideoFileFormat::Mkv;
    if (!shuffle && !yuv420Frames && !prepareConversion(bytesPerPixel, error)) {
        return false;
    }
    int result = 0;
    {
        // The conversion and the coding of one frame.
        const InterruptSignals::Work coding;
        result = av_frame_make_writable(frame);
        if (result >= 0 && yuv420Frames) {
            copyYuv420(image.getPixelData());
        } else if (result >= 0 && shuffle) {
            copyToBgr0(image.getPixelData(), bytesPerPixel, frame->data[0], frame->linesize[0]);
        } else if (result >= 0) {
            conversion.convert(image.getPixelData(), width * bytesPerPixel, frame->data, frame->linesize);
        }
        if (result >= 0) {
            frame->pts = static_cast<int64_t>(frameNumber) - 1;
            frame->pkt_duration = 1;
            result = avcodec_send_frame(codec, frame);
        }
    }
    if (result < 0) {
        error = describeAvError(result);
        return false;
    }
    if (!writeEncodedPackets(codec, stream, output, packet, error) ||
        !music.writeUntil(samplesUntil(frameNumber), error)) {
        return false;
    }
    // What the muxer has written out (whole fragments or clusters) goes to the system now: a
    // killed process loses nothing of it.
    avio_flush(output->pb);
    if (output->pb->error < 0) {
        error = describeAvError(output->pb->error);
        return false;
    }
    // Both muxers hand a fragment or cluster over whole once it is complete and never go back
    // before the trailer: what is out now ends on such a boundary.
    wholeBytes = avio_tell(output->pb);
    return true;
}

bool VideoEncoder::close(uint64_t frames, std::string& error)
{
    int result = avcodec_send_frame(codec, nullptr);
    if (result < 0) {
        error = describeAvError(result);
        return false;
    }
    if (!writeEncodedPackets(codec, stream, output, packet, error) || !music.close(samplesUntil(frames), error)) {
        return false;
    }
    result = av_write_trailer(output);
    if (result >= 0) {
        result = output->pb->error;
    }
    if (result >= 0) {
        result = avio_closep(&output->pb);
    }
    if (result < 0) {
        error = describeAvError(result);
        return false;
    }
    return true;
}

} // namespace Halix
