/*
 * Checks the terminate handler in death tests: whether or not an exception is active, the process
 * dies and prints the given text. With an exception, its type and resource and a stack trace
 * follow. HALIX_NO_MSGBOX is set so no box is shown.
 */
#include <Halix/System/Exceptions.h>
#include <Halix/Window/TerminateHandler.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <exception>

namespace Halix {
namespace {

[[noreturn]] void terminateWithException()
{
    setTerminateHandlerWindowOpengl(UString("Demo stopped by an error"));
    try {
        // The "missing.json" resource is what the death pattern looks for after the exception
        // type.
        throw FileNotFoundException("demo", "Cannot load demo file", "f", "demo.cpp", 1, "missing.json");
    } catch (...) {
        std::terminate();
    }
}

TEST(TerminateHandlerTest, ReportsTextAndExceptionAndShowsNoBoxWhenAskedNotTo)
{
    // The threadsafe style re-executes the test binary for the child, so the handler and the
    // variable are set there too.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // With a box the child would wait for a click and the death test would time out.
    ASSERT_EQ(setenv("HALIX_NO_MSGBOX", "1", 1), 0);
    // The pattern requires, in order, the given text on its own line, the exception type, its
    // resource and a stack trace.
    EXPECT_DEATH(terminateWithException(),
                 "Demo stopped by an error\n(.|\n)*FileNotFoundException(.|\n)*missing.json(.|\n)*Stack trace:");
}

TEST(TerminateHandlerTest, ReportsATerminationWithoutException)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_EQ(setenv("HALIX_NO_MSGBOX", "1", 1), 0);
    EXPECT_DEATH(
        {
            setTerminateHandlerWindowOpengl(UString("Stopped"));
            std::terminate();
        },
        "Stopped\nNo active exception");
}

} // namespace
} // namespace Halix
