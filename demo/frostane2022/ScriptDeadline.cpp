#include "frostane2022/ScriptDeadline.h"

#include <cstddef>
#include <sstream>
#include <type_traits>

#if !defined(DUK_USE_EXEC_TIMEOUT_CHECK)
#error "Duktape lacks its execution-timeout check: build it with scripts/setup-deps."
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
    : checkFunction(&ScriptDeadline::check), limit(callLimit), running(false), expired(false)
{
    static_assert(std::is_standard_layout_v<ScriptDeadline> && offsetof(ScriptDeadline, checkFunction) == 0,
                  "the engine calls checkFunction through a pointer to the object");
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

} // namespace Halix
