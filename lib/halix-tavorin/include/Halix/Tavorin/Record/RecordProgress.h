#pragma once

#include <Halix/Math/Vector2.h>
#include <Halix/System/UString.h>
#include <Halix/Tavorin/TavorinExport.h>
#include <Halix/Time/Timestamp.h>

#include <cstdint>
#include <cstdio>

namespace Halix {

// What a recording tells its user, on a stream of its own (standard error in the program, apart
// from the log): while it runs, at most one status line a second,
//   "Recording frame 120 of 960, 23.5 frames a second, 0:36 left"
// (the speed and the time left from the average since the recording began), and at its end
//   "Recorded 960 frames of 1280x720 at 60 fps to /abs/folder/"
// which gives the rate a video encoder must take the frames at. Formats into a fixed buffer:
// frameDone allocates nothing.
class HALIX_TAVORIN_API RecordProgress {
public:
    // `totalFrames` are to come; `start` is the time (any clock) the recording began.
    RecordProgress(std::FILE* out, uint64_t totalFrames, Timestamp start);

    // Frame `frame` (counted from 1) is done at `now`, read from the same clock: prints the status
    // line when a second or more has passed since the previous one (or since the start).
    void frameDone(uint64_t frame, Timestamp now);
    // The closing line, once the frames are written.
    void printSummary(uint64_t frames, const Vector2i& resolution, double fps, const UString& folder);

private:
    std::FILE* out;
    uint64_t totalFrames;
    Timestamp start;
    Timestamp lastLine;
    char line[160];
};

} // namespace Halix
