#include "frostane2022/ScriptDeadline.h"

#include <cstddef>
#include <ctime>
#include <sstream>
#include <type_traits>

#if !defined(DUK_USE_EXEC_TIMEOUT_CHECK) || !defined(DUK_USE_NATIVE_STACK_CHECK)
#error "Duktape lacks its execution-timeout or native stack check: build it with scripts/setup-deps."
#endif

namespace Halix {

namespace {

std::chrono::microseconds callLimit = std::chrono::seconds(2);

std::chrono::nanoseconds readClock(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

std::chrono::nanoseconds threadProcessorTime()
{
    return readClock(CLOCK_THREAD_CPUTIME_ID);
}

std::chrono::nanoseconds coarseTime()
{
    return readClock(CLOCK_MONOTONIC_COARSE);
}

} // namespace

std::chrono::microseconds ScriptDeadline::getLimit()
{
    return callLimit;
}

void ScriptDeadline::setLimit(std::chrono::microseconds limit)
{
    callLimit = limit;
}

ScriptDeadline::ScriptDeadline()
    : checkFunction(&ScriptDeadline::check)
    , checkOftenFunction(&ScriptDeadline::checkOften)
    , processorStarted(0)
    , lastLook(0)
    , limit(callLimit)
    , running(false)
    , expired(false)
{
    static_assert(std::is_standard_layout_v<ScriptDeadline> && offsetof(ScriptDeadline, checkFunction) == 0 &&
                      offsetof(ScriptDeadline, checkOftenFunction) == sizeof(checkFunction),
                  "the engine calls both checks through a pointer to the object");
}

void ScriptDeadline::start()
{
    limit = callLimit;
    started = std::chrono::steady_clock::now();
    processorStarted = threadProcessorTime();
    lastLook = std::chrono::nanoseconds(0);
    running = true;
    expired = false;
}

void ScriptDeadline::stop()
{
    running = false;
}

bool ScriptDeadline::hasExpired() const
{
    return expired;
}

std::string ScriptDeadline::describeLimit() const
{
    std::ostringstream text;
    text << std::chrono::duration<double>(limit).count() << " s";
    return text.str();
}

bool ScriptDeadline::isOver() const
{
    const auto wall = std::chrono::steady_clock::now() - started;
    // A thread cannot have used more processor time than has passed.
    if (wall <= limit) {
        return false;
    }
    return wall > backstopFactor * limit || threadProcessorTime() - processorStarted > limit;
}

duk_bool_t ScriptDeadline::check(void* self)
{
    ScriptDeadline& deadline = *static_cast<ScriptDeadline*>(self);
    if (deadline.running && !deadline.expired && deadline.isOver()) {
        deadline.expired = true;
    }
    return deadline.running && deadline.expired ? 1 : 0;
}

duk_bool_t ScriptDeadline::checkOften(void* self)
{
    ScriptDeadline& deadline = *static_cast<ScriptDeadline*>(self);
    if (!deadline.running) {
        return 0;
    }
    if (!deadline.expired) {
        // The coarse clock costs a few nanoseconds, so it is read at every check: one native step (a
        // large buffer filled, a backtrack) may take long. It counts from the same start as the
        // steady clock and trails it by a tick of a few milliseconds at most; the accurate clocks
        // are read once the limit has passed by it, and then once a tick.
        const std::chrono::nanoseconds now = coarseTime();
        if (now - deadline.started.time_since_epoch() > deadline.limit && now != deadline.lastLook) {
            deadline.lastLook = now;
            deadline.expired = deadline.isOver();
        }
    }
    return deadline.expired ? 1 : 0;
}

} // namespace Halix
