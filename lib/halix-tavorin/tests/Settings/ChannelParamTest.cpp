/*
 * Checks ChannelParam against the channels.json fixture. parse appends the strings of an array
 * field to the names already held, in array order. It throws IllegalFormatException for a missing
 * or non-array field, an empty array when required, or a non-string element. Copies, moves and
 * self-assignment keep or pass on the names, and toString and toStringDebug render the list.
 * parsed() seeds a ChannelParam with earlier names before parsing one field, so the appending can
 * be seen.
 */
#include <Halix/Tavorin/Settings/ChannelParam.h>

#include "support/SettingsFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace Halix;
using HalixTest::JsonDocument;

namespace {

const JsonDocument& fixture()
{
    // Read on the first call only and shared by every test here.
    static const JsonDocument document = JsonDocument::fromFile("channels.json");
    return document;
}

// UString names become std::string so whole lists compare with EXPECT_EQ and print on failure.
std::vector<std::string> names(const ChannelParam& param)
{
    std::vector<std::string> result;
    for (const UString& name : param.channels) {
        result.push_back(name.c_str());
    }
    return result;
}

ChannelParam parsed(const std::vector<std::string>& previous, const char* field, bool required)
{
    ChannelParam param;
    for (const std::string& name : previous) {
        param.channels.push_back(name.c_str());
    }
    param.parse(fixture().path(field), required);
    return param;
}

} // namespace

TEST(ChannelParamTest, ParseAppendsTheNamesInArrayOrder)
{
    struct Case {
        const char* field;
        bool required;
        std::vector<std::string> previous;
        std::vector<std::string> expected;
    };
    // Duplicates and empty names are kept as given, and non-ASCII bytes pass through unchanged;
    // required changes nothing when the array has entries.
    const std::vector<Case> cases = {
        {"two", false, {}, {"noise.png", "bricks.png"}},
        {"two", true, {}, {"noise.png", "bricks.png"}},
        {"duplicates", false, {}, {"x", "", "x"}},
        {"unicode", false, {}, {"\xC3\xA9t\xC3\xA9.png"}},
        {"empty", false, {}, {}},
        // Names of an earlier parse stay in front.
        {"two", false, {"first.png"}, {"first.png", "noise.png", "bricks.png"}},
        {"empty", false, {"first.png"}, {"first.png"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + (c.required ? " required" : ""));
        EXPECT_EQ(names(parsed(c.previous, c.field, c.required)), c.expected);
    }
}

TEST(ChannelParamTest, ParseFailures)
{
    struct Case {
        const char* field;
        bool required;
        std::string component;
        std::string message;
        std::vector<std::string> namesAfter;
    };
    // Worked: required only matters for an empty array, which passes when not required but fails
    // with the minimum-length message when it is; a missing field fails either way.
    const std::vector<Case> cases = {
        // A missing entry is not an empty list, even when not required.
        {"missing", false, "halix-base", "Cannot read required field \"root.missing\"!", {"old"}},
        {"nothing", false, "halix-base", "Cannot read required field \"root.nothing\"!", {"old"}},
        {"single",
         false,
         "halix-base",
         "Cannot read required field \"root.single\": a string where an array is needed!",
         {"old"}},
        {"empty",
         true,
         "halix-base",
         "Expected array of minimum length 1 items at \"root.empty\" but has 0 items!",
         {"old"}},
        // The array's path, not the element's; the names before the bad element stay.
        {"secondIsNumber", false, "halix-tavorin", "Expected strings in channel array at \"root.secondIsNumber\"!",
         {"old", "noise.png"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        ChannelParam param;
        // An "old" name held before parsing shows what a failure leaves: earlier names stay, and
        // for secondIsNumber so does the first element, appended before the bad one is met.
        param.channels.push_back("old");
        const IllegalFormatException e = HalixTest::caughtException<IllegalFormatException>(
            [&] { param.parse(fixture().path(c.field), c.required); });
        EXPECT_EQ(e.getComponent(), c.component);
        EXPECT_EQ(e.getMessage(), c.message);
        // Every error names the fixture's file as its resource.
        EXPECT_EQ(e.getResources(), fixture().getFileName());
        EXPECT_EQ(names(param), c.namesAfter);
    }
}

TEST(ChannelParamTest, CopiesAndMoves)
{
    const ChannelParam two = parsed({}, "two", false);
    const std::vector<std::string> expected = {"noise.png", "bricks.png"};

    ChannelParam copy(two);
    EXPECT_EQ(names(copy), expected);

    // Construction from a const rvalue copies: the source keeps its names.
    ChannelParam fromConstRvalue(std::move(two));
    EXPECT_EQ(names(fromConstRvalue), expected);
    EXPECT_EQ(names(two), expected);

    ChannelParam assigned = parsed({}, "duplicates", false);
    assigned = two;
    EXPECT_EQ(names(assigned), expected);
    ChannelParam& self = assigned;
    // Self-assignment through a reference must leave the names intact.
    assigned = self;
    EXPECT_EQ(names(assigned), expected);

    ChannelParam moveAssigned = parsed({}, "duplicates", false);
    moveAssigned = std::move(copy);
    EXPECT_EQ(names(moveAssigned), expected);
    EXPECT_TRUE(copy.channels.empty());
    ChannelParam& selfMoved = moveAssigned;
    // Self-move through a reference keeps the names rather than emptying them.
    moveAssigned = std::move(selfMoved);
    EXPECT_EQ(names(moveAssigned), expected);
}

TEST(ChannelParamTest, Text)
{
    struct Case {
        std::vector<std::string> previous;
        const char* text;
        const char* debugText;
    };
    // An empty list prints as "[  ]"; names are quoted and joined by ", ", with an inner quote
    // printed as it stands, and the debug form wraps the same text in ChannelParam( ). The indent
    // argument shows in none of these one-line results.
    const std::vector<Case> cases = {
        {{}, "[  ]", "ChannelParam([  ])"},
        {{"a.png"}, "[ \"a.png\" ]", "ChannelParam([ \"a.png\" ])"},
        {{"a.png", "", "b\"c"}, "[ \"a.png\", \"\", \"b\"c\" ]", "ChannelParam([ \"a.png\", \"\", \"b\"c\" ])"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ChannelParam param;
        for (const std::string& name : c.previous) {
            param.channels.push_back(name.c_str());
        }
        EXPECT_STREQ(param.toString("    ").c_str(), c.text);
        EXPECT_STREQ(param.toStringDebug("    ").c_str(), c.debugText);
    }
}
