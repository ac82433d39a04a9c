#include <Halix/Time/RecordFrameTimer.h>

#include <Halix/System/Exceptions.h>

#include <cmath>

namespace Halix {

Timestamp RecordFrameTimer::stepOf(double recordFps)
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
    return step;
}

RecordFrameTimer::RecordFrameTimer(double recordFps)
    : recordFps(recordFps)
    , dt(stepOf(recordFps))
    , updateFrame(1)
    , renderFrame(1)
{
}

void RecordFrameTimer::update()
{
    manualTimer.advance(dt);
    ++updateFrame;
}

void RecordFrameTimer::addRenderFrame()
{
    ++renderFrame;
}

void RecordFrameTimer::reset(double recordFps)
{
    const Timestamp step = stepOf(recordFps);
    this->recordFps = recordFps;
    manualTimer.restart();
    dt = step;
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
    return 1.0 / dt.asSeconds();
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
