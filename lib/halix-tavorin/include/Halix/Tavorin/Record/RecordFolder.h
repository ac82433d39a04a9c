#pragma once

#include <Halix/System/UString.h>
#include <Halix/Tavorin/TavorinExport.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Halix {

// The folder a recording writes its frames to, made ready once the demo file is read and before the demo is built.
// Frames of two runs never mix: a folder that already holds files named like this recording's frames
// ("frame-" and at least 8 digits, a dot and the format's extension, whatever the number) is
// refused unless the user allows them to be removed; so is an earlier video file of the same name.
class HALIX_TAVORIN_API RecordFolder {
public:
    // Creates `folder` (missing parents too, bits 0777 minus the umask) and checks that files can
    // be created in it; then looks for earlier frames with `extension` ("png", ...). Logs the
    // ERROR "Cannot use record folder "<folder>": <the system's reason>" when the folder cannot be
    // used; prints "Error: record folder "<folder>" already holds N frame files ..." on standard
    // error when it holds frames and `overwrite` is false; with `overwrite`, removes exactly those
    // files (nothing else) and says how many. False when the recording must not start.
    static bool prepare(const UString& folder, const char* extension, bool overwrite);
    // As prepare, for a recording that is the one video file `videoName` ("tavorin.mp4") in
    // `folder`: an existing file of that name is refused with an "Error:" line unless
    // `overwrite`, which removes exactly it (a folder of that name is never removed).
    // The unfinished recordings a stopped or killed run left are in the way as well (they would
    // take the next recording's partial file name): "<name>.partial.<extension>" and the
    // temporary of a copy cut short, "<videoName>.tmp-XXXXXX"; `overwrite` removes them too.
    // Without `overwrite`, an unfinished file that no running recording writes and that holds no
    // frame (a run killed before its first) is removed with an INFO line; one that holds frames is
    // refused, saying so and how many.
    static bool prepareVideo(const UString& folder, const UString& videoName, bool overwrite);
    // The refusal's text (without "Error: ") for the video file `videos` (none or one name) and
    // the unfinished recordings `unfinished` found in `folder`; `framesLeft` (0 or more) says
    // that a run which ended left the first of them with that many frames.
    static std::string describeEarlierVideo(const UString& folder, const std::vector<std::string>& videos,
                                            const std::vector<std::string>& unfinished, int64_t framesLeft = -1);

    // The names (not paths) of the frame files with `extension` in `folder`, sorted; none when the
    // folder cannot be read.
    static std::vector<std::string> findFrameFiles(const UString& folder, const char* extension);
    // Whether `name` is the name of a frame file with `extension`.
    static bool isFrameFileName(const std::string& name, const char* extension);
};

} // namespace Halix
