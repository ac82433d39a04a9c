/*
 * Tests stack trace text. formatStacktrace turns backtrace-style frame texts of the form
 * "module(function+offset) [address]" into lines with a padded module column and a demangled
 * function name. getStacktrace and logErrStacktrace capture the live stack. The helpers pass
 * std::string frames as C strings, split output into lines, and find the first library frame past
 * any frame a sanitizer runtime adds. The logging test runs in a fresh child process, so its
 * captured log holds just that run, from start to end.
 */
#include <Halix/System/Stacktrace.h>

#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace Halix;

namespace {

std::string format(const std::vector<std::string>& frames, bool header)
{
    // The pointers point into the strings of frames, which outlive the formatStacktrace call.
    std::vector<const char*> texts;
    for (const std::string& frame : frames)
    {
        texts.push_back(frame.c_str());
    }
    // The formatted result is copied into a std::string through c_str for comparison.
    return formatStacktrace(texts.data(), static_cast<int>(texts.size()), header).c_str();
}

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
    {
        lines.push_back(line);
    }
    return lines;
}

// Index of the first line that names a function of the library; a sanitizer runtime may put a
// frame of its own in front (it intercepts backtrace).
size_t firstHalixFrame(const std::vector<std::string>& lines, size_t from)
{
    // Returns lines.size() when no line names the library; the callers' ASSERT_LT then fails on
    // that.
    for (size_t i = from; i < lines.size(); ++i)
    {
        if (lines[i].find("Halix::") != std::string::npos)
        {
            return i;
        }
    }
    return lines.size();
}

} // namespace

TEST(StacktraceTest, FormatsFrameTexts)
{
    // A function text far beyond any fixed demangling buffer (a function nested in 150 namespaces);
    // the runtime's demangler gives up on names this long, so the text is shown as it is.
    std::string longMangled = "_ZN";
    for (int i = 0; i < 150; ++i)
    {
        const std::string component = "space" + std::to_string(1000 + i);
        longMangled += std::to_string(component.size()) + component;
    }
    longMangled += "1fEv";
    struct Case
    {
        const char* name;
        std::vector<std::string> frames;
        bool header;
        std::string expected;
    };
    // The module column is padded to the longest module in the call, so one long module widens the
    // column for every line. Malformed frames still print the "(+) []" delimiters, with empty
    // fields.
    const Case cases[] = {
        {"no frames", {}, false, ""},
        {"header alone", {}, true, "Stack trace:\n"},
        {"mangled name demangled, column one wider than the module",
         {"./prog(_ZN5Halix4waitEv+0x1c) [0x401a2c]"},
         true,
         "Stack trace:\n"
         "./prog  Halix::wait() (+0x1c) [0x401a2c]\n"},
        {"long module names stay whole, the column as wide as the longest",
         {"0123456789(main+0x1) [0xa]", "/build/bin/libabcdefghijklmnopqrstuvwxyz.so(_Z1fv+0x2) [0xb]"},
         false,
         "0123456789                                   main (+0x1) [0xa]\n"
         "/build/bin/libabcdefghijklmnopqrstuvwxyz.so  f() (+0x2) [0xb]\n"},
        {"frame without '(' keeps only the delimiters", {"[0x7f12]"}, false, "   (+) []\n"},
        {"no function name", {"prog(+0x10) [0x40]"}, false, "prog  (+0x10) [0x40]\n"},
        {"missing '+' empties everything after the module", {"prog(main) [0x40]"}, false, "prog  (+) []\n"},
        {"very long function text", {"p(" + longMangled + "+0x1) [0x2]"}, false,
         "p  " + longMangled + " (+0x1) [0x2]\n"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.expected, format(c.frames, c.header)) << c.name;
    }
}

TEST(StacktraceTest, StartsWithItsOwnFrame)
{
    struct Case
    {
        bool header;
        size_t firstFrame;
    };
    const Case cases[] = {{true, 1}, {false, 0}};
    for (const Case& c : cases)
    {
        const std::string trace = getStacktrace(c.header).c_str();
        const std::vector<std::string> lines = linesOf(trace);
        // There must be at least one line past the first expected frame, so that any index
        // accepted by the ASSERT_LT below is in range.
        ASSERT_GT(lines.size(), c.firstFrame + 1) << trace;
        EXPECT_EQ(c.header, lines[0] == "Stack trace:") << trace;
        const size_t own = firstHalixFrame(lines, c.firstFrame);
        // Allows one foreign frame before getStacktrace's own.
        ASSERT_LT(own, c.firstFrame + 2) << trace;
        EXPECT_NE(std::string::npos, lines[own].find("Halix::getStacktrace(bool)")) << trace;
    }
}

TEST(StacktraceTest, LogsTheTraceAfterAnErrorEntry)
{
    // A fresh process, so the log begins with "Logging started" and ends with "Logging ended"
    // around this one entry.
    const HalixTest::ChildResult child = HalixTest::runInFreshProcess([] { logErrStacktrace(true); });

    ASSERT_TRUE(child.exitedWith(0));
    // The expected lines show times and durations in the placeholder form "<now>" and "[N ms]".
    const std::string output = HalixTest::normalizeLog(child.output);
    const std::vector<std::string> lines = linesOf(output);
    ASSERT_GT(lines.size(), 5u) << output;
    EXPECT_EQ("<now> Logging started", lines[0]);
    EXPECT_EQ("ERROR [halix-base] Stack trace: [N ms]", lines[1]);
    // find returning 0 means the line starts with this location prefix.
    EXPECT_EQ(0u, lines[2].find("  in void Halix::logErrStacktrace(bool) at "
                                "\"lib/halix-base/src/Halix/System/Stacktrace.cpp\":"))
        << lines[2];
    // No header of its own; its frames include getStacktrace's and logErrStacktrace's.
    const size_t own = firstHalixFrame(lines, 3);
    ASSERT_LT(own, 5u) << output;
    EXPECT_NE(std::string::npos, lines[own].find("Halix::getStacktrace(bool)")) << output;
    EXPECT_NE(std::string::npos, lines[own + 1].find("Halix::logErrStacktrace(bool)")) << output;
    // The last frame's line, two empty lines, the end of logging.
    const std::string ending = "]\n\n\n<now> Logging ended\n";
    // The last occurrence of the ending sits exactly at the end, so the output ends with it.
    EXPECT_EQ(output.size() - ending.size(), output.rfind(ending)) << output;
}
