/*
 * Tests Option in three parts: its constructor refuses a short name that is not exactly one code
 * point, or a long name that is set but shorter than two, with IllegalParametersException; the
 * argument setters resize the names, defaults and values lists together; and match compares a text
 * with either whole name.
 */
#include <Halix/System/CommandLineParser/Option.h>
#include <Halix/System/Exceptions.h>

#include <gtest/gtest.h>

#include <vector>

using namespace Halix;

TEST(OptionTest, ConstructorValidatesNames)
{
    struct Case {
        const char* name;
        const char* opt;
        const char* longOpt;
        const char* message; // null: accepted
        // The offending name, carried as the exception's resources; it is empty for accepted cases
        // and for the empty short name.
        const char* resources;
    };
    // Lengths count code points, not bytes: a two-byte short name is accepted as one character,
    // while a long name of one two-byte character is refused just as "x" is.
    const Case cases[] = {
        {"short-and-long", "i", "input", nullptr, ""},
        {"no-long-name", "i", "", nullptr, ""},
        {"two-code-point-long-name", "i", "in", nullptr, ""},
        {"multi-byte-short-name", "\xC3\xA9", "entr\xC3\xA9" "e", nullptr, ""},
        {"empty-short-name", "", "input", "Parameter 'opt' is less than one character long", ""},
        {"two-code-point-short-name", "ab", "", "Parameter 'opt' is more than one character long", "ab"},
        {"one-code-point-long-name", "i", "x", "Parameter 'longOpt' is set and less than two character long", "x"},
        {"one-multi-byte-long-name", "i", "\xC3\xA9", "Parameter 'longOpt' is set and less than two character long", "\xC3\xA9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.message == nullptr) {
            const Option option(c.opt, c.longOpt, "Description");
            EXPECT_EQ(option.opt, UString(c.opt));
            EXPECT_EQ(option.longOpt, UString(c.longOpt));
            EXPECT_EQ(option.description, UString("Description"));
            // An accepted option starts neither required nor with arguments.
            EXPECT_FALSE(option.required);
            EXPECT_FALSE(option.hasArgs);
            continue;
        }
        try {
            Option option(c.opt, c.longOpt, "Description");
            // Reached only when the constructor returns; an exception of any other type leaves the
            // loop and fails the test.
            FAIL() << "no exception";
        } catch (const IllegalParametersException& e) {
            EXPECT_EQ(e.getMessage(), c.message);
            EXPECT_EQ(e.getResources(), c.resources);
            EXPECT_EQ(e.getComponent(), "halix-base");
        }
    }
}

// The three lists always share one length, set by the last setter called.
TEST(OptionTest, ArgumentListsChangeTogether)
{
    using Names = std::vector<UString>;

    Option option("e", "record", "Record");
    // Two names, then one default: the later call sets the length to 1, which cuts the names to
    // "RESW" and pads the values with "".
    option.setArgNames("RESW", "RESH");
    option.setArgDefaultValues("1920");
    EXPECT_TRUE(option.hasArgs);
    EXPECT_EQ(option.argNames, Names{"RESW"});
    EXPECT_EQ(option.argDefaultValues, Names{"1920"});
    EXPECT_EQ(option.argValues, Names{""});

    option.setArgAmount(3);
    EXPECT_EQ(option.argNames, (Names{"RESW", "", ""}));
    EXPECT_EQ(option.argDefaultValues, (Names{"1920", "", ""}));
    EXPECT_EQ(option.argValues, (Names{"", "", ""}));

    option.setArgValues("1280", "720", "30");
    EXPECT_EQ(option.argValues, (Names{"1280", "720", "30"}));
    EXPECT_EQ(option.argNames, (Names{"RESW", "", ""}));

    option.setArgAmount(0);
    EXPECT_FALSE(option.hasArgs);
    EXPECT_EQ(option.argValues.size(), 3u) << "a count of 0 leaves the lists";

    // The lists are still 3 long after a count of 0; setting two names shrinks the values to their
    // first two and sets hasArgs again.
    option.setArgNames(Names{"A", "B"});
    EXPECT_TRUE(option.hasArgs);
    EXPECT_EQ(option.argNames, (Names{"A", "B"}));
    EXPECT_EQ(option.argValues, (Names{"1280", "720"}));

    // An empty vector clears hasArgs and empties only its own list, so the names keep their two
    // entries.
    option.setArgDefaultValues(Names{});
    EXPECT_FALSE(option.hasArgs);
    EXPECT_TRUE(option.argDefaultValues.empty()) << "an empty vector empties its own list";
    EXPECT_EQ(option.argNames.size(), 2u);

    option.setArgValues(option.argNames);
    EXPECT_EQ(option.argValues, (Names{"A", "B"}));

    // A negative count is refused with AssertException, not IllegalParametersException.
    EXPECT_THROW(option.setArgAmount(-1), AssertException);
}

TEST(OptionTest, Match)
{
    const Option withLong("i", "input", "Input file");
    const Option withoutLong("x", "", "No long name");
    const Option shortLong("a", "ab", "Two-code-point long name");
    // A default-constructed Option, which matches no text, not even an empty one.
    const Option placeholder;
    struct Case {
        const char* name;
        const Option& option;
        const char* text;
        bool matches;
    };
    // A text matches only a whole short or long name: neither a prefix nor a single letter of the
    // long name does, and an empty long name matches no text.
    const Case cases[] = {
        {"short-name", withLong, "i", true},
        {"long-name", withLong, "input", true},
        {"other-long-name", withLong, "inp", false},
        {"empty-name", withLong, "", false},
        {"short-name-is-not-a-long-name", withLong, "n", false},
        {"no-long-name", withoutLong, "input", false},
        {"two-code-point-long-name", shortLong, "ab", true},
        {"placeholder", placeholder, "i", false},
        {"placeholder-empty-name", placeholder, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.option.match(c.text), c.matches);
    }
}
