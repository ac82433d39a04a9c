#pragma once

#include <Halix/System/ExceptionInterface.h>

namespace Halix {

// A device that is not present.
class __attribute__((visibility("default"))) DeviceNotFoundException : public ExceptionInterface {
    HALIX_EXCEPTION_MEMBERS(DeviceNotFoundException)
};

} // namespace Halix
