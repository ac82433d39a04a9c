#include <Halix/Time/Datetime.h>

#include <ctime>

namespace Halix {

namespace {

// BufferSize holds exactly the text of a four-digit year and its terminating zero.
template <size_t BufferSize>
UString formatNow(const char* format)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r: the shared record of localtime would make the logger's banner racy.
    if (localtime_r(&now, &local) == nullptr)
    {
        return UString();
    }
    char buffer[BufferSize];
    if (std::strftime(buffer, sizeof(buffer), format, &local) == 0)
    {
        return UString();
    }
    return UString(buffer);
}

} // namespace

UString Datetime::getNow()
{
    return formatNow<20>("%Y-%m-%d %H:%M:%S");
}

UString Datetime::getNowFileName()
{
    return formatNow<20>("%Y-%m-%d_%H-%M-%S");
}

UString Datetime::getNowDate()
{
    return formatNow<11>("%Y-%m-%d");
}

UString Datetime::getNowTime()
{
    return formatNow<9>("%H:%M:%S");
}

} // namespace Halix
