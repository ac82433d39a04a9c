#include <Halix/Tavorin/Record/InterruptSignals.h>

#include <Halix/System/Exceptions.h>

#include <dirent.h>
#include <fcntl.h>
#include <semaphore.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace Halix {

namespace {

// Written only by the handler (first signal wins), read by the loop.
volatile std::sig_atomic_t received = 0;
volatile std::sig_atomic_t ending = 0;
bool alive = false;
// Counted up by noteProgress; the watchdog waits on while it moves.
std::atomic<uint64_t> progress{0};
// Steps under way that cannot note progress while they run (a frame drawn or encoded inside a
// library call): the watchdog waits on while one is.
std::atomic<int> working{0};
// Set once the program has told how the run ends: the watchdog then ends it without a line of its
// own, with this code; -1 until then.
std::atomic<int> quietExitCode{-1};
// Taken once, by the first to tell how the run ends: the program (tellTheEnd) or the watchdog. The
// other then writes no line, so that the run ends with one.
std::atomic<bool> endClaimed{false};
std::atomic<const char*> activity{nullptr};
// Set by boundTheTeardown before it wakes the watchdog; read by the watchdog once woken.
std::atomic<bool> teardownBounded{false};
timespec teardownStart{};
// The watchdog's own thread, left out of the processor waits it counts.
std::atomic<pid_t> watchdogThread{0};
// Per thread of the process when the teardown began: the time it had waited for a processor.
struct ThreadWait
{
    pid_t thread;
    long long waitedNs;
};
constexpr int maxThreadsWatched = 256;
ThreadWait waitsAtTeardown[maxThreadsWatched];
int threadsAtTeardown = 0;
// How often the watchdog looks for progress while it waits.
constexpr long progressCheckNs = 100L * 1000000L;
// Posted by the handler and by the destructor: wakes the watchdog.
sem_t wake;
// Posted by the destructor: the orderly end the watchdog waits for.
sem_t done;

extern "C" void onSignal(int signal)
{
    const int savedErrno = errno;
    if (received == 0) {
        received = signal;
        sem_post(&wake);
    } else {
        // A second signal of the other kind ends the process at once, as a second one of the same
        // kind does (its handler is reset): the default action, delivered once this handler returns.
        struct sigaction defaultAction {};
        defaultAction.sa_handler = SIG_DFL;
        sigemptyset(&defaultAction.sa_mask);
        sigaction(signal, &defaultAction, nullptr);
        raise(signal);
    }
    errno = savedErrno;
}

// Installs the handler unless the signal is ignored; true when installed. Without SA_RESTART, a
// blocking call the signal lands in returns EINTR instead of waiting on.
bool install(int signal, struct sigaction& previous)
{
    if (sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) {
        return false;
    }
    struct sigaction action {};
    action.sa_handler = &onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    return sigaction(signal, &action, nullptr) == 0;
}

void waitIgnoringInterrupts(sem_t& semaphore)
{
    while (sem_wait(&semaphore) != 0 && errno == EINTR) {
    }
}

timespec now()
{
    timespec time{};
    clock_gettime(CLOCK_MONOTONIC, &time);
    return time;
}

timespec later(timespec time, long nanoseconds)
{
    time.tv_sec += nanoseconds / 1000000000L;
    time.tv_nsec += nanoseconds % 1000000000L;
    if (time.tv_nsec >= 1000000000L) {
        time.tv_sec += 1;
        time.tv_nsec -= 1000000000L;
    }
    return time;
}

bool before(const timespec& a, const timespec& b)
{
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// True when `semaphore` was posted before `deadline` (CLOCK_MONOTONIC).
bool waitUntil(sem_t& semaphore, const timespec& deadline)
{
    for (;;) {
        if (sem_clockwait(&semaphore, CLOCK_MONOTONIC, &deadline) == 0) {
            return true;
        }
        if (errno != EINTR) {
            return false;
        }
    }
}

void writeText(const char* text)
{
    size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t written = write(STDERR_FILENO, text, left);
        if (written <= 0) {
            return;
        }
        text += written;
        left -= static_cast<size_t>(written);
    }
}

// Calls visit(thread, nanoseconds) for each thread of the process but the watchdog, with the time
// it has spent ready to run but waiting for a processor (the second field of its schedstat);
// nothing where the system does not keep it.
template <class Visit>
void forEachProcessorWait(Visit visit)
{
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr) {
        return;
    }
    const pid_t watchdog = watchdogThread.load();
    while (const dirent* task = readdir(tasks)) {
        const pid_t thread = static_cast<pid_t>(std::atoi(task->d_name));
        if (thread <= 0 || thread == watchdog) {
            continue;
        }
        char path[64];
        std::snprintf(path, sizeof(path), "/proc/self/task/%d/schedstat", static_cast<int>(thread));
        const int file = open(path, O_RDONLY | O_CLOEXEC);
        if (file < 0) {
            continue;
        }
        char text[96];
        const ssize_t got = read(file, text, sizeof(text) - 1);
        close(file);
        unsigned long long running = 0;
        unsigned long long waiting = 0;
        if (got > 0) {
            text[got] = '\0';
            if (std::sscanf(text, "%llu %llu", &running, &waiting) == 2) {
                visit(thread, static_cast<long long>(waiting));
            }
        }
    }
    closedir(tasks);
}

// The longest time one thread has waited for a processor since the teardown began.
long long longestProcessorWaitInTeardown()
{
    long long longest = 0;
    forEachProcessorWait([&longest](pid_t thread, long long waited) {
        long long before = 0;
        for (int i = 0; i < threadsAtTeardown; ++i) {
            if (waitsAtTeardown[i].thread == thread) {
                before = waitsAtTeardown[i].waitedNs;
            }
        }
        longest = std::max(longest, waited - before);
    });
    return longest;
}

// What a hung thread holds is left: a stream another thread has locked is not flushed.
void flushStandardOutput()
{
    if (ftrylockfile(stdout) == 0) {
        fflush_unlocked(stdout);
        funlockfile(stdout);
    }
}

// Ends the process teardownBoundMs after boundTheTeardown, plus the time its threads waited for
// a processor meanwhile, unless the orderly end comes first.
void boundTeardown()
{
    const long long bound = static_cast<long long>(InterruptSignals::teardownBoundMs) * 1000000LL;
    const long long cap = static_cast<long long>(InterruptSignals::teardownWaitCapMs) * 1000000LL;
    long long waited = 0;
    for (;;) {
        if (waitUntil(done, later(teardownStart, static_cast<long>(bound + waited)))) {
            return;
        }
        const long long now = std::min(cap, longestProcessorWaitInTeardown());
        if (now <= waited) {
            break;
        }
        waited = now;
    }
    flushStandardOutput();
    _exit(std::max(quietExitCode.load(), 0));
}

const char* nameOf(int signal)
{
    return signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : signal == SIGHUP ? "SIGHUP" : "";
}

// Ends the process in time after the first signal unless the orderly end comes first. Touches no
// object: it may outlive the InterruptSignals that started it.
void watch()
{
    watchdogThread = gettid();
    waitIgnoringInterrupts(wake);
    const int signal = received;
    if (ending != 0) {
        return;
    }
    if (signal == 0) {
        if (teardownBounded.load()) {
            boundTeardown();
        }
        return;
    }
    const long grace = static_cast<long>(InterruptSignals::gracePeriodMs) * 1000000L;
    uint64_t seen = progress.load();
    timespec deadline = later(now(), grace);
    for (;;) {
        const timespec check = later(now(), progressCheckNs);
        if (waitUntil(done, before(check, deadline) ? check : deadline)) {
            return;
        }
        const uint64_t current = progress.load();
        if (current != seen || working.load() > 0) {
            seen = current;
            deadline = later(now(), grace);
        } else if (!before(now(), deadline)) {
            break;
        }
    }
    if (quietExitCode.load() >= 0 || endClaimed.exchange(true)) {
        // The program has told how the run ends, or is writing that line: the code it gives
        // follows at once.
        const timespec told = later(now(), grace);
        while (quietExitCode.load() < 0 && before(now(), told)) {
            const timespec pause{0, 10L * 1000000L};
            nanosleep(&pause, nullptr);
        }
        const int quietly = quietExitCode.load();
        _exit(quietly >= 0 ? quietly : 128 + signal);
    }
    const char* doing = activity.load();
    if (doing != nullptr) {
        writeText("Stopped while ");
        writeText(doing);
        writeText(" (");
        writeText(nameOf(signal));
        writeText(")\n");
    } else {
        writeText("Stopped by ");
        writeText(nameOf(signal));
        writeText(": the program did not end in time on its own\n");
    }
    _exit(128 + signal);
}

} // namespace

InterruptSignals::InterruptSignals()
{
    HALIX_ASSERT_MSG("halix-tavorin", !alive, "Only one InterruptSignals at a time");
    alive = true;
    received = 0;
    ending = 0;
    quietExitCode = -1;
    endClaimed = false;
    teardownBounded = false;
    sem_init(&wake, 0, 0);
    sem_init(&done, 0, 0);
    // The watchdog never takes the signals itself: they land in the threads doing the work.
    sigset_t blocked;
    sigset_t previousMask;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGINT);
    sigaddset(&blocked, SIGTERM);
    sigaddset(&blocked, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &blocked, &previousMask);
    try {
        watchdog = std::thread(&watch);
    } catch (...) {
        // No room for the thread: nothing of this object stays, another may be made.
        pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
        sem_destroy(&done);
        sem_destroy(&wake);
        alive = false;
        throw;
    }
    pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    interruptInstalled = install(SIGINT, previousInterrupt);
    terminateInstalled = install(SIGTERM, previousTerminate);
    hangUpInstalled = install(SIGHUP, previousHangUp);
    // A reader that went (stderr piped into `head`) makes a write fail with EPIPE instead: the
    // line is lost, the run goes on.
    struct sigaction ignore
    {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    pipeIgnored = sigaction(SIGPIPE, &ignore, &previousPipe) == 0;
    // A write past the limit on a file's size fails with EFBIG instead of ending the process: the
    // writer tells it (a recording keeps its frames, a sound client that cannot make its shared
    // memory goes without).
    fileSizeIgnored = sigaction(SIGXFSZ, &ignore, &previousFileSize) == 0;
}

InterruptSignals::~InterruptSignals()
{
    if (fileSizeIgnored) {
        sigaction(SIGXFSZ, &previousFileSize, nullptr);
    }
    if (pipeIgnored) {
        sigaction(SIGPIPE, &previousPipe, nullptr);
    }
    if (hangUpInstalled) {
        sigaction(SIGHUP, &previousHangUp, nullptr);
    }
    if (terminateInstalled) {
        sigaction(SIGTERM, &previousTerminate, nullptr);
    }
    if (interruptInstalled) {
        sigaction(SIGINT, &previousInterrupt, nullptr);
    }
    activity = nullptr;
    if (exitBounded && (received != 0 || teardownBounded.load())) {
        // The watchdog keeps its deadline through the rest of the process; its semaphores stay.
        watchdog.detach();
        alive = false;
        return;
    }
    ending = 1;
    sem_post(&done);
    sem_post(&wake);
    watchdog.join();
    sem_destroy(&done);
    sem_destroy(&wake);
    alive = false;
}

void InterruptSignals::noteProgress()
{
    progress.fetch_add(1, std::memory_order_relaxed);
}

InterruptSignals::Work::Work()
{
    working.fetch_add(1, std::memory_order_relaxed);
}

InterruptSignals::Work::~Work()
{
    working.fetch_sub(1, std::memory_order_relaxed);
    progress.fetch_add(1, std::memory_order_relaxed);
}

bool InterruptSignals::tellTheEnd()
{
    // Without a signal the watchdog never ends the run: nothing to share.
    return received == 0 || !endClaimed.exchange(true);
}

void InterruptSignals::setEndTold(int exitCode)
{
    endClaimed = true;
    quietExitCode = exitCode;
}

void InterruptSignals::setActivity(const char* text)
{
    activity = text;
}

const char* InterruptSignals::getActivity() const
{
    return activity.load();
}

void InterruptSignals::boundTheExit()
{
    exitBounded = true;
}

void InterruptSignals::boundTheTeardown(int exitCode)
{
    HALIX_ASSERT_MSG("halix-tavorin", exitBounded && !teardownBounded.load(),
                     "boundTheTeardown() once, after boundTheExit()");
    setEndTold(exitCode);
    std::fflush(stdout);
    threadsAtTeardown = 0;
    forEachProcessorWait([](pid_t thread, long long waited) {
        if (threadsAtTeardown < maxThreadsWatched) {
            waitsAtTeardown[threadsAtTeardown++] = ThreadWait{thread, waited};
        }
    });
    clock_gettime(CLOCK_MONOTONIC, &teardownStart);
    teardownBounded = true;
    sem_post(&wake);
}

int InterruptSignals::getSignal() const
{
    return received;
}

const char* InterruptSignals::getSignalName() const
{
    return nameOf(received);
}

} // namespace Halix
