#include <Halix/System/Stacktrace.h>

#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

using namespace Halix;

namespace {

std::string format(const std::vector<std::string>& frames, bool header)
{
    std::vector<const char*> texts;
    for (const std::string& frame : frames)
    {
        texts.push_back(frame.c_str());
    }
    return formatStacktrace(texts.data(), static_cast<int>(texts.size()), header).c_str();
}

std::string firstLine(const std::string& text)
{
    return text.substr(0, text.find('\n'));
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
    const Case cases[] = {
        {"no frames", {}, false, ""},
        {"header alone", {}, true, "Stack trace:\n"},
        {"mangled name demangled, column one wider than the module",
         {"./prog(_ZN5Halix4waitEv+0x1c) [0x401a2c]"},
         true,
         "Stack trace:\n"
         "./prog  Halix::wait() (+0x1c) [0x401a2c]\n"},
        {"module column at most 25, longer modules keep their end",
         {"0123456789(main+0x1) [0xa]", "abcdefghijklmnopqrstuvwxyz0123(_Z1fv+0x2) [0xb]"},
         false,
         "0123456789                main (+0x1) [0xa]\n"
         "fghijklmnopqrstuvwxyz0123 f() (+0x2) [0xb]\n"},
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
    const std::string withHeader = getStacktrace(true).c_str();
    const std::string withoutHeader = getStacktrace(false).c_str();

    EXPECT_EQ("Stack trace:", firstLine(withHeader));
    EXPECT_NE(std::string::npos, firstLine(withHeader.substr(withHeader.find('\n') + 1)).find("Halix::getStacktrace(bool)"))
        << withHeader;
    EXPECT_NE(std::string::npos, firstLine(withoutHeader).find("Halix::getStacktrace(bool)")) << withoutHeader;
}

TEST(StacktraceTest, LogsTheTraceAfterAnErrorEntry)
{
    const HalixTest::ChildResult child = HalixTest::runInChild([] { logErrStacktrace(true); });

    ASSERT_TRUE(child.exitedWith(0));
    const std::string output = HalixTest::normalizeLog(child.output);
    const std::regex expected("<now> Logging started\n"
                              "ERROR \\[halix-base\\] Stack trace: \\[N ms\\]\n"
                              "  in void Halix::logErrStacktrace\\(bool\\) at "
                              "\"lib/halix-base/src/Halix/System/Stacktrace\\.cpp\":\\d+\n"
                              "[^\n]*Halix::getStacktrace\\(bool\\)[^\n]*\n"
                              "[^\n]*Halix::logErrStacktrace\\(bool\\)[^\n]*\n"
                              "([^\n]+\n)*"
                              "\n\n"
                              "<now> Logging ended\n");
    EXPECT_TRUE(std::regex_match(output, expected)) << output;
}
