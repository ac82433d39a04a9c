/*
 * Tests DemoPartSettings, which is built from one JSON entry with a JSON order, a start offset and
 * a priority offset. A parameterized test checks every stored field for each entry in readCases.
 * Further tests cover refused entries, export, the text description, the value constructor and
 * moves. Params are compared as text produced by the same JSON writer (jsonText), so the spacing
 * in the expectations does not matter.
 */
#include <Halix/Tavorin/Settings/DemoPartSettings.h>

#include "support/SettingsFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

using namespace Halix;
using HalixTest::JsonDocument;
using HalixTest::jsonText;

namespace {

// The JSON writer's own text of a JSON text, so that expectations can be written compactly.
std::string canonical(const char* text)
{
    // Running the expected text through the writer as well lets an expectation be spaced freely
    // and still match the writer's exact output.
    return jsonText(JsonDocument::fromText(text).value());
}

// Each case holds the entry text, the three constructor arguments, and the expected name, start,
// duration, priority and params text. The params text is "null" when the entry has none.
struct ReadCase {
    const char* name;
    const char* entry;
    int jsonOrder;
    double startOffset;
    int priorityOffset;
    const char* expectedName;
    double start;
    double duration;
    int priority;
    const char* params;
};

// With this, gtest prints a failing case by its name rather than as raw bytes.
void PrintTo(const ReadCase& c, std::ostream* out)
{
    *out << c.name;
}

class DemoPartSettingsReadTest : public ::testing::TestWithParam<ReadCase> {};

// Worked cases: a missing duration reads as 9999999. In OffsetsAddToTheEntrysOwnValues, start is
// 2+15=17 and priority is 1+3=4. A value of the wrong kind is treated as absent, giving start 0+10
// and priority 0+2. A priority of -2.5 floors to -3, plus 1 gives -2. 2147483647 plus 5 stays at
// 2147483647.
const ReadCase readCases[] = {
    {"OnlyTypeTakesDefaultsAndOffsets", R"({"type": "halix.clearscreen"})", 3, 10.0, 2, "", 10.0, 9999999.0, 2,
     "null"},
    {"EveryKey", R"({"name": "logo", "type": "t", "start": 1.5, "duration": 4, "priority": -3,
                     "params": {"b": [1, 2], "a": "x"}})",
     0, 0.0, 0, "logo", 1.5, 4.0, -3, R"({"a":"x","b":[1,2]})"},
    {"OffsetsAddToTheEntrysOwnValues", R"({"type": "t", "start": 2, "priority": 1})", 7, 15.0, 3, "", 17.0,
     9999999.0, 4, "null"},
    {"EmptyParamsObjectIsKept", R"({"type": "t", "params": {}})", 0, 0.0, 0, "", 0.0, 9999999.0, 0, "{}"},
    {"WrongKindsCountAsAbsent", R"({"type": "t", "name": 5, "start": "5", "duration": true, "priority": "9"})", 0,
     10.0, 2, "", 10.0, 9999999.0, 2, "null"},
    {"PriorityIsFloored", R"({"type": "t", "priority": -2.5})", 0, 0.0, 1, "", 0.0, 9999999.0, -2, "null"},
    {"PrioritySumIsClamped", R"({"type": "t", "priority": 2147483647})", 0, 0.0, 5, "", 0.0, 9999999.0, 2147483647,
     "null"},
    {"NegativeStartIsAccepted", R"({"type": "t", "start": -4, "duration": 1})", 0, 0.0, 0, "", -4.0, 1.0, 0, "null"},
};

} // namespace

// jsonOrder is copied unchanged, and subsequentPriority and overlapRow start at 0 whatever the
// entry says.
TEST_P(DemoPartSettingsReadTest, ReadsTheEntry)
{
    const ReadCase& c = GetParam();
    const JsonDocument document = JsonDocument::fromText(c.entry);
    const DemoPartSettings settings(document.path(), c.jsonOrder, c.startOffset, c.priorityOffset);
    EXPECT_STREQ(settings.name.c_str(), c.expectedName);
    EXPECT_EQ(settings.start, c.start);
    EXPECT_EQ(settings.duration, c.duration);
    EXPECT_EQ(settings.priority, c.priority);
    EXPECT_EQ(settings.jsonOrder, c.jsonOrder);
    EXPECT_EQ(settings.subsequentPriority, 0);
    EXPECT_EQ(settings.overlapRow, 0);
    EXPECT_EQ(jsonText(settings.params.get()), canonical(c.params));
}

// The case name becomes the test name, so each name must be unique and contain only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Entries, DemoPartSettingsReadTest, ::testing::ValuesIn(readCases),
                         [](const ::testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

// A missing type, and what would drop what the entry's author wrote: params of another kind, a
// priority an int cannot hold.
TEST(DemoPartSettingsTest, TypeIsRequiredAndMistakesOfTheEntryAreRefused)
{
    // Each pair is an entry and the exact message it must raise. In the last case, -2147483649 is
    // one below the int range and is shown in the message in the short form -2.14748e+09.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"name": "x"})", "Cannot read required field \"root.type\"!"},
        {R"({"type": 3})", "Cannot read required field \"root.type\": a number where a string is needed!"},
        {R"({"type": "t", "params": [1, 2]})", "Cannot read field \"root.params\": an array where an object is needed!"},
        {R"({"type": "t", "params": "red"})", "Cannot read field \"root.params\": a string where an object is needed!"},
        {R"({"type": "t", "priority": 1e10})",
         "Invalid value (1e+10) in field \"root.priority\"! Must be a whole number from -2147483648 to 2147483647."},
        {R"({"type": "t", "priority": -2147483649})",
         "Invalid value (-2.14748e+09) in field \"root.priority\"! Must be a whole number from -2147483648 to "
         "2147483647."},
    };
    for (const auto& [entry, message] : cases) {
        const JsonDocument document = JsonDocument::fromText(entry, "demo.json");
        const JsonPath path = document.path();
        // The settings are built only to make them throw, and the exception of the named type is
        // returned for inspection.
        const auto e = HalixTest::caughtException<IllegalFormatException>(
            [&] { DemoPartSettings settings(path, 0, 0.0, 0); });
        EXPECT_EQ(e.getMessage(), message) << entry;
        // The exception also carries the file name given to fromText as its resources.
        EXPECT_EQ(e.getResources(), "demo.json");
    }
    // The bounds themselves are taken.
    const JsonDocument lowest = JsonDocument::fromText(R"({"type": "t", "priority": -2147483648})");
    // Written as -2147483647 - 1 because the literal 2147483648 does not fit in int, so
    // -2147483648 would not have type int.
    EXPECT_EQ(DemoPartSettings(lowest.path(), 0, 0.0, 0).priority, -2147483647 - 1);
}

// The offsets were added while reading, so the export writes start 10 and priority 2. jsonOrder,
// subsequentPriority and overlapRow are never written, even when set.
TEST(DemoPartSettingsTest, ExportKeepsTheOffsetsAndDropsOrderAndRows)
{
    const JsonDocument document = JsonDocument::fromText(R"({"type": "halix.clearscreen"})");
    DemoPartSettings settings(document.path(), 3, 10.0, 2);
    settings.subsequentPriority = 5;
    settings.overlapRow = 1;
    const JsonDocument exported = JsonDocument::adopt(settings.exportJson());
    EXPECT_EQ(jsonText(exported.value()),
              canonical(R"({"duration":9999999,"name":"","params":null,"priority":2,"start":10,
                            "type":"halix.clearscreen"})"));
}

// Nested arrays and objects inside params come out whole in the export.
TEST(DemoPartSettingsTest, ExportCopiesParams)
{
    const JsonDocument document = JsonDocument::fromText(R"({"type": "t", "params": {"n": [1, {"m": true}]}})");
    const DemoPartSettings settings(document.path(), 0, 0.0, 0);
    const JsonDocument exported = JsonDocument::adopt(settings.exportJson());
    EXPECT_EQ(jsonText(exported.value()),
              canonical(R"({"duration":9999999,"name":"","params":{"n":[1,{"m":true}]},"priority":0,"start":0,
                            "type":"t"})"));
}

// toString gives the same text whatever padding it is passed, and duration 9999999 prints as
// 1e+07. toStringDebug wraps that text in "DemoPartSettings(...)".
TEST(DemoPartSettingsTest, DescriptionIgnoresThePadding)
{
    const JsonDocument document = JsonDocument::fromText(R"({"type": "halix.clearscreen"})");
    const DemoPartSettings settings(document.path(), 3, 10.0, 2);
    const std::string expected = "{ name=\"\", type=\"halix.clearscreen\",\n  start=10, duration=1e+07, "
                                 "priority=2, jsonOrder=3, params=null }";
    EXPECT_EQ(settings.toString("").c_str(), expected);
    EXPECT_EQ(settings.toString("      ").c_str(), expected);
    EXPECT_EQ(settings.toStringDebug("  ").c_str(), "DemoPartSettings(" + expected + ")");
}

// The arguments are, in order: name, type, start, duration, priority, jsonOrder and params.
TEST(DemoPartSettingsTest, ValueConstructorCopiesParams)
{
    const JsonDocument params = JsonDocument::fromText(R"({"k": 1})");
    const DemoPartSettings settings("n", "t", 1.0, 2.0, 3, 4, *params.value());
    EXPECT_STREQ(settings.name.c_str(), "n");
    EXPECT_STREQ(settings.type.c_str(), "t");
    EXPECT_EQ(settings.start, 1.0);
    EXPECT_EQ(settings.duration, 2.0);
    EXPECT_EQ(settings.priority, 3);
    EXPECT_EQ(settings.jsonOrder, 4);
    // The stored params sit at a different address from the argument but have the same text, so
    // the constructor keeps its own copy.
    EXPECT_NE(settings.params.get(), params.value());
    EXPECT_EQ(jsonText(settings.params.get()), canonical(R"({"k":1})"));
}

// A move empties the name and type texts of the source. The source's params still read {"k":1}, so
// params are not taken from the source.
TEST(DemoPartSettingsTest, MovesTakeTheTextsAndLeaveTheSourceDescribable)
{
    const JsonDocument document =
        JsonDocument::fromText(R"({"name": "a", "type": "t", "start": 1, "priority": 2, "params": {"k": 1}})");
    DemoPartSettings source(document.path(), 6, 0.0, 0);
    source.subsequentPriority = 4;
    source.overlapRow = 1;

    DemoPartSettings moved(std::move(source));
    DemoPartSettings assigned(document.path(), 0, 0.0, 0);
    assigned = std::move(moved);

    // Both the move-constructed source and the move-assigned one must stay describable, with empty
    // texts and their params intact.
    for (const DemoPartSettings* emptied : {&source, &moved}) {
        EXPECT_STREQ(emptied->name.c_str(), "");
        EXPECT_STREQ(emptied->type.c_str(), "");
        EXPECT_EQ(jsonText(emptied->params.get()), canonical(R"({"k":1})"));
    }
    EXPECT_STREQ(assigned.name.c_str(), "a");
    EXPECT_STREQ(assigned.type.c_str(), "t");
    EXPECT_EQ(assigned.start, 1.0);
    EXPECT_EQ(assigned.priority, 2);
    EXPECT_EQ(assigned.jsonOrder, 6);
    EXPECT_EQ(assigned.subsequentPriority, 4);
    EXPECT_EQ(assigned.overlapRow, 1);
    EXPECT_EQ(jsonText(assigned.params.get()), canonical(R"({"k":1})"));

    // Moving an object into itself through a reference must leave its name and params unchanged.
    DemoPartSettings& self = assigned;
    assigned = std::move(self);
    EXPECT_STREQ(assigned.name.c_str(), "a");
    EXPECT_EQ(jsonText(assigned.params.get()), canonical(R"({"k":1})"));
}
