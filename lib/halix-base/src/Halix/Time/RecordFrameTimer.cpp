/*
 * Fixed-rate frame timer for recording: each update moves a ManualTimer to the exact time of the
 * next frame, so elapsed time follows frame numbers rather than the wall clock. Frame times are
 * frame / rate, rounded to whole microseconds. dt is the gap from the time already elapsed, so
 * rounding never accumulates. getFrameCount finds the fewest frames covering a length.
 */
#include <Halix/Time/RecordFrameTimer.h>

#include <Halix/System/Exceptions.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Halix {

// Rejects rates that are not finite, not positive, or so high that one frame truncates to 0 µs:
// 2e6 fps gives 0.5 µs, which truncates to 0.
double RecordFrameTimer::checkedRate(double recordFps)
{
    const bool valid = std::isfinite(recordFps) && recordFps > 0.0;
    const Timestamp step = valid ? Timestamp::seconds(1.0 / recordFps) : Timestamp();
    if (!(step > Timestamp()))
    {
        UString rate;
        rate.append2(recordFps);
        throw IllegalParametersException("halix-base", "Invalid record frame rate", __PRETTY_FUNCTION__, __FILE__,
                                         __LINE__, rate.c_str());
    }
    return recordFps;
}

RecordFrameTimer::RecordFrameTimer(double recordFps)
    : recordFps(checkedRate(recordFps))
    , updateFrame(1)
    , renderFrame(1)
{
    // dt starts as the length of one frame, before any update.
    dt = getFrameTime(1);
}

void RecordFrameTimer::update()
{
    // updateFrame - 1 frames have been advanced once this update is counted.
    ++updateFrame;
    // Example at 30 fps: frame 1 ends at 33333 µs and frame 2 at 66667 µs, so the second update's
    // dt is 33334 µs.
    dt = getFrameTime(updateFrame - 1) - manualTimer.getElapsed();
    manualTimer.advance(dt);
}

void RecordFrameTimer::addRenderFrame()
{
    ++renderFrame;
}

void RecordFrameTimer::reset(double recordFps)
{
    this->recordFps = checkedRate(recordFps);
    // restart discards the accumulated time; its return value is not needed.
    manualTimer.restart();
    dt = getFrameTime(1);
    updateFrame = 1;
    renderFrame = 1;
}

double RecordFrameTimer::getRecordFps() const
{
    return recordFps;
}

Timestamp RecordFrameTimer::getTargetDt() const
{
    return Timestamp::seconds(1.0 / recordFps);
}

double RecordFrameTimer::getFps() const
{
    return recordFps;
}

Timestamp RecordFrameTimer::getDt() const
{
    return dt;
}

Timestamp RecordFrameTimer::getElapsed() const
{
    return manualTimer.getElapsed();
}

uint64_t RecordFrameTimer::getUpdateFrame() const
{
    return updateFrame;
}

uint64_t RecordFrameTimer::getRenderFrame() const
{
    return renderFrame;
}

Timestamp RecordFrameTimer::getFrameTime(uint64_t frame) const
{
    return Timestamp::secondsRounded(static_cast<double>(frame) / recordFps);
}

uint64_t RecordFrameTimer::getFrameCount(double seconds) const
{
    // A non-positive or NaN length counts as one frame.
    if (!(seconds > 0.0)) {
        return 1;
    }
    // Beyond 2^40 frames (half a year at 60 fps) the estimate stands as it is: the search below
    // would run for ever where the frame times saturate.
    const double estimate = std::ceil(seconds * recordFps);
    if (!(estimate < 1099511627776.0)) {
        return estimate < 18446744073709551615.0 ? static_cast<uint64_t>(estimate) : UINT64_MAX;
    }
    // The estimate is off by one at most where seconds x rate is a hair from a whole number.
    const Timestamp length = Timestamp::secondsRounded(seconds);
    uint64_t frames = std::max<uint64_t>(1, static_cast<uint64_t>(estimate));
    // Steps down while the previous frame already reaches the length, then up while this frame
    // falls short. Example: 1 s at 30 fps gives an estimate of 30; frame 29 ends at 966667 µs, so
    // 30 stands.
    while (frames > 1 && getFrameTime(frames - 1) >= length) {
        --frames;
    }
    while (getFrameTime(frames) < length) {
        ++frames;
    }
    return frames;
}

UString RecordFrameTimer::toString() const
{
    UString text("updateFrame=");
    text.append2(updateFrame);
    text.append(", renderFrame=");
    text.append2(renderFrame);
    text.append(", dt=");
    text.append(dt.toStringDebug());
    text.append(", elapsed=");
    text.append(getElapsed().toStringDebug());
    text.append(", fps=");
    text.append2(getFps());
    return text;
}

UString RecordFrameTimer::toStringDebug() const
{
    return "RecordFrameTimer(" + toString() + ")";
}

} // namespace Halix
