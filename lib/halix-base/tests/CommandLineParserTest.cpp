/*
 * Exercises CommandLineParser against one fixed option set: which options a parse records and with
 * what values, the exact exceptions for malformed input, required options, lookups after a parse,
 * and the argc/argv entry point. The expected results show how a parse works. It skips the program
 * name, matches a single dash followed by one short name and a double dash followed by either
 * name, and takes each option's declared number of values. It then appends the options with
 * defaults that were not given. describe turns the recorded list into one string, so each case
 * compares a whole parse at once.
 */
#include <Halix/System/CommandLineParser/CommandLineParser.h>
#include <Halix/System/Exceptions.h>

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

using namespace Halix;

namespace {

using Args = std::vector<UString>;
using Values = std::vector<UString>;

// A definition shaped like the player's: options with and without arguments, with defaults, one
// without a long name and one with a two-code-point long name.
Options playerOptions()
{
    Options options;
    Option input("i", "input", "Input file");
    input.setArgNames("FILE");
    // Only -i and -O carry defaults, which is why each successful parse that does not give them
    // ends with -i{} -O{}.
    input.setArgDefaultValues("data/tavorin.json");
    options.addOption(input);
    Option record("e", "record", "Record frames");
    record.setArgNames("RESW", "RESH");
    options.addOption(record);
    Option range("r", "playbackrange", "Playback range");
    range.setArgNames("START[:END]");
    options.addOption(range);
    Option folder("O", "recorddir", "Record folder");
    folder.setArgNames("DIR");
    folder.setArgDefaultValues("record/");
    options.addOption(folder);
    options.addOption(Option("k", "skipdialog", "Skip the start window"));
    options.addOption(Option("h", "help", "This help (and exit)"));
    // This option has an empty long name; the Queries test shows it cannot be found through its
    // Option.
    Option scale("x", "", "Scale");
    scale.setArgNames("N");
    options.addOption(scale);
    options.addOption(Option("q", "qu", "Quiet"));
    return options;
}

// The recorded options in order, each as "-opt{value,value}".
std::string describe(const CommandLineParser& parser)
{
    std::string text;
    for (const Option& option : parser.getOptions()) {
        text += text.empty() ? "-" : " -";
        text += option.opt.c_str();
        text += "{";
        // argValues holds only given values, so an option appended for its default and an option
        // given the empty string both print as {}.
        for (size_t i = 0; i < option.argValues.size(); ++i) {
            text += (i == 0 ? "" : ",") + std::string(option.argValues[i].c_str());
        }
        text += "}";
    }
    return text;
}

} // namespace

TEST(CommandLineParserTest, ParsedOptions)
{
    struct Case {
        const char* name;
        Args args;
        std::string recorded;
    };
    // The first argument is always the program name, so a lone "-h" records nothing. Plain words
    // are skipped, including "third" once -e has its two values, and "-psn_" arguments are
    // dropped. Each given option is recorded once, before the appended defaults, and a given -i
    // keeps its default from being appended again.
    const Case cases[] = {
        {"program-name-only-records-defaults", {"demo"}, "-i{} -O{}"},
        {"program-name-is-never-an-option", {"-h"}, "-i{} -O{}"},
        {"plain-arguments-ignored", {"demo", "plain", "-k", "other"}, "-k{} -i{} -O{}"},
        {"short-and-long-names", {"demo", "--skipdialog", "-h"}, "-k{} -h{} -i{} -O{}"},
        {"given-value-replaces-default", {"demo", "-i", "my.json"}, "-i{my.json} -O{}"},
        {"long-name-with-value", {"demo", "--input", "my.json"}, "-i{my.json} -O{}"},
        {"two-values-then-parsing-goes-on", {"demo", "-e", "1280", "720", "third", "-k"}, "-e{1280,720} -k{} -i{} -O{}"},
        {"short-name-after-double-dash", {"demo", "--h"}, "-h{} -i{} -O{}"},
        {"process-serial-number-dropped", {"demo", "-psn_0_4711", "-k"}, "-k{} -i{} -O{}"},
        {"option-without-long-name", {"demo", "-x", "3"}, "-x{3} -i{} -O{}"},
        {"two-code-point-long-name", {"demo", "--qu"}, "-q{} -i{} -O{}"},
        {"empty-value-taken", {"demo", "-i", ""}, "-i{} -O{}"},
    };
    const Options options = playerOptions();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandLineParser parser;
        // A fresh parser per case, since a parser keeps what an earlier parse recorded.
        parser.parse(options, c.args);
        EXPECT_EQ(describe(parser), c.recorded);
    }
}

TEST(CommandLineParserTest, ParseErrors)
{
    struct Case {
        const char* name;
        Args args;
        const std::type_info& type;
        std::string message;
        std::string resources;
    };
    // The rows show the checks in turn. An empty list fails before any option is read. A single
    // dash must be followed by exactly one character, and that error quotes the full argument
    // list. A bare double dash fails on the empty name, and "--input=my.json" is looked up whole.
    // The "psn" drop applies only to single-dash arguments. Finally, -k with --skipdialog is one
    // option given twice, with both renderings in the resources.
    const Case cases[] = {
        {"empty-argument-list", {}, typeid(IllegalParametersException), "Application arguments must have at least one entry", ""},
        {"single-dash-long-name",
         {"demo", "plain", "-abc"},
         typeid(IllegalFormatException),
         "Single dash option is too long: abc\nFull argument list: demo plain -abc ",
         "abc"},
        {"lone-dash", {"demo", "-"}, typeid(IllegalFormatException), "Single dash option is too long: \nFull argument list: demo - ", ""},
        {"unknown-short-name", {"demo", "-z"}, typeid(IllegalFormatException), "Cannot find option", "z"},
        {"unknown-long-name", {"demo", "--zoom"}, typeid(IllegalFormatException), "Cannot find option", "zoom"},
        {"process-serial-number-after-double-dash",
         {"demo", "--psn_0_4711"},
         typeid(IllegalFormatException),
         "Cannot find option",
         "psn_0_4711"},
        {"double-dash-alone", {"demo", "--"}, typeid(IllegalParametersException), "Parameter 'optionName' is less than one character long", ""},
        {"equals-sign-not-recognised", {"demo", "--input=my.json"}, typeid(IllegalFormatException), "Cannot find option", "input=my.json"},
        {"value-missing-at-end", {"demo", "-i"}, typeid(IllegalFormatException), "Missing required argument(s) for option: '-i'", ""},
        // A negative number is a value (its option's reader judges it); another option is not.
        {"value-is-an-option",
         {"demo", "--playbackrange", "-k"},
         typeid(IllegalFormatException),
         "Missing required argument(s) for option: '-r'",
         ""},
        {"second-value-missing", {"demo", "-e", "1280"}, typeid(IllegalFormatException), "Missing required argument(s) for option: '-e'", ""},
        {"second-value-is-an-option",
         {"demo", "-e", "1280", "-k"},
         typeid(IllegalFormatException),
         "Missing required argument(s) for option: '-e'",
         ""},
        {"given-twice-short-and-long",
         {"demo", "-k", "--skipdialog"},
         typeid(IllegalParametersException),
         "Option.opt matches already registed option",
         "registered: \"-k --skipdialog  'Skip the start window'\", conflicting: \"-k --skipdialog  'Skip the start window'\""},
    };
    const Options options = playerOptions();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandLineParser parser;
        try {
            parser.parse(options, c.args);
            FAIL() << "no exception";
        } catch (const ExceptionInterface& e) {
            // typeid on the caught reference gives the exception's dynamic type, so each row
            // checks the exact class rather than any subclass of ExceptionInterface.
            EXPECT_EQ(typeid(e), c.type) << e.getType();
            EXPECT_EQ(e.getMessage(), c.message);
            EXPECT_EQ(e.getResources(), c.resources);
            EXPECT_EQ(e.getComponent(), "halix-base");
        }
    }
}

TEST(CommandLineParserTest, RequiredOptions)
{
    Options options = playerOptions();
    Option count("n", "count", "Count");
    count.setArgNames("N");
    count.setArgDefaultValues("4");
    count.setRequired(true);
    options.addOption(count);

    // A default does not stand in for a required option: the check runs before defaults are added.
    CommandLineParser missing;
    try {
        missing.parse(options, Args{"demo", "-k"});
        FAIL() << "no exception";
    } catch (const IllegalFormatException& e) {
        EXPECT_EQ(e.getMessage(), "Missing required option: '-n'");
        EXPECT_EQ(e.getResources(), "");
    }

    CommandLineParser given;
    // Given by its long name, the value 7 is still found under the short name n.
    given.parse(options, Args{"demo", "--count", "7"});
    EXPECT_EQ(given.getOptionValues("n"), Values{"7"});
}

TEST(CommandLineParserTest, Queries)
{
    const Options options = playerOptions();
    CommandLineParser parser;
    // -O is given an empty value, which the lookups below treat as not given, falling back to
    // "record/".
    parser.parse(options, Args{"demo", "-x", "2", "-r", "5:10", "-O", ""});

    EXPECT_THROW(parser.getOptionValues(options.getOption("x")), IllegalParametersException)
        << "an option without a long name is looked up by its empty long name";

    struct Case {
        const char* name;
        const char* option;
        bool presentByOption; // looked up by the defined Option, i.e. by its long name
        Values values;
    };
    const Case cases[] = {
        {"given-value", "playbackrange", true, Values{"5:10"}},
        {"default-not-given", "input", true, Values{"data/tavorin.json"}},
        {"given-empty-value-falls-back-to-default", "recorddir", true, Values{"record/"}},
        {"without-long-name", "x", false, Values{"2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Text lookups succeed by long or short name alike, but the Option overload finds x absent
        // because its long name is empty.
        EXPECT_TRUE(parser.hasOption(c.option));
        EXPECT_EQ(parser.hasOption(options.getOption(c.option)), c.presentByOption);
        EXPECT_EQ(parser.getOptionValues(c.option), c.values);
    }

    // An option neither given nor defaulted is absent: hasOption is false and getOptionValues
    // throws, naming it.
    EXPECT_FALSE(parser.hasOption("help"));
    try {
        parser.getOptionValues("help");
        FAIL() << "no exception";
    } catch (const ObjectNotFoundException& e) {
        EXPECT_EQ(e.getMessage(), "Cannot find given option");
        EXPECT_EQ(e.getResources(), "help");
    }
}

TEST(CommandLineParserTest, FailedAndRepeatedParsesKeepWhatWasRecorded)
{
    const Options options = playerOptions();
    CommandLineParser parser;
    // The parse stops at -z with -k already recorded, and no defaults are appended, since they
    // come only after the whole list is read.
    EXPECT_THROW(parser.parse(options, Args{"demo", "-k", "-z"}), IllegalFormatException);
    EXPECT_EQ(describe(parser), "-k{}");

    CommandLineParser again;
    again.parse(options, Args{"demo", "-h"});
    // Parsing again into the same parser registers -h a second time, which fails like an option
    // given twice.
    EXPECT_THROW(again.parse(options, Args{"demo", "-h"}), IllegalParametersException);
}

TEST(CommandLineParserTest, ArgcArgv)
{
    const Options options = playerOptions();
    char program[] = "demo";
    char flag[] = "-e";
    char width[] = "640";
    char height[] = "360";
    // argv ends in nullptr as main's does, but only argc counts. With 3, -e gets one of its two
    // values and fails; with 0 there is no program name.
    char* argv[] = {program, flag, width, height, nullptr};

    CommandLineParser parser;
    parser.parse(options, 4, argv);
    EXPECT_EQ(parser.getOptionValues("record"), (Values{"640", "360"}));

    CommandLineParser shortened;
    EXPECT_THROW(shortened.parse(options, 3, argv), IllegalFormatException) << "only the first argc entries count";

    CommandLineParser none;
    EXPECT_THROW(none.parse(options, 0, argv), IllegalParametersException);
}
