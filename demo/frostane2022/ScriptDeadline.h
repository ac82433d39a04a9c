#pragma once

// The time limit of the EgaJs part's script calls, enforced by Duktape itself.
//
// scripts/setup-deps builds Duktape with two checks that consult the heap's user data when it is
// not null. Every 256k instructions the engine calls the function its first member points to; at
// every call, regular-expression backtrack and other native recursion it calls the one its second
// member points to, each with the user data as argument. A true result from the first stops the
// running call with a RangeError ("execution timeout") that script code cannot catch: the engine
// keeps raising it at every catch until the call has been left. A true result from the second
// raises a RangeError where the native work is, so a regular expression that backtracks for
// minutes ends too; a script that catches that error meets the first check soon after.
//
// A ScriptDeadline is the start of that user data. It answers true from the moment the running
// call has lasted longer than the limit until the call ends; outside a call it never does (the
// engine also runs code outside calls).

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

    // A call starts now, with the limit then in force; it ends.
    void start();
    void stop();
    // Whether the engine was told to stop the last call (until the next start).
    bool hasExpired() const;
    // The last call's limit for messages: "2 s", "0.1 s".
    std::string describeLimit() const;

private:
    static duk_bool_t check(void* self);
    // The native check, called far more often: it reads the coarse clock.
    static duk_bool_t checkOften(void* self);

    // Must stay the first two members: the engine reaches them through the heap's user data.
    duk_bool_t (*checkFunction)(void*);
    duk_bool_t (*checkOftenFunction)(void*);
    std::chrono::steady_clock::time_point deadline;
    std::chrono::microseconds limit;
    bool running;
    bool expired;
};

} // namespace Halix
