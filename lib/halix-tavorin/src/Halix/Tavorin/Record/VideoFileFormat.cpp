/*
 * Converts the format and preset enums to their text names and back, gives each format's file
 * extension, and tells whether a frame size suits a format.
 */
#include <Halix/Tavorin/Record/VideoFileFormat.h>

namespace Halix {

UString videoFileFormatToString(VideoFileFormat format)
{
    switch (format) {
    case VideoFileFormat::Unset:
        return "Unset";
    case VideoFileFormat::Mp4:
        return "Mp4";
    case VideoFileFormat::Mkv:
        return "Mkv";
    }
    return "Unknown value";
}

UString videoPresetToString(VideoPreset preset)
{
    return preset == VideoPreset::Draft ? "Draft" : "Normal";
}

bool videoPresetFromString(const UString& name, VideoPreset& preset)
{
    // Matching against videoPresetToString keeps parsing and printing in step; an unmatched name
    // returns false and leaves `preset` untouched.
    for (const VideoPreset candidate : {VideoPreset::Normal, VideoPreset::Draft}) {
        if (name == videoPresetToString(candidate)) {
            preset = candidate;
            return true;
        }
    }
    return false;
}

const char* videoFileExtension(VideoFileFormat format)
{
    switch (format) {
    case VideoFileFormat::Mp4:
        return "mp4";
    case VideoFileFormat::Mkv:
        return "mkv";
    default:
        return "";
    }
}

bool videoFileTakesSize(VideoFileFormat format, const Vector2i& size)
{
    if (format == VideoFileFormat::Mkv) {
        return size.x >= videoFileSmallestMkvWidth && size.y >= videoFileSmallestMkvHeight;
    }
    // Mp4's yuv420p halves both chroma dimensions, so 1280x720 passes and 1281x720 fails; Unset
    // takes any size.
    return format != VideoFileFormat::Mp4 || (size.x % 2 == 0 && size.y % 2 == 0);
}

} // namespace Halix
