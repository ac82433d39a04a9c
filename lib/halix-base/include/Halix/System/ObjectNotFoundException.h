#pragma once

#include <Halix/System/ExceptionInterface.h>

namespace Halix {

// A name looked up in a registry and not found.
class __attribute__((visibility("default"))) ObjectNotFoundException : public ExceptionInterface {
    HALIX_EXCEPTION_MEMBERS(ObjectNotFoundException)
};

} // namespace Halix
