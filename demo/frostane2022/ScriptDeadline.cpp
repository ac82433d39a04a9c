#include "frostane2022/ScriptDeadline.h"

#include <algorithm>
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
std::chrono::microseconds callBackstop = std::chrono::seconds(30);

// The most one stretch between two looks at the clock counts against the backstop. The engine looks
// every few microseconds while it runs; a longer stretch is one step it cannot stop midway (a copy
// or a collection of the whole heap, a second at most on a busy machine) or a time in which the
// program did not run at all: stopped by a signal or a debugger, or its machine suspended. The
// clocks that leave the latter out (the scheduler's run and wait times) are files to read, which a
// call must not do.
constexpr std::chrono::milliseconds longestCountedStretch(250);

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

// Costs a few nanoseconds (the steady clock some twenty), and trails the steady clock by a tick of a
// few milliseconds at most.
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

std::chrono::microseconds ScriptDeadline::getBackstop()
{
    return callBackstop;
}

void ScriptDeadline::setBackstop(std::chrono::microseconds backstop)
{
    callBackstop = backstop;
}

ScriptDeadline::ScriptDeadline()
    : checkFunction(&ScriptDeadline::check)
    , checkOftenFunction(&ScriptDeadline::check)
    , started(0)
    , lastLook(0)
    , lastCount(0)
    , processorStarted(0)
    , counted(0)
    , limit(callLimit)
    , backstop(callBackstop)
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
    backstop = callBackstop;
    started = coarseTime();
    lastLook = started;
    lastCount = started;
    counted = std::chrono::nanoseconds(0);
    processorStarted = threadProcessorTime();
    running = true;
    expired = false;
}

void ScriptDeadline::stop()
{
    running = false;
}

bool ScriptDeadline::hasExpired()
{
    if (running && !expired) {
        count(coarseTime());
        expired = isOver();
    }
    return expired;
}

std::string ScriptDeadline::describeLimit() const
{
    std::ostringstream text;
    text << std::chrono::duration<double>(limit).count() << " s";
    return text.str();
}

void ScriptDeadline::count(std::chrono::nanoseconds now)
{
    counted += std::min<std::chrono::nanoseconds>(now - lastCount, longestCountedStretch);
    lastCount = now;
}

bool ScriptDeadline::isOver()
{
    // A thread cannot have used more processor time than has passed, nor the backstop more.
    if (lastCount - started <= std::min(limit, backstop)) {
        return false;
    }
    return counted > backstop || threadProcessorTime() - processorStarted > limit;
}

bool ScriptDeadline::isPast()
{
    if (!running) {
        return false;
    }
    if (!expired) {
        // The accurate clock is read once the limit may have passed, and then once a tick.
        const std::chrono::nanoseconds now = coarseTime();
        count(now);
        if (now - started > std::min(limit, backstop) && now != lastLook) {
            lastLook = now;
            expired = isOver();
        }
    }
    return expired;
}

duk_bool_t ScriptDeadline::check(void* self)
{
    return static_cast<ScriptDeadline*>(self)->isPast() ? 1 : 0;
}

} // namespace Halix
