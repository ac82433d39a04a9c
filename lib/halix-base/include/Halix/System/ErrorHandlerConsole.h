#pragma once

#include <Halix/System/BaseExport.h>

namespace Halix {

// Installs a terminate handler that logs the exception in flight as an ERROR entry of
// libhalix-base's log, followed by its text, and then aborts (so exit-time clean-ups do not run
// and the log's end line is not written). A termination without any exception in flight is
// logged as an unknown exception. Installing it again changes nothing.
HALIX_BASE_API void errorHandlerConsoleEnable();

} // namespace Halix
