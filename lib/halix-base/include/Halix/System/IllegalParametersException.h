#pragma once

#include <Halix/System/ExceptionInterface.h>

namespace Halix {

// An invalid argument handed to an operation.
class __attribute__((visibility("default"))) IllegalParametersException : public ExceptionInterface {
    HALIX_EXCEPTION_MEMBERS(IllegalParametersException)
};

} // namespace Halix
