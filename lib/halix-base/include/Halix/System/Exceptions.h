#pragma once

// The whole exception family, assertionFailed and the assertion macros.

#include <Halix/System/AssertException.h>
#include <Halix/System/DeviceNotFoundException.h>
#include <Halix/System/ErrorException.h>
#include <Halix/System/ExceptionInterface.h>
#include <Halix/System/FileNotFoundException.h>
#include <Halix/System/IllegalFormatException.h>
#include <Halix/System/IllegalParametersException.h>
#include <Halix/System/IllegalStateException.h>
#include <Halix/System/IoErrorException.h>
#include <Halix/System/MemoryAllocationFailedException.h>
#include <Halix/System/ObjectNotFoundException.h>

namespace Halix {

// Raises an AssertException for a failed check. Note the argument order: the expression comes
// second and the message sixth, while the AssertException constructor takes the message second
// and the expression last. Every argument must be a valid string; pass "" for none. Writes
// nothing and does not stop the process by itself: the exception propagates like any other.
[[noreturn]] inline void assertionFailed(const char* component, const char* expression, const char* function,
                                         const char* file, long line, const char* message,
                                         const char* resources)
{
    throw AssertException(component, message, function, file, line, resources, expression);
}

} // namespace Halix

// Assertion checks. They are always evaluated (release builds included) and a failed one always
// raises. The condition's source text becomes the expression; a check may carry its explanation
// inside the condition (cond && "why"). Each macro stringifies its own argument so that macros
// inside the condition show as written.
#define HALIX_ASSERT(component, cond)                                                                        \
    do {                                                                                                     \
        if (!(cond))                                                                                         \
            ::Halix::assertionFailed((component), #cond, __PRETTY_FUNCTION__, __FILE__, __LINE__, "", "");   \
    } while (false)

#define HALIX_ASSERT_MSG(component, cond, msg)                                                               \
    do {                                                                                                     \
        if (!(cond))                                                                                         \
            ::Halix::assertionFailed((component), #cond, __PRETTY_FUNCTION__, __FILE__, __LINE__, (msg),     \
                                     "");                                                                    \
    } while (false)

// Marks a branch that must not run.
#define HALIX_ASSERT_FAIL(component)                                                                         \
    ::Halix::assertionFailed((component), "", __PRETTY_FUNCTION__, __FILE__, __LINE__,                       \
                             "Not implemented / executed invalid code block", "")
