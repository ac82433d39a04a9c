#pragma once

// Internal to libhalix-tavorin and its FFmpeg module: the encoder behind VideoFileWriter, made by
// the module (VideoCodecModule) so that only a video recording maps FFmpeg's libraries.

#include <Halix/Image/Image.h>
#include <Halix/Tavorin/Record/VideoFileWriter.h>

#include <cstdint>
#include <string>

namespace Halix {

// Writes one video file: open, then addFrame for frames 1, 2, ... in order, then close. Every
// failure returns false with the library's reason in `error`, but memory running out, which
// throws std::bad_alloc or MemoryAllocationFailedException (a thread that cannot start); after
// either, only the destructor is left (it closes without finishing the file).
class VideoFileEncoder
{
public:
    virtual ~VideoFileEncoder() = default;

    // Opens `path` (created or truncated) for `settings`. `warning` gets the text of music that
    // cannot be decoded (the file then has no sound).
    virtual bool open(const VideoFileSettings& settings, const std::string& path, std::string& warning,
                      std::string& error) = 0;
    virtual bool hasAudio() const = 0;
    // Encodes `image` as frame `frame` and muxes the sound up to its end: RGB or RGBA, top row
    // first, the size given to open, or RecordFramePixels::Yuv420 when the settings said so.
    virtual bool addFrame(Image& image, uint64_t frame, std::string& error) = 0;
    // Drains the encoders, cuts the sound to `frames` frames and writes the file's index.
    virtual bool close(uint64_t frames, std::string& error) = 0;
    // The length of the file's start that holds only whole fragments (Mp4) or clusters (Mkv), as
    // written out by the last addFrame that succeeded: a file cut there plays every frame in it,
    // sound included. 0 before the first is out.
    virtual int64_t getWholeBytes() const = 0;
};

} // namespace Halix
