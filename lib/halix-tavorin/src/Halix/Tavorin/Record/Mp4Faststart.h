#pragma once

// Internal to the FFmpeg module (libhalix-ffmpeg.so): the last step of an Mp4 recording (VideoFileWriter).

#include <functional>
#include <string>

namespace Halix {

// Copies the fragmented MP4 `from` packet by packet (nothing is encoded again) into the ordinary
// MP4 `to`, with its one index in front of the data, so that playing can begin at once (browsers,
// streaming). Timestamps and the edit lists that say where each stream starts are kept; no packet
// lasts past `endSeconds` (a fragment's last sample loses its own shorter duration, and the sound
// must end where the picture ends), and one that starts there or later is left out. `progress` is called after every
// packet. False with the library's reason in `error`; std::bad_alloc when memory ran out.
bool writeFaststartCopy(const std::string& from, const std::string& to, double endSeconds,
                        const std::function<void()>& progress, std::string& error);

} // namespace Halix
