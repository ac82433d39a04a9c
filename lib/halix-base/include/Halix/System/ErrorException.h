#pragma once

#include <Halix/System/ExceptionInterface.h>

namespace Halix {

// A general failure that no more specific class describes.
class __attribute__((visibility("default"))) ErrorException : public ExceptionInterface {
    HALIX_EXCEPTION_MEMBERS(ErrorException)
};

} // namespace Halix
