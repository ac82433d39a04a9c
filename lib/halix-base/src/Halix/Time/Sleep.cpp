#include <Halix/Time/Sleep.h>

#include <cerrno>
#include <ctime>

namespace Halix {

namespace {

void sleepFor(std::time_t seconds, long nanoseconds)
{
    timespec request{seconds, nanoseconds};
    // The same record receives the unslept remainder, so an interrupted sleep resumes with it.
    while (nanosleep(&request, &request) != 0 && errno == EINTR)
    {
    }
}

} // namespace

void Sleep::seconds(double seconds)
{
    const double micros = seconds * 1e6;
    // Written so that not-a-number fails the test too; 2^63 is the first value a signed
    // 64-bit count cannot hold.
    if (!(micros >= 1.0 && micros < 9.223372036854775808e18))
    {
        return;
    }
    microseconds(static_cast<int64_t>(micros));
}

void Sleep::milliseconds(int64_t milliseconds)
{
    if (milliseconds <= 0)
    {
        return;
    }
    sleepFor(static_cast<std::time_t>(milliseconds / 1000), static_cast<long>((milliseconds % 1000) * 1000000));
}

void Sleep::microseconds(int64_t microseconds)
{
    if (microseconds <= 0)
    {
        return;
    }
    sleepFor(static_cast<std::time_t>(microseconds / 1000000), static_cast<long>((microseconds % 1000000) * 1000));
}

} // namespace Halix
