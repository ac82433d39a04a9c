#pragma once

#include <Halix/System/ExceptionInterface.h>

namespace Halix {

// A file or directory that is missing or cannot be opened.
class __attribute__((visibility("default"))) FileNotFoundException : public ExceptionInterface {
    HALIX_EXCEPTION_MEMBERS(FileNotFoundException)
};

} // namespace Halix
