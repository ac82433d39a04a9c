/*
 * Hands out time in steps of at least targetDt measured on the shared Clock, carrying each step's
 * overshoot as reserve so later steps stay on schedule. restart returns zero until a step is due.
 * An unpaced timer returns raw elapsed time at each call.
 */
#include <Halix/Time/SteppedTimer.h>

#include <Halix/Time/Clock.h>

namespace Halix {

SteppedTimer::SteppedTimer(double targetFps)
    : targetFps(targetFps)
    // Written so that not-a-number is unpaced too.
    , targetDt(targetFps > 0.0 ? Timestamp::seconds(1.0 / targetFps) : Timestamp())
    , started(Clock::instance().getElapsed())
{
}

double SteppedTimer::getTargetFps() const
{
    return targetFps;
}

Timestamp SteppedTimer::getTargetDt() const
{
    return targetDt;
}

Timestamp SteppedTimer::getStarted() const
{
    return started;
}

Timestamp SteppedTimer::getReserve() const
{
    return reserve;
}

Timestamp SteppedTimer::getElapsed() const
{
    return Clock::instance().getElapsed() - started;
}

Timestamp SteppedTimer::restart()
{
    const Timestamp now = Clock::instance().getElapsed();
    const Timestamp elapsed = now - started;
    // The clock went backwards, as after Clock::changeSource: rebase, drop the reserve and hand
    // out nothing.
    if (elapsed < Timestamp())
    {
        started = now;
        reserve = Timestamp();
        return Timestamp();
    }
    if (targetDt == Timestamp())
    {
        started = now;
        return elapsed;
    }
    if (elapsed < targetDt)
    {
        return Timestamp();
    }
    const Timestamp previousReserve = reserve;
    // Backdating the start by the overshoot means elapsed already includes it next time, so the
    // return is the real time since the previous step. At 16667 µs, elapsed 20000 gives reserve
    // 3333; the next elapsed of 17000 returns 13667.
    reserve = elapsed - targetDt;
    started = now - reserve;
    return elapsed - previousReserve;
}

UString SteppedTimer::toString() const
{
    UString text("elapsed=");
    text.append2(getElapsed().asSeconds());
    text.append(", targetDt=");
    text.append2(targetDt.asSeconds());
    text.append(", targetFps=");
    text.append2(targetFps);
    return text;
}

UString SteppedTimer::toStringDebug() const
{
    UString text("SteppedTimer(");
    text.append(toString());
    text.append("reserve=");
    text.append2(reserve.asSeconds());
    text.append("started=");
    text.append2(started.asSeconds());
    text.append(")");
    return text;
}

} // namespace Halix
