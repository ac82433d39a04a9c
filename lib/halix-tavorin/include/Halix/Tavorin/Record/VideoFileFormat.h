#pragma once

#include <Halix/Math/Vector2.h>
#include <Halix/System/UString.h>
#include <Halix/Tavorin/TavorinExport.h>

#include <cstdint>

namespace Halix {

// The video files a recording can be: "Mp4" (H.264 in yuv420p and AAC, for players and browsers)
// and "Mkv" (a lossless master: FFV1 keeping the RGB frames, and FLAC).
enum class VideoFileFormat : uint8_t {
    Unset = 0,
    Mp4 = 1,
    Mkv = 2,
};

// How much time Mp4's H.264 encoder spends on each frame: "Normal" (x264's veryfast) or "Draft"
// (ultrafast: well under half the CPU, for a file about 1.8 times as large at the same quality).
enum class VideoPreset : uint8_t
{
    Normal = 0,
    Draft = 1,
};

// "Unset", "Mp4", "Mkv".
HALIX_TAVORIN_API UString videoFileFormatToString(VideoFileFormat format);
// "Normal", "Draft".
HALIX_TAVORIN_API UString videoPresetToString(VideoPreset preset);
// The preset named `name` ("Normal", "Draft"); false for another name.
HALIX_TAVORIN_API bool videoPresetFromString(const UString& name, VideoPreset& preset);
// "mp4", "mkv"; "" for Unset.
HALIX_TAVORIN_API const char* videoFileExtension(VideoFileFormat format);
// Whether frames of `size` can go into a `format` file: Mp4's yuv420p halves both sides for its
// colour planes, so they must be even; Mkv's FFV1 cuts a frame into slices 6 across and 4 down,
// so it needs at least 6x4.
HALIX_TAVORIN_API bool videoFileTakesSize(VideoFileFormat format, const Vector2i& size);
constexpr int videoFileSmallestMkvWidth = 6;
constexpr int videoFileSmallestMkvHeight = 4;

} // namespace Halix
