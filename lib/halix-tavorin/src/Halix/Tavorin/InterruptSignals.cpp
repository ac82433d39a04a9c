#include <Halix/Tavorin/InterruptSignals.h>

#include <Halix/System/Exceptions.h>

#include <semaphore.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace Halix {

namespace {

// Written only by the handler (first signal wins), read by the loop.
volatile std::sig_atomic_t received = 0;
volatile std::sig_atomic_t ending = 0;
bool alive = false;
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

const char* nameOf(int signal)
{
    return signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "";
}

} // namespace

InterruptSignals::InterruptSignals()
{
    HALIX_ASSERT_MSG("halix-tavorin", !alive, "Only one InterruptSignals at a time");
    alive = true;
    received = 0;
    ending = 0;
    sem_init(&wake, 0, 0);
    sem_init(&done, 0, 0);
    // The watchdog never takes the signals itself: they land in the threads doing the work.
    sigset_t blocked;
    sigset_t previousMask;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGINT);
    sigaddset(&blocked, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &blocked, &previousMask);
    watchdog = std::thread(&InterruptSignals::watch, this);
    pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    interruptInstalled = install(SIGINT, previousInterrupt);
    terminateInstalled = install(SIGTERM, previousTerminate);
}

InterruptSignals::~InterruptSignals()
{
    if (terminateInstalled) {
        sigaction(SIGTERM, &previousTerminate, nullptr);
    }
    if (interruptInstalled) {
        sigaction(SIGINT, &previousInterrupt, nullptr);
    }
    ending = 1;
    sem_post(&done);
    sem_post(&wake);
    watchdog.join();
    sem_destroy(&done);
    sem_destroy(&wake);
    alive = false;
}

void InterruptSignals::watch()
{
    waitIgnoringInterrupts(wake);
    const int signal = received;
    if (ending != 0 || signal == 0) {
        return;
    }
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += gracePeriodMs / 1000;
    deadline.tv_nsec += static_cast<long>(gracePeriodMs % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    if (waitUntil(done, deadline)) {
        return;
    }
    writeText("Stopped by ");
    writeText(nameOf(signal));
    writeText(": the program did not end in time on its own\n");
    _exit(128 + signal);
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
