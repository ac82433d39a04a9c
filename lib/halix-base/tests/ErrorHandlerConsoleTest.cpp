/*
 * Checks what the console error handler logs when a process ends through std::terminate. Each case
 * runs in a fresh child that enables the handler and then runs the case's body through
 * runWithoutHandlers. The child must die by SIGABRT after logging one ERROR entry whose kind and
 * detail depend on what was thrown. Its output goes through normalizeLog and withoutHandlerLine
 * before the whole text is compared with one expected log.
 */
#include <Halix/System/ErrorHandlerConsole.h>
#include <Halix/System/Exceptions.h>

#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <exception>
#include <stdexcept>
#include <string>

using namespace Halix;
using HalixTest::runInFreshProcess;

namespace {

// Both helpers build the same exception on every call, so a case can compare the logged detail
// with a fresh copy's toString().
IllegalFormatException formatError()
{
    return IllegalFormatException("halix-base", "Cannot parse", "void Halix::parse()", "parse.cpp", 12, "16x9");
}

ErrorException engineError()
{
    return ErrorException("demo", "Engine failed", "void Halix::run()", "run.cpp", 3, "");
}

// An exception that reaches a noexcept function ends the process through std::terminate, out of
// reach of GoogleTest's own handlers.
void runWithoutHandlers(void (*body)()) noexcept
{
    body();
}

// The log with the handler's own source line replaced by "<line>".
std::string withoutHandlerLine(const std::string& output)
{
    std::string text = HalixTest::normalizeLog(output);
    const std::string source = "ErrorHandlerConsole.cpp\":";
    const size_t found = text.find(source);
    if (found != std::string::npos)
    {
        const size_t digits = found + source.size();
        // Replaces everything from the number after the file name to the end of that line, so a
        // number of any length becomes <line>.
        text.replace(digits, text.find('\n', digits) - digits, "<line>");
    }
    return text;
}

} // namespace

TEST(ErrorHandlerConsoleTest, LogsTheExceptionInFlightAndAborts)
{
    struct Case
    {
        const char* name;
        void (*terminate)();
        std::string kind;
        std::string detail;
    };
    // The kinds follow the handler's choices. A family member is named by its own type even when
    // it is also a std::runtime_error. Other runtime_errors are logged as std::runtime_error and
    // other std::exceptions as std::exception. A thrown int, or no exception at all, is logged as
    // unknown exception.
    const Case cases[] = {
        {"exception of the family", [] { throw formatError(); }, "IllegalFormatException",
         formatError().toString()},
        {"family member that is also a runtime_error", [] { throw engineError(); }, "ErrorException",
         engineError().toString()},
        {"std::runtime_error", [] { throw std::runtime_error("disk on fire"); }, "std::runtime_error",
         "  Message: disk on fire"},
        {"std::logic_error is no runtime_error", [] { throw std::out_of_range("index 7"); }, "std::exception",
         "  Message: index 7"},
        {"value that is no exception", [] { throw 7; }, "unknown exception",
         "  Message: check debugger for more information"},
        {"terminate without any exception in flight", [] { std::terminate(); }, "unknown exception",
         "  Message: check debugger for more information"},
    };
    for (const Case& c : cases)
    {
        const HalixTest::ChildResult child = runInFreshProcess([&c] {
            errorHandlerConsoleEnable();
            runWithoutHandlers(c.terminate);
        });

        EXPECT_TRUE(child.killedBy(SIGABRT)) << c.name;
        // No "Logging ended": abort skips the exit-time clean-ups.
        EXPECT_EQ("<now> Logging started\n"
                  "ERROR [halix-base] Catched exception \"" +
                      c.kind +
                      "\" [N ms]\n"
                      "  in Halix::errorHandlerConsoleEnable()::<lambda()> at "
                      "\"lib/halix-base/src/Halix/System/ErrorHandlerConsole.cpp\":<line>\n" +
                      c.detail + "\n",
                  withoutHandlerLine(child.output))
            << c.name;
    }
}
