#pragma once

#include <Halix/Tavorin/TavorinExport.h>

#include <csignal>
#include <thread>

namespace Halix {

// While it lives, SIGINT, SIGTERM and SIGHUP (the terminal closed, an ssh connection dropped) do
// not end the process at once: the first one received is kept, so that a loop can finish the work
// in hand and stop (getSignal). Each handler runs once and then gives way to the default action,
// so a second Ctrl-C still ends a process that does not stop; a second signal of another kind
// (SIGTERM after Ctrl-C, as service managers send it) ends it at once as well. A signal the
// process ignores when this is built stays ignored (a run under nohup). SIGPIPE is ignored: a
// closed output pipe never ends a run, its lines are lost (the write fails with EPIPE). So is
// SIGXFSZ: a write past the system's limit on a file's size fails with EFBIG, as on a full disk,
// and the writer tells it. The destructor puts back the handlers it found.
//
// The handlers do not restart interrupted system calls, and a watchdog thread makes sure the
// first signal ends the process in time whatever the program is doing (a blocked open or read, a
// long load): when the object is still alive `gracePeriodMs` after the signal, it writes one line
// to standard error and exits with 128 + the signal. Work that must not be cut (a video file being
// finished) calls noteProgress as it goes: the watchdog then waits `gracePeriodMs` from the last
// progress instead, so a finishing that goes on is never cut and one that hangs still ends. A step
// that cannot note progress while it runs (a frame drawn, read back or encoded inside one library
// call, a video file's flush, index and copy into its final file, which on a software rasteriser
// or a busy machine take longer than the grace period) runs inside a Work: the watchdog waits for as long as one is
// under way on any thread. A Work is held only by a step that ends on its own, never while waiting for input or for
// another thread.
//
// One object at a time (a second one fails the assertion); build and destroy it on one thread.
class HALIX_TAVORIN_API InterruptSignals {
public:
    static constexpr int gracePeriodMs = 1500;
    // How long the teardown after boundTheTeardown may take, not counting the time the process's
    // threads wait for a processor.
    static constexpr int teardownBoundMs = 2000;
    // The most that waiting for a processor adds to teardownBoundMs.
    static constexpr int teardownWaitCapMs = 60000;

    // std::system_error (or std::bad_alloc) when the watchdog cannot start; nothing is installed
    // then.
    InterruptSignals();
    ~InterruptSignals();
    InterruptSignals(const InterruptSignals&) = delete;
    InterruptSignals& operator=(const InterruptSignals&) = delete;

    // 0 until SIGINT, SIGTERM or SIGHUP arrives, then that signal's number.
    int getSignal() const;
    // "SIGINT", "SIGTERM", "SIGHUP", or "" when no signal came.
    const char* getSignalName() const;

    // Tells the watchdog that the work after a signal goes on; from any thread, at any time (also
    // without an object), cheap enough for every packet written.
    static void noteProgress();

    // While one lives, on any thread, the watchdog does not end the process; its end counts as
    // progress.
    class HALIX_TAVORIN_API Work {
    public:
        Work();
        ~Work();
        Work(const Work&) = delete;
        Work& operator=(const Work&) = delete;
    };

    // Before the program writes the line that tells how a run a signal stopped ends: true when it
    // may, false when the watchdog has begun to end the process with a line of its own, or the
    // program told it already. From a true on, the watchdog writes none and waits for setEndTold's
    // code (for a grace period at most): the run ends with one line whoever comes first. Always
    // true before a signal.
    static bool tellTheEnd();

    // The program has told how the run ends (its own line is out) and exits with `exitCode`: what
    // is left is teardown. When the watchdog has to end the process from now on, it writes no line
    // and exits with `exitCode` instead of 128 + the signal.
    static void setEndTold(int exitCode);

    // What the program does from now on ("loading the demo", a literal; null: nothing to name).
    // When the watchdog has to end the process meanwhile, its line is
    // "Stopped while <activity> (<signal>)", the line the program gives when it notices in time.
    void setActivity(const char* activity);
    const char* getActivity() const;

    // For a program's main: the bound on ending after a signal also covers what runs after this
    // object is gone (the platform's teardown, static destructors). After a signal the destructor
    // leaves the watchdog running until the process ends.
    void boundTheExit();

    // The run's outcome is decided and told (its last line is out, a recording closed under its
    // name): what is left is teardown, which a graphics driver that lost one of its threads may
    // never finish. When the process is still alive teardownBoundMs after this call, the watchdog
    // flushes standard output and ends it with `exitCode`, without a line (setEndTold). Time in which
    // the process's threads were ready to run but waited for a processor (a busy machine) comes on
    // top, up to teardownWaitCapMs, so that a teardown that goes on is not cut. Once, after
    // boundTheExit: the bound then also covers what runs after this object is gone.
    void boundTheTeardown(int exitCode);

private:
    struct sigaction previousInterrupt {};
    struct sigaction previousTerminate {};
    struct sigaction previousHangUp
    {};
    struct sigaction previousPipe
    {};
    struct sigaction previousFileSize
    {};
    bool interruptInstalled = false;
    bool terminateInstalled = false;
    bool hangUpInstalled = false;
    bool pipeIgnored = false;
    bool fileSizeIgnored = false;
    bool exitBounded = false;
    std::thread watchdog;
};

} // namespace Halix
