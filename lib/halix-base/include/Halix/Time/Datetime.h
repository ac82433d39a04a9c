#pragma once

#include <Halix/System/BaseExport.h>
#include <Halix/System/UString.h>

namespace Halix {

// The current local wall-clock date and time as text, in the process's time zone.
// Each operation returns an empty text when the local time cannot be converted or does not
// fit its fixed format (a year outside 0 to 9999).
class HALIX_BASE_API Datetime
{
public:
    // "2024-03-05 07:08:09"; stamps the logger's start and end lines.
    static UString getNow();
    // "2024-03-05_07-08-09", usable in file names.
    static UString getNowFileName();
    // "2024-03-05"
    static UString getNowDate();
    // "07:08:09"
    static UString getNowTime();
};

} // namespace Halix
