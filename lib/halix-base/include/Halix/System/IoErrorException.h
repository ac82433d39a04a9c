#pragma once

#include <Halix/System/ExceptionInterface.h>

namespace Halix {

// A read or write that failed.
class __attribute__((visibility("default"))) IoErrorException : public ExceptionInterface {
    HALIX_EXCEPTION_MEMBERS(IoErrorException)
};

} // namespace Halix
