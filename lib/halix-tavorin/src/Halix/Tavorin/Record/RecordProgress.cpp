/*
 * Prints a "Recording frame" progress line at most once a second, with the average speed and an
 * estimate of the time left, plus a one-line summary at the end.
 */
#include <Halix/Tavorin/Record/RecordProgress.h>

#include <cinttypes>

namespace Halix {

namespace {

const int64_t oneSecond = 1000000;

} // namespace

RecordProgress::RecordProgress(std::FILE* out, uint64_t totalFrames, Timestamp start)
    : out(out)
    , totalFrames(totalFrames)
    , start(start)
    , lastLine(start)
{
}

void RecordProgress::frameDone(uint64_t frame, Timestamp now)
{
    // Frames done within a second of the last line print nothing.
    if ((now - lastLine).asMicroseconds() < oneSecond) {
        return;
    }
    lastLine = now;
    const double seconds = (now - start).asSeconds();
    // Speed is the average since the start. For example, frame 900 of 1200 after 30 s gives 30
    // frames a second, so the 300 frames left take 10 s and the line ends "0:10 left".
    const double speed = seconds > 0.0 ? static_cast<double>(frame) / seconds : 0.0;
    const uint64_t framesLeft = frame < totalFrames ? totalFrames - frame : 0;
    // Whole seconds, rounded up: "0:00 left" only when nothing is.
    const double left = speed > 0.0 ? static_cast<double>(framesLeft) / speed : 0.0;
    // A huge estimate (the speed near zero) is capped rather than overflowing the conversion.
    const uint64_t secondsLeft = left < 1e12 ? static_cast<uint64_t>(left + 0.999999) : 999999999999;
    const uint64_t hours = secondsLeft / 3600;
    const unsigned minutes = static_cast<unsigned>(secondsLeft / 60 % 60);
    const unsigned secondsOfMinute = static_cast<unsigned>(secondsLeft % 60);
    int length = std::snprintf(line, sizeof(line), "Recording frame %" PRIu64 " of %" PRIu64 ", %.1f frames a second, ",
                               frame, totalFrames, speed);
    // If the first part does not fit in `line`, the whole line is skipped.
    if (length < 0 || static_cast<size_t>(length) >= sizeof(line)) {
        return;
    }
    if (hours > 0) {
        std::snprintf(line + length, sizeof(line) - static_cast<size_t>(length), "%" PRIu64 ":%02u:%02u left\n",
                      hours, minutes, secondsOfMinute);
    } else {
        std::snprintf(line + length, sizeof(line) - static_cast<size_t>(length), "%u:%02u left\n", minutes,
                      secondsOfMinute);
    }
    std::fputs(line, out);
    std::fflush(out);
}

void RecordProgress::printSummary(uint64_t frames, const Vector2i& resolution, double fps, const UString& folder)
{
    // "frames" also for one: scripts read the line with one pattern.
    std::fprintf(out, "Recorded %" PRIu64 " frames of %dx%d at %g fps to %s\n", frames, resolution.x, resolution.y, fps,
                 folder.c_str());
    std::fflush(out);
}

} // namespace Halix
