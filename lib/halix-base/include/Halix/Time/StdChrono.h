#pragma once

#include <Halix/Time/ITimeSource.h>

namespace Halix {

// The built-in time source: the system's wall clock (microseconds since 1970-01-01 UTC). It may
// be set back while the program runs.
class HALIX_BASE_API StdChrono : public ITimeSource
{
public:
    UString getName() const override;
    int64_t getCurrentMicrosecs() override;
};

} // namespace Halix
