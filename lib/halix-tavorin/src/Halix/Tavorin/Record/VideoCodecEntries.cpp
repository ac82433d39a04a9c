// The FFmpeg module's one entry point (libhalix-ffmpeg.so, loaded by VideoCodecModule).

#include "Halix/Tavorin/Record/Mp4Faststart.h"
#include "Halix/Tavorin/Record/VideoCodecModule.h"
#include "Halix/Tavorin/Record/VideoEncoder.h"
#include "Halix/Tavorin/Record/VideoFileFrames.h"

extern "C" {
#include <libavutil/log.h>
}

namespace Halix {

namespace {

std::unique_ptr<VideoFileEncoder> createEncoder()
{
    return std::make_unique<VideoEncoder>();
}

} // namespace

} // namespace Halix

extern "C" __attribute__((visibility("default"))) const Halix::VideoCodecEntries* halixVideoCodecEntries()
{
    // The libraries' own messages would come on top of the one line a failure gets (with their
    // reason) and chat about every encoder opened.
    av_log_set_level(AV_LOG_QUIET);
    static const Halix::VideoCodecEntries entries{&Halix::createEncoder, &Halix::writeFaststartCopy,
                                                  &Halix::countVideoFrames};
    return &entries;
}
