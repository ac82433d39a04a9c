// A stand-in for a library that logs: built twice (probe-a, probe-b) with hidden visibility, like
// every library of the tree, so each copy holds a logger of its own.

#include <Halix/System/Logger.h>

extern "C" __attribute__((visibility("default"))) const void* halixLoggerProbeLog(const char* message)
{
    LOG_INFO(HALIX_PROBE_COMPONENT, message);
    return &Halix::Logger::instance();
}
