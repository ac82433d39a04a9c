/*
 * Paces an update loop at a target rate through a SteppedTimer and keeps averages over a
 * measurement window. update waits until the stepped timer hands out a non-zero step, then adds it
 * to elapsed and to the window sum. addRenderFrame counts rendered frames. Once the window sum
 * reaches measureFrequency, it publishes the average dt per render frame and the update and render
 * counts, then opens a new window.
 */
#include <Halix/Time/FrameTimer.h>

#include <Halix/Time/Sleep.h>

namespace Halix {

// Frame numbers start at 1; dt, elapsed and measureSumTime start as the default Timestamp, which
// the code treats as zero.
FrameTimer::FrameTimer(double targetFps, Timestamp measureFrequency)
    : targetFps(targetFps)
    , steppedTimer(targetFps)
    , updateFrame(1)
    , renderFrame(1)
    , measureFrequency(measureFrequency)
    , measureSumUpdateFrames(0)
    , measureSumRenderFrames(0)
    , lastAverageDt(0.0)
    , lastUpdateFrames(0)
    , lastRenderFrames(0)
{
}

void FrameTimer::update()
{
    // Polls rather than sleeping for the remaining step time: sleeps overshoot by far more than
    // the pacing may drift.
    dt = steppedTimer.restart();
    // The stepped timer returns zero until a target step has passed; an unpaced one returns raw
    // time, which can also be zero on a fast loop.
    while (dt == Timestamp())
    {
        dt = steppedTimer.restart();
        Sleep::microseconds(5);
    }
    elapsed = elapsed + dt;
    measureSumTime = measureSumTime + dt;
    ++updateFrame;
    ++measureSumUpdateFrames;
}

void FrameTimer::addRenderFrame()
{
    ++renderFrame;
    ++measureSumRenderFrames;
    // A window closes only on a render frame, so a loop that never renders never publishes
    // averages.
    if (measureSumTime < measureFrequency)
    {
        return;
    }
    // Example: a window of 1.02 s with 51 render frames gives lastAverageDt 0.02, so 50 fps.
    lastAverageDt = measureSumTime.asSeconds() / static_cast<double>(measureSumRenderFrames);
    lastUpdateFrames = measureSumUpdateFrames;
    lastRenderFrames = measureSumRenderFrames;
    measureSumTime = Timestamp();
    measureSumUpdateFrames = 0;
    measureSumRenderFrames = 0;
}

// Building a new instance also restarts the stepped timer from the current clock and clears every
// counter and average.
void FrameTimer::reset(double targetFps, Timestamp measureFrequency)
{
    *this = FrameTimer(targetFps, measureFrequency);
}

double FrameTimer::getTargetFps() const
{
    return targetFps;
}

Timestamp FrameTimer::getTargetDt() const
{
    return Timestamp::seconds(1.0 / targetFps);
}

double FrameTimer::getFps() const
{
    // Before the first update dt is zero, which gives infinity.
    return 1.0 / dt.asSeconds();
}

Timestamp FrameTimer::getDt() const
{
    return dt;
}

Timestamp FrameTimer::getElapsed() const
{
    return elapsed;
}

uint64_t FrameTimer::getUpdateFrame() const
{
    return updateFrame;
}

uint64_t FrameTimer::getRenderFrame() const
{
    return renderFrame;
}

Timestamp FrameTimer::getMeasureFrequency() const
{
    return measureFrequency;
}

double FrameTimer::getLastAverageDt() const
{
    return lastAverageDt;
}

double FrameTimer::getLastAverageFps() const
{
    // Likewise infinite until the first window closes.
    return 1.0 / lastAverageDt;
}

uint64_t FrameTimer::getLastUpdateFrames() const
{
    return lastUpdateFrames;
}

uint64_t FrameTimer::getLastRenderFrames() const
{
    return lastRenderFrames;
}

uint64_t FrameTimer::getLastSkippedFrames() const
{
    // Updates that had no render in the last window: 60 updates and 55 renders give 5.
    return lastUpdateFrames - lastRenderFrames;
}

UString FrameTimer::toString() const
{
    UString text("updateFrame=");
    text.append2(updateFrame);
    text.append(", renderFrame=");
    text.append2(renderFrame);
    text.append(", dt=");
    text.append(dt.toStringDebug());
    text.append(", lastAverageDt=");
    text.append2(getLastAverageDt());
    text.append(", elapsed=");
    text.append(elapsed.toStringDebug());
    text.append(", fps=");
    text.append2(getFps());
    text.append(", lastAverageFps=");
    text.append2(getLastAverageFps());
    text.append(", lastSkippedFrames=");
    text.append2(getLastSkippedFrames());
    return text;
}

UString FrameTimer::toStringDebug() const
{
    UString text("FrameTimer(");
    text.append(toString());
    text.append(", measureFrequency=");
    text.append2(measureFrequency.asSeconds());
    text.append(", measureSumTime=");
    text.append2(measureSumTime.asSeconds());
    text.append(", measureSumUpdateFrames=");
    text.append2(measureSumUpdateFrames);
    text.append(", measureSumRenderFrames=");
    text.append2(measureSumRenderFrames);
    text.append(", lastUpdateFrames=");
    text.append2(lastUpdateFrames);
    text.append(", lastRenderFrames=");
    text.append2(lastRenderFrames);
    text.append(")");
    return text;
}

} // namespace Halix
