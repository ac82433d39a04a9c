/*
 * Tests Options, which keeps Option objects in the order they were added: addOption refuses an
 * option whose short or long name is already held, hasOption and getOption find an option by
 * either name, getRequiredOptions keeps the order of adding, and getOptionValues gives an option's
 * values or else its defaults; failed lookups throw typed exceptions that name the text asked for.
 */
#include <Halix/System/CommandLineParser/Options.h>
#include <Halix/System/Exceptions.h>

#include <gtest/gtest.h>

#include <vector>

using namespace Halix;

namespace {

// Builds an Option from its names and description for the case table.
Option makeOption(const char* opt, const char* longOpt, const char* description)
{
    return Option(opt, longOpt, description);
}

} // namespace

TEST(OptionsTest, AddOptionRefusesDuplicateNames)
{
    struct Case {
        const char* name;
        std::vector<Option> held;
        Option added;
        const char* message; // null: accepted
        // Each option is written as "-opt --longOpt  'description'", with two spaces before the
        // quoted description; an empty long name leaves a bare "--", as in "-x --  'X'".
        const char* resources;
    };
    const Case cases[] = {
        {"distinct", {makeOption("i", "input", "Input file")}, makeOption("h", "help", "Help"), nullptr, ""},
        {"both-without-long-name", {makeOption("x", "", "X")}, makeOption("y", "", "Y"), nullptr, ""},
        {"same-short-name",
         {makeOption("i", "input", "Input file")},
         makeOption("i", "other", "Other"),
         "Option.opt matches already registed option",
         "registered: \"-i --input  'Input file'\", conflicting: \"-i --other  'Other'\""},
        {"same-long-name",
         {makeOption("i", "input", "Input file")},
         makeOption("j", "input", ""),
         "Option.longOpt matches already registed option",
         "registered: \"-i --input  'Input file'\", conflicting: \"-j --input  ''\""},
        {"empty-long-names-shown",
         {makeOption("x", "", "X")},
         makeOption("x", "", "Again"),
         "Option.opt matches already registed option",
         "registered: \"-x --  'X'\", conflicting: \"-x --  'Again'\""},
        // The first held option in list order that conflicts is reported, even by its long name.
        {"first-conflict-in-list-order",
         {makeOption("a", "input", "A"), makeOption("b", "bee", "B")},
         makeOption("b", "input", "New"),
         "Option.longOpt matches already registed option",
         "registered: \"-a --input  'A'\", conflicting: \"-b --input  'New'\""},
        {"short-name-checked-before-long-name",
         {makeOption("a", "input", "A")},
         makeOption("a", "input", "New"),
         "Option.opt matches already registed option",
         "registered: \"-a --input  'A'\", conflicting: \"-a --input  'New'\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh Options object for each case, so the options held by one case cannot conflict
        // with the next.
        Options options;
        for (const Option& option : c.held) {
            options.addOption(option);
        }
        if (c.message == nullptr) {
            options.addOption(c.added);
            EXPECT_EQ(options.getOptions().size(), c.held.size() + 1);
            // An accepted option goes to the end of the list.
            EXPECT_EQ(options.getOptions().back().opt, c.added.opt);
            continue;
        }
        try {
            options.addOption(c.added);
            FAIL() << "no exception";
        } catch (const IllegalParametersException& e) {
            EXPECT_EQ(e.getMessage(), c.message);
            EXPECT_EQ(e.getResources(), c.resources);
        }
        EXPECT_EQ(options.getOptions().size(), c.held.size()) << "a refused option is not added";
    }
}

TEST(OptionsTest, Lookups)
{
    Options options;
    Option input("i", "input", "Input file");
    // One argument name and one default, with the value left empty: getOptionValues gives the
    // defaults.
    input.setArgNames("FILE");
    input.setArgDefaultValues("data/tavorin.json");
    options.addOption(input);
    Option record("e", "record", "Record");
    record.setArgNames("RESW", "RESH");
    record.setArgDefaultValues("1920", "1080");
    // The first value is empty, so the defaults come back whole, {"1920", "1080"}, and the "720"
    // is not used.
    record.setArgValues("", "720");
    record.setRequired(true);
    options.addOption(record);
    Option range("r", "playbackrange", "Range");
    range.setArgDefaultValues("0", "10");
    // No argument names here: the defaults and values alone set the length. The first value "5" is
    // set, so the values come back as they are, the empty second one included.
    range.setArgValues("5", "");
    options.addOption(range);
    Option help("h", "help", "Help");
    help.setRequired(true);
    options.addOption(help);

    // Either name finds the option; an empty text finds nothing.
    EXPECT_TRUE(options.hasOption("i"));
    EXPECT_TRUE(options.hasOption("input"));
    EXPECT_FALSE(options.hasOption("x"));
    EXPECT_FALSE(options.hasOption(""));
    EXPECT_TRUE(options.hasOption(Option("i", "other", ""))) << "only short names are compared";
    // A held long name does not make hasOption true when the short name differs.
    EXPECT_FALSE(options.hasOption(Option("x", "input", "")));

    EXPECT_EQ(options.getOption("playbackrange").opt, UString("r"));
    // Only the options set as required, in the order they were added: record ("e") before help
    // ("h").
    const std::vector<Option> required = options.getRequiredOptions();
    ASSERT_EQ(required.size(), 2u);
    EXPECT_EQ(required[0].opt, UString("e"));
    EXPECT_EQ(required[1].opt, UString("h"));
    EXPECT_TRUE(Options().getRequiredOptions().empty());

    using Values = std::vector<UString>;
    struct Case {
        const char* name;
        const char* option;
        Values values;
    };
    // getOptionValues takes either name: "input" and "help" are long names, "e" and "r" are short
    // ones.
    const Case cases[] = {
        {"no-values-gives-defaults", "input", Values{"data/tavorin.json"}},
        {"empty-first-value-gives-defaults", "e", Values{"1920", "1080"}},
        {"empty-second-value-kept", "r", Values{"5", ""}},
        {"no-arguments-no-defaults", "help", Values{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(options.getOptionValues(c.option), c.values);
    }
}

TEST(OptionsTest, LookupFailures)
{
    // getOption and getOptionValues both reject an empty name the same way, but they report an
    // unknown name with different exception types, and each carries the name asked for as its
    // resources.
    Options options;
    options.addOption(Option("i", "input", "Input file"));

    try {
        options.getOption("");
        FAIL() << "no exception";
    } catch (const IllegalParametersException& e) {
        EXPECT_EQ(e.getMessage(), "Parameter 'optionName' is less than one character long");
    }
    try {
        options.getOption("output");
        FAIL() << "no exception";
    } catch (const IllegalFormatException& e) {
        EXPECT_EQ(e.getMessage(), "Cannot find option");
        EXPECT_EQ(e.getResources(), "output");
    }
    try {
        options.getOptionValues("");
        FAIL() << "no exception";
    } catch (const IllegalParametersException& e) {
        EXPECT_EQ(e.getMessage(), "Parameter 'optionName' is less than one character long");
    }
    try {
        options.getOptionValues("o");
        FAIL() << "no exception";
    } catch (const ObjectNotFoundException& e) {
        EXPECT_EQ(e.getMessage(), "Cannot find given option");
        EXPECT_EQ(e.getResources(), "o");
    }
}
