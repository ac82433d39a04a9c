#pragma once

// Internal to the FFmpeg module (libhalix-ffmpeg.so): what a video file that a failure ended holds
// (VideoFileWriter).

#include <cstdint>
#include <string>

namespace Halix {

// The frames of the first video stream of the file `path` (MP4, fragmented or not, or Matroska)
// that are whole in it, counted as its packets (one a frame, as the recorder writes them) up to the
// first that is not: a file that ends inside a packet, as a write that failed leaves it, counts
// those before. -1 with the library's reason in `error` when not one can be read; std::bad_alloc
// when memory ran out for it (a file whose frames cannot be counted is not one without frames).
int64_t countVideoFrames(const std::string& path, std::string& error);

} // namespace Halix
