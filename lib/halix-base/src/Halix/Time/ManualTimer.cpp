/*
 * A timer whose time moves only when advance is called. restart returns the accumulated time and
 * sets it back to zero.
 */
#include <Halix/Time/ManualTimer.h>

namespace Halix {

ManualTimer::ManualTimer() = default;

void ManualTimer::advance(const Timestamp& step)
{
    elapsed = elapsed + step;
}

Timestamp ManualTimer::getElapsed() const
{
    return elapsed;
}

Timestamp ManualTimer::restart()
{
    const Timestamp lap = elapsed;
    elapsed = Timestamp();
    return lap;
}

UString ManualTimer::toString() const
{
    UString text("elapsed=");
    text.append2(getElapsed().asSeconds());
    return text;
}

UString ManualTimer::toStringDebug() const
{
    return "ManualTimer(" + toString() + ")";
}

} // namespace Halix
