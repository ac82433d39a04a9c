/*
 * Copies one MP4 into another without encoding anything again. openStreams opens the input,
 * mirrors each of its streams into a new MP4 muxer and writes a header that asks for the index in
 * front. writeFaststartCopy then reads packet after packet, drops or shortens those at or past the
 * end time, rescales their timestamps to the output and interleaves them, then writes the trailer
 * and closes the file. A Copy holds every library object of the run, so a failure anywhere simply
 * carries a negative library code to the end, where the destructor frees whatever exists.
 */
#include "Halix/Tavorin/Record/Mp4Faststart.h"

#include "Halix/Tavorin/Record/FfmpegOutput.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/mathematics.h>
}

#include <cmath>
#include <cstdint>
#include <vector>

namespace Halix {

namespace {

// Owns the demuxer, the muxer and the packet of one copy.
struct Copy
{
    AVFormatContext* input = nullptr;
    AVFormatContext* output = nullptr;
    AVPacket* packet = nullptr;

    // The output's I/O context is closed before the format context is freed, since freeing the
    // context leaves pb open; output may still be null when opening failed early.
    ~Copy()
    {
        av_packet_free(&packet);
        avformat_close_input(&input);
        if (output != nullptr) {
            avio_closep(&output->pb);
            avformat_free_context(output);
        }
    }
};

// Called by the libraries around every read and write, also inside the trailer's second pass that
// moves the data behind the index: a copy that goes on says so.
extern "C" int noteIo(void* progress)
{
    (*static_cast<const std::function<void()>*>(progress))();
    // Returning 0 lets the library go on; a nonzero value would abort the read or write under way.
    return 0;
}

int openStreams(Copy& copy, const std::string& from, const std::string& to, const std::function<void()>& progress)
{
    // The same callback, pointing at the caller's progress function, goes to the demuxer, the
    // muxer and the output file, so progress must outlive the whole copy; noteIo only calls it
    // through a const pointer.
    const AVIOInterruptCB callback{&noteIo, const_cast<std::function<void()>*>(&progress)};
    copy.input = avformat_alloc_context();
    if (copy.input == nullptr) {
        return AVERROR(ENOMEM);
    }
    copy.input->interrupt_callback = callback;
    int result = avformat_open_input(&copy.input, from.c_str(), nullptr, nullptr);
    if (result >= 0) {
        // Fills in what the muxer needs beyond the index (the sound's frame size among others).
        // The few frames it decodes for that take one thread each: no pool of threads to start
        // and feed on a busy machine.
        std::vector<AVDictionary*> options(copy.input->nb_streams, nullptr);
        for (AVDictionary*& streamOptions : options) {
            av_dict_set(&streamOptions, "threads", "1", 0);
        }
        result = avformat_find_stream_info(copy.input, options.data());
        for (AVDictionary*& streamOptions : options) {
            av_dict_free(&streamOptions);
        }
    }
    if (result >= 0) {
        result = avformat_alloc_output_context2(&copy.output, nullptr, "mp4", to.c_str());
    }
    if (result >= 0) {
        copy.output->interrupt_callback = callback;
    }
    // Streams are mirrored one for one and in order, so an input packet's stream_index also names
    // its output stream in writeFaststartCopy.
    for (unsigned i = 0; result >= 0 && i < copy.input->nb_streams; ++i) {
        const AVStream* source = copy.input->streams[i];
        AVStream* target = avformat_new_stream(copy.output, nullptr);
        if (target == nullptr) {
            return AVERROR(ENOMEM);
        }
        result = avcodec_parameters_copy(target->codecpar, source->codecpar);
        // Cleared so the mp4 muxer picks its own tag for the codec instead of keeping the source
        // container's.
        target->codecpar->codec_tag = 0;
        target->time_base = source->time_base;
        target->avg_frame_rate = source->avg_frame_rate;
        target->r_frame_rate = source->r_frame_rate;
        target->sample_aspect_ratio = source->sample_aspect_ratio;
    }
    if (result >= 0) {
        result = avio_open2(&copy.output->pb, to.c_str(), AVIO_FLAG_WRITE, &callback, nullptr);
    }
    if (result >= 0) {
        AVDictionary* options = nullptr;
        av_dict_set(&options, "movflags", "+faststart", 0);
        for (unsigned i = 0; i < copy.input->nb_streams; ++i) {
            if (copy.input->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
                setMovieTimescale(options, copy.input->streams[i]->codecpar->sample_rate);
            }
        }
        // The dictionary comes back holding whatever the muxer did not use, so it is freed after
        // either outcome.
        result = avformat_write_header(copy.output, &options);
        av_dict_free(&options);
    }
    return result;
}

} // namespace

bool writeFaststartCopy(const std::string& from, const std::string& to, double endSeconds,
                        const std::function<void()>& progress, std::string& error)
{
    Copy copy;
    int result = openStreams(copy, from, to, progress);
    copy.packet = av_packet_alloc();
    // ENOMEM is recorded only when opening succeeded, so an earlier error keeps its own code.
    if (result >= 0 && copy.packet == nullptr) {
        result = AVERROR(ENOMEM);
    }
    while (result >= 0) {
        result = av_read_frame(copy.input, copy.packet);
        if (result == AVERROR_EOF) {
            result = 0;
            break;
        }
        if (result < 0) {
            break;
        }
        const unsigned index = static_cast<unsigned>(copy.packet->stream_index);
        const AVRational timeBase = copy.input->streams[index]->time_base;
        // endSeconds in this stream's units, rounded to nearest: 2.5 s is 2500000 in AV_TIME_BASE,
        // and with a time base of 1/48000 becomes 120000.
        const int64_t end = av_rescale_q_rnd(std::llround(endSeconds * AV_TIME_BASE), AV_TIME_BASE_Q, timeBase,
                                             static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
        if (copy.packet->pts != AV_NOPTS_VALUE && copy.packet->pts >= end) {
            // Sound muxed ahead of the picture's last frame in the file (a recording a failure cut).
            av_packet_unref(copy.packet);
            continue;
        }
        // Example: pts 119000 with duration 1024 against end 120000 ends at 120024, so its
        // duration becomes 1000. Packets without a pts pass both checks unchanged.
        if (copy.packet->pts != AV_NOPTS_VALUE && copy.packet->pts + copy.packet->duration > end) {
            copy.packet->duration = end - copy.packet->pts;
        }
        av_packet_rescale_ts(copy.packet, timeBase, copy.output->streams[index]->time_base);
        // The byte position belonged to the input file and means nothing in the output.
        copy.packet->pos = -1;
        result = av_interleaved_write_frame(copy.output, copy.packet);
        progress();
    }
    if (result >= 0) {
        result = av_write_trailer(copy.output);
    }
    if (result >= 0) {
        // A write error the library only recorded in the I/O context fails the copy here, before
        // the file counts as done.
        result = copy.output->pb->error;
    }
    if (result >= 0) {
        // Closing flushes the last buffered bytes, so a failure there also fails the copy; pb is
        // then null for the destructor.
        result = avio_closep(&copy.output->pb);
    }
    if (result < 0) {
        error = describeAvError(result);
        return false;
    }
    return true;
}

} // namespace Halix
