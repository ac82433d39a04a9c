#include <Halix/Tavorin/InterruptSignals.h>

#include <Halix/System/Exceptions.h>

namespace Halix {

namespace {

// Written only by the handler (first signal wins), read by the loop.
volatile std::sig_atomic_t received = 0;
bool alive = false;

extern "C" void onSignal(int signal)
{
    if (received == 0) {
        received = signal;
    }
}

// Installs the handler unless the signal is ignored; true when installed.
bool install(int signal, struct sigaction& previous)
{
    if (sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) {
        return false;
    }
    struct sigaction action {};
    action.sa_handler = &onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    return sigaction(signal, &action, nullptr) == 0;
}

} // namespace

InterruptSignals::InterruptSignals()
{
    HALIX_ASSERT_MSG("halix-tavorin", !alive, "Only one InterruptSignals at a time");
    alive = true;
    received = 0;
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
    alive = false;
}

int InterruptSignals::getSignal() const
{
    return received;
}

} // namespace Halix
