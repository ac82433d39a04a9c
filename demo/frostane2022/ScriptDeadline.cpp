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
    : checkFunction(&ScriptDeadline::check),
      checkOftenFunction(&ScriptDeadline::checkOften),
      limit(callLimit),
      running(false),
      expired(false)
{
    static_assert(std::is_standard_layout_v<ScriptDeadline> && offsetof(ScriptDeadline, checkFunction) == 0 &&
                      offsetof(ScriptDeadline, checkOftenFunction) == sizeof(checkFunction),
                  "the engine calls both checks through a pointer to the object");
}

void ScriptDeadline::start()
{
    limit = callLimit;
    deadline = std::chrono::steady_clock::now() + limit;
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

duk_bool_t ScriptDeadline::check(void* self)
{
    ScriptDeadline& deadline = *static_cast<ScriptDeadline*>(self);
    if (deadline.running && std::chrono::steady_clock::now() > deadline.deadline) {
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
        // steady clock and trails it by a tick of a few milliseconds at most.
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
        const auto coarse = std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
        if (coarse > deadline.deadline.time_since_epoch()) {
            deadline.expired = true;
        }
    }
    return deadline.expired ? 1 : 0;
}

} // namespace Halix
