#pragma once

#include <Halix/Tavorin/TavorinExport.h>

#include <csignal>

namespace Halix {

// While it lives, SIGINT and SIGTERM do not end the process at once: the first one received is
// kept, so that a loop can finish the work in hand and stop (getSignal). Each handler runs once
// and then gives way to the default action, so a second Ctrl-C still ends a process that does not
// stop. A signal the process ignores when this is built stays ignored. The destructor puts back
// the handlers it found.
//
// One object at a time (a second one fails the assertion); build and destroy it on one thread.
class HALIX_TAVORIN_API InterruptSignals {
public:
    InterruptSignals();
    ~InterruptSignals();
    InterruptSignals(const InterruptSignals&) = delete;
    InterruptSignals& operator=(const InterruptSignals&) = delete;

    // 0 until SIGINT or SIGTERM arrives, then that signal's number.
    int getSignal() const;

private:
    struct sigaction previousInterrupt {};
    struct sigaction previousTerminate {};
    bool interruptInstalled = false;
    bool terminateInstalled = false;
};

} // namespace Halix
