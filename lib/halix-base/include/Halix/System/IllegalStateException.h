#pragma once

#include <Halix/System/ExceptionInterface.h>

namespace Halix {

// An operation called in a state that does not allow it.
class __attribute__((visibility("default"))) IllegalStateException : public ExceptionInterface {
    HALIX_EXCEPTION_MEMBERS(IllegalStateException)
};

} // namespace Halix
