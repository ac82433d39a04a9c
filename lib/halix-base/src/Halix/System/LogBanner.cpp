#include <Halix/System/LogBanner.h>

#include <atomic>

namespace Halix {

namespace {

// Trivially destructible, so it is still there for the exit handlers of every logger.
std::atomic<int> openLoggers{0};

} // namespace

bool LogBanner::open()
{
    return openLoggers.fetch_add(1) == 0;
}

bool LogBanner::close()
{
    return openLoggers.fetch_sub(1) == 1;
}

} // namespace Halix
