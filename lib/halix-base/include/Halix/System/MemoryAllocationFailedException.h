#pragma once

#include <Halix/System/ExceptionInterface.h>

namespace Halix {

// Memory that could not be allocated.
class __attribute__((visibility("default"))) MemoryAllocationFailedException : public ExceptionInterface {
    HALIX_EXCEPTION_MEMBERS(MemoryAllocationFailedException)
};

} // namespace Halix
