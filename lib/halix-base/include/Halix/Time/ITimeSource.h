#pragma once

#include <Halix/System/BaseExport.h>
#include <Halix/System/UString.h>

#include <cstdint>

namespace Halix {

// Where the Clock reads time from. Readings are microseconds from the source's own epoch; only
// differences between readings of one source mean anything.
class HALIX_BASE_API ITimeSource
{
public:
    virtual ~ITimeSource() = default;
    virtual UString getName() const = 0;
    virtual int64_t getCurrentMicrosecs() = 0;
};

} // namespace Halix
