#pragma once

// The time limit of the EgaJs part's script calls, enforced by Duktape itself.
//
// scripts/setup-deps configures Duktape with two checks that consult the heap's user data when it
// is not null. Every 4k instructions (the project's copy of the engine; 256k in Duktape's own) the
// engine calls the function its first member points to; at every call, regular-expression
// backtrack and other native recursion it calls the one its second member points to, each with the
// user data as argument. A true result from the first stops the running call with a RangeError
// ("execution timeout") that script code cannot catch: the engine keeps raising it at every catch
// until the call has been left. A true result from the second raises a RangeError where the native
// work is, so a regular expression that backtracks for minutes ends too; a script that catches that
// error meets the first check at its next instruction.
//
// The engine's native steps that can run long (string search, split, replace, sort, concatenation,
// join, property access in the loops of the array methods) consult the second check as well (the
// project's copy of Duktape, cmake/DuktapeSource.cmake), so no single step outlasts the deadline.
//
// A ScriptDeadline is the start of that user data. It answers true from the moment the running
// call has used more than the limit of the calling thread's processor time until the call ends;
// outside a call it never does (the engine also runs code outside calls). A busy machine thus
// does not stop a script that would keep to its limit alone; a call that waits instead of running
// (it cannot, but the engine might) is stopped by a backstop of backstopFactor times the limit in
// wall-clock time.

#include <duktape.h>

#include <chrono>
#include <string>

namespace Halix {

class ScriptDeadline {
public:
    // The limit of every call started from now on: 2 s unless a test shortened it.
    static std::chrono::microseconds getLimit();
    static void setLimit(std::chrono::microseconds limit);

    ScriptDeadline();
    ScriptDeadline(const ScriptDeadline&) = delete;
    ScriptDeadline& operator=(const ScriptDeadline&) = delete;

    // How many times the limit a call may last in wall-clock time.
    static constexpr int backstopFactor = 15;

    // A call starts now, with the limit then in force; it ends.
    void start();
    void stop();
    // Whether the engine was told to stop the last call (until the next start).
    bool hasExpired() const;
    // The last call's limit for messages: "2 s", "0.1 s".
    std::string describeLimit() const;

private:
    static duk_bool_t check(void* self);
    // The native check, called far more often: it reads the coarse clock, and the thread's
    // processor time only once the limit has passed in wall-clock time, at most once a tick.
    static duk_bool_t checkOften(void* self);

    // Whether the call is over its limit now, from the clocks themselves.
    bool isOver() const;

    // Must stay the first two members: the engine reaches them through the heap's user data.
    duk_bool_t (*checkFunction)(void*);
    duk_bool_t (*checkOftenFunction)(void*);
    std::chrono::steady_clock::time_point started;
    std::chrono::nanoseconds processorStarted;
    // The coarse clock's reading at the last accurate look at the clocks.
    std::chrono::nanoseconds lastLook;
    std::chrono::microseconds limit;
    bool running;
    bool expired;
};

} // namespace Halix
