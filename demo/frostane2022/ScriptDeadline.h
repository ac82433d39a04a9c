#pragma once

// The time limit of the EgaJs part's script calls, enforced by Duktape itself and by the heap's
// memory functions.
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
// join, property access in the loops of the array methods, case conversion, URI coding) consult the
// second check as well, and it collects no garbage once the check has failed (the project's copy of
// Duktape, cmake/DuktapeSource.cmake). What remains are single steps that allocate, and the heap's
// memory (ScriptMemory) refuses every allocation once the call is past its limit: a step that
// copies, fills or grows a block then fails with the engine's "alloc failed", which ends the call.
// A call thus overruns its limit by at most one step between two looks at the clock: a copy or fill
// of memory already made resident, or a garbage collection started before the limit.
//
// A ScriptDeadline is the start of that user data. It answers true from the moment the running
// call has used more than the limit of the calling thread's processor time until the call ends;
// outside a call it never does (the engine also runs code outside calls). A busy machine thus does
// not stop a script that would keep to its limit alone. A call that waits instead of running (it
// cannot, but the engine might) is stopped by a backstop of wall-clock time, counted only while the
// program runs: a stopped program (a debugger, Ctrl-Z, a suspended machine) does not use it up.

#include <duktape.h>

#include <chrono>
#include <string>

namespace Halix {

class ScriptDeadline {
public:
    // The limit of every call started from now on: 2 s unless a test shortened it.
    static std::chrono::microseconds getLimit();
    static void setLimit(std::chrono::microseconds limit);
    // The backstop of every call started from now on: 30 s unless a test shortened it.
    static std::chrono::microseconds getBackstop();
    static void setBackstop(std::chrono::microseconds backstop);

    ScriptDeadline();
    ScriptDeadline(const ScriptDeadline&) = delete;
    ScriptDeadline& operator=(const ScriptDeadline&) = delete;

    // A call starts now, with the limit and backstop then in force; it ends.
    void start();
    void stop();
    // Whether the running call is past its limit: as cheap as the engine's native check, so that it
    // may be asked at every allocation. Once true, true until the call ends.
    bool isPast();
    // Whether the last call is past its limit, from an accurate look at the clocks while it runs: a
    // step that no check saw end may have taken it there. Stays as it is once the call has ended.
    bool hasExpired();
    // The last call's limit for messages: "2 s", "0.1 s".
    std::string describeLimit() const;

private:
    // Both of the engine's checks: isPast.
    static duk_bool_t check(void* self);

    // Counts the time since the last look into the backstop's time.
    void count(std::chrono::nanoseconds now);
    // Whether the call is over its limit or its backstop now, from the clocks themselves.
    bool isOver();

    // Must stay the first two members: the engine reaches them through the heap's user data.
    duk_bool_t (*checkFunction)(void*);
    duk_bool_t (*checkOftenFunction)(void*);
    // Coarse clock readings: the call's start, the last accurate look, the last look of any kind.
    std::chrono::nanoseconds started;
    std::chrono::nanoseconds lastLook;
    std::chrono::nanoseconds lastCount;
    std::chrono::nanoseconds processorStarted;
    // The wall-clock time counted against the backstop.
    std::chrono::nanoseconds counted;
    std::chrono::microseconds limit;
    std::chrono::microseconds backstop;
    bool running;
    bool expired;
};

} // namespace Halix
