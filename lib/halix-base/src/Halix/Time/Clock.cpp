/*
 * Process-wide clock that counts microseconds since it started, read from a replaceable time
 * source that begins as its built-in one. changeSource swaps the source and restarts the count, so
 * the start is always taken from the source being read.
 */
#include <Halix/Time/Clock.h>

#include <Halix/System/Exceptions.h>

#include <sstream>

namespace Halix {

Clock& Clock::instance()
{
    static Clock clock;
    return clock;
}

Clock::Clock()
    : source(&builtInSource)
    , started(Timestamp::microseconds(builtInSource.getCurrentMicrosecs()))
{
}

Timestamp Clock::getElapsed() const
{
    return Timestamp::microseconds(source->getCurrentMicrosecs() - started.asMicroseconds());
}

ITimeSource* Clock::getSource()
{
    return source;
}

// Only the pointer is kept; the caller must keep the source alive while it is in use.
void Clock::changeSource(ITimeSource* source)
{
    if (source == nullptr)
    {
        throw IllegalParametersException("halix-base", "source was nullptr.", __PRETTY_FUNCTION__, __FILE__, __LINE__,
                                         "");
    }
    this->source = source;
    // The count restarts near zero, so timers holding a start from before the change see elapsed
    // time jump backwards.
    started = Timestamp::microseconds(source->getCurrentMicrosecs());
}

UString Clock::toString() const
{
    std::ostringstream text;
    text << "started=" << started.asSeconds() << ", source=" << source->getName();
    return UString(text.str().c_str());
}

UString Clock::toStringDebug() const
{
    return "Clock(" + toString() + ")";
}

} // namespace Halix
