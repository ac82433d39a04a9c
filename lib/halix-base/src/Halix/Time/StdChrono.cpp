/*
 * Time source that reads the system wall clock as microseconds since its epoch, dropping the
 * sub-microsecond part; adjustments to the wall clock move it too.
 */
#include <Halix/Time/StdChrono.h>

#include <chrono>

namespace Halix {

UString StdChrono::getName() const
{
    return UString("StdChrono");
}

int64_t StdChrono::getCurrentMicrosecs()
{
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch).count() / 1000;
}

} // namespace Halix
