#pragma once

#include <Halix/System/BaseExport.h>
#include <Halix/System/UString.h>

namespace Halix {

// The calling thread's call stack, innermost frame first (this function's own frame included),
// one line per frame: module, demangled function, "(+offset) [address]".
// With header true the text starts with the line "Stack trace:".
HALIX_BASE_API UString getStacktrace(bool header);

// Formats frame texts in the form backtrace_symbols gives them, "module(function+offset) [address]",
// as getStacktrace does. The module column is as wide as the longest module name plus one, at
// least 2; every module name is shown whole.
HALIX_BASE_API UString formatStacktrace(const char* const* frames, int count, bool header);

// Writes the stack trace to the log stream of libhalix-base, followed by two empty lines; with
// logEntry true an ERROR entry "Stack trace:" comes first.
HALIX_BASE_API void logErrStacktrace(bool logEntry);

} // namespace Halix
