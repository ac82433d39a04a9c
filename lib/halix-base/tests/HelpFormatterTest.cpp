/*
 * Checks the help text HelpFormatter builds from an Options set: the string for a single option,
 * the full text with its usage line and aligned description column, and that printHelp writes that
 * text plus one line end to standard output. One helper builds a two-option set shared by two
 * tests. A table of cases covers an empty set, required options, default values and names with
 * multi-byte characters.
 */
#include <Halix/System/CommandLineParser/HelpFormatter.h>

#include <gtest/gtest.h>

#include <string>

using namespace Halix;

namespace {

// Builds an option with one argument named FILE and a default, then a flag with no arguments. The
// checks on getOptions()[0] and [1] expect options back in the order they were added.
Options inputAndHelp()
{
    Options options;
    Option input("i", "input", "Input file");
    input.setArgNames("FILE");
    input.setArgDefaultValues("data/tavorin.json");
    options.addOption(input);
    options.addOption(Option("h", "help", "This help (and exit)"));
    return options;
}

} // namespace

TEST(HelpFormatterTest, InputAndHelp)
{
    const Options options = inputAndHelp();
    const HelpFormatter formatter;
    EXPECT_EQ(formatter.generateOptionString(options.getOptions()[0]), UString(" -i,--input <FILE>"));
    EXPECT_EQ(formatter.generateOptionString(options.getOptions()[1]), UString(" -h,--help"));
    // Every description starts in the same column, three spaces after the longest option string: "
    // -i,--input <FILE>" is 18 characters, so descriptions start at 21 and the 10-character "
    // -h,--help" is padded with 11 spaces.
    EXPECT_EQ(std::string(formatter.generateString("halixdemo", options).c_str()),
              "usage: halixdemo\n"
              " -i,--input <FILE>   Input file (default: data/tavorin.json)\n"
              " -h,--help           This help (and exit)\n"
              "\n");
}

TEST(HelpFormatterTest, Layouts)
{
    struct Case {
        const char* name;
        Options options;
        std::string text;
    };
    // -x has no long name, so its option string has no comma part. Required options also go into
    // the usage line with their argument names, in the order added; -v is not required and stays
    // out of it.
    Options required;
    {
        Option count("x", "", "Count");
        count.setArgNames("N");
        count.setRequired(true);
        required.addOption(count);
        Option size("s", "size", "Size");
        size.setArgNames("W", "H");
        size.setRequired(true);
        required.addOption(size);
        required.addOption(Option("v", "verbose", "Verbose"));
    }
    Options defaults;
    {
        // Defaults are shown also without arguments, empty ones included.
        Option mode("m", "mode", "Mode");
        // Joined with single spaces, the defaults "a", "" and "c" read "a  c": the empty middle
        // one leaves two spaces.
        mode.setArgDefaultValues("a", "", "c");
        mode.setArgAmount(0);
        defaults.addOption(mode);
        // The defaults start with an empty one, and the expected line carries no default text at
        // all.
        Option emptyFirst("e", "empty", "Empty first default");
        emptyFirst.setArgNames("A", "B");
        emptyFirst.setArgDefaultValues("", "b");
        defaults.addOption(emptyFirst);
    }
    Options multiByte;
    {
        // Columns are measured in code points: "é" is one column, two bytes.
        multiByte.addOption(Option("\xC3\xA9", "entr\xC3\xA9" "e", "Entry"));
        multiByte.addOption(Option("a", "abcdef", "Plain"));
    }
    const Case cases[] = {
        {"no-options", Options(), "usage: app\n\n"},
        {"required-options-in-usage-line", required,
         "usage: app -x <N> -s <W> <H>\n"
         " -x <N>              Count\n"
         " -s,--size <W> <H>   Size\n"
         " -v,--verbose        Verbose\n"
         "\n"},
        {"default-values", defaults,
         "usage: app\n"
         " -m,--mode            Mode (default: a  c)\n"
         " -e,--empty <A> <B>   Empty first default\n"
         "\n"},
        {"multi-byte-names", multiByte,
         "usage: app\n"
         " -\xC3\xA9,--entr\xC3\xA9" "e   Entry\n"
         " -a,--abcdef   Plain\n"
         "\n"},
    };
    const HelpFormatter formatter;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // generateString returns a UString; converting through c_str lets gtest print both sides
        // as plain text when they differ.
        EXPECT_EQ(std::string(formatter.generateString("app", c.options).c_str()), c.text);
    }
}

TEST(HelpFormatterTest, PrintHelpAddsLineEnd)
{
    const Options options = inputAndHelp();
    const HelpFormatter formatter;
    testing::internal::CaptureStdout();
    formatter.printHelp("halixdemo", options);
    // printHelp is expected to write exactly generateString's text followed by a single "\n".
    EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(formatter.generateString("halixdemo", options).c_str()) + "\n");
}
