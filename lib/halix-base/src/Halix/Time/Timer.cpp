/*
 * Stopwatch on the shared Clock: it stores a start and measures from it. restart returns the lap
 * and starts again from that same reading, so no time falls between laps.
 */
#include <Halix/Time/Timer.h>

#include <Halix/Time/Clock.h>

namespace Halix {

Timer::Timer()
    : started(Clock::instance().getElapsed())
{
}

Timestamp Timer::getElapsed() const
{
    return Clock::instance().getElapsed() - started;
}

Timestamp Timer::restart()
{
    // One reading serves both the lap and the new start.
    const Timestamp now = Clock::instance().getElapsed();
    const Timestamp lap = now - started;
    started = now;
    return lap;
}

UString Timer::toString() const
{
    UString text("elapsed=");
    text.append2(getElapsed().asSeconds());
    return text;
}

UString Timer::toStringDebug() const
{
    UString text("Timer(");
    text.append(toString());
    text.append("started=");
    text.append2(started.asSeconds());
    text.append(")");
    return text;
}

} // namespace Halix
