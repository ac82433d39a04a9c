#pragma once

// Internal to libhalix-tavorin: FFmpeg's side of the video files lives in a module of its own,
// libhalix-ffmpeg.so beside libhalix-tavorin.so, opened the first time a video is recorded. Every
// other run (help, playing, image recordings) never maps FFmpeg's libraries, which bring more than
// a hundred others with them.

#include "Halix/Tavorin/Record/VideoFileEncoder.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Halix {

// What the module gives: the function halixVideoCodecEntries, exported by the module with C
// linkage, returns its one table.
struct VideoCodecEntries
{
    // A new encoder for one file; FFmpeg's own log is silenced by then.
    std::unique_ptr<VideoFileEncoder> (*createEncoder)();
    // Copies the fragmented MP4 `from` into the ordinary MP4 `to` (writeFaststartCopy).
    bool (*writeFaststartCopy)(const std::string& from, const std::string& to, double endSeconds,
                               const std::function<void()>& progress, std::string& error);
    // The whole frames of the video file `path` (countVideoFrames).
    int64_t (*countVideoFrames)(const std::string& path, std::string& error);
};

class VideoCodecModule
{
public:
    // The module's entries, loaded on the first call and kept for the life of the process. Null
    // when it cannot be loaded: `error` then names the file and gives the loader's reason. Later
    // calls give the same result. Safe on any thread.
    static const VideoCodecEntries* load(std::string& error);
    // The module's file: beside the library this class is linked into, wherever that was found.
    static std::string getFileName();
};

} // namespace Halix
