#pragma once

#include <Halix/System/ExceptionInterface.h>

namespace Halix {

// Malformed input: a value of the wrong kind, text that does not convert, a bad argument text.
class __attribute__((visibility("default"))) IllegalFormatException : public ExceptionInterface {
    HALIX_EXCEPTION_MEMBERS(IllegalFormatException)
};

} // namespace Halix
