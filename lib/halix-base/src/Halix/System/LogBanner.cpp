#include <Halix/System/LogBanner.h>

#include <atomic>

namespace Halix {

namespace {

// Trivially destructible, so it is still there for the exit handlers of every logger.
std::atomic<int> openLoggers{0};
std::atomic<bool> infoShown{true};
std::atomic<unsigned> errorLines{0};
std::atomic<unsigned> warningLines{0};

} // namespace

bool LogBanner::open()
{
    return openLoggers.fetch_add(1) == 0;
}

bool LogBanner::close()
{
    return openLoggers.fetch_sub(1) == 1;
}

void LogBanner::setInfoShown(bool shown)
{
    infoShown = shown;
}

bool LogBanner::isInfoShown()
{
    return infoShown;
}

void LogBanner::countError()
{
    ++errorLines;
}

void LogBanner::countWarning()
{
    ++warningLines;
}

unsigned LogBanner::getErrorCount()
{
    return errorLines;
}

unsigned LogBanner::getWarningCount()
{
    return warningLines;
}

} // namespace Halix
