// A changed tree written back into its document's own text: what was not changed stays byte for
// byte, and each change touches its own text alone.

#include <Halix/System/JsonSourceText.h>

#include <Halix/System/JSON.h>

#include "support/MeasuredChild.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace Halix;

namespace {

std::unique_ptr<JSONValue> parseText(const std::string& text)
{
    // Returns the tree parsed from text; the tests check the result against nullptr before using
    // it.
    return std::unique_ptr<JSONValue>(JSON::Parse(text.c_str()));
}

JSONValue* at(JSONValue* value, const wchar_t* key)
{
    // Looks a member up by key; the tests call it only with keys the tree holds.
    return value->Child(key);
}

TEST(JsonSourceTextTest, AnUnchangedTreeGivesBackTheSameBytes)
{
    struct Case
    {
        const char* name;
        std::string text;
    };
    // Each text carries a spelling that writing the tree out afresh would lose. These include key
    // order, CRLF and tabs, and number forms such as 0.10, 1E+2, -0.0 and 9007199254740993, which
    // is 2^53 + 1 and has no exact double. They also include escapes beside raw UTF-8, 300 levels
    // of nesting, blank containers, a repeated key, blanks around the value, and literals spelled
    // False and NULL.
    const Case cases[] = {
        {"OddKeyOrder", "{\"z\": 1, \"b\": 2, \"a\": {\"y\": true, \"c\": null}}\n"},
        {"CrlfAndTabs", "{\r\n\t\"a\": [\r\n\t\t1,\r\n\t\t2\r\n\t],\r\n\t\"b\": \"x\"\r\n}\r\n"},
        {"NumberSpellings",
         "[0.10, 2.0, 1e-7, 1E+2, -0.0, 3.141592653589793, 0.3333333333333333, 123456789012345678, 9007199254740993]"},
        {"EscapesAndUtf8",
         "{\"\\u00e9t\\u00e9\": \"caf\xc3\xa9 \\\"q\\\" \\n \\ud83d\\ude00 \xf0\x9f\x98\x80\", \"/\": \"\\/\"}"},
        {"DeepNesting", std::string(300, '[') + "1" + std::string(300, ']')},
        {"EmptyContainers", "{ \"a\": {}, \"b\": [ ], \"c\": {\n}, \"d\": \"\" }"},
        {"DuplicateKeys", "{\"a\": 1, \"a\": 2}"},
        {"BlankAround", "  \n\t[1]  \n\n"},
        {"Literals", "[true, False, NULL]"},
    };
    for (const Case& c : cases) {
        JsonSourceText source;
        // assign must take the text, matches must pair the parsed tree with it, and render of the
        // unchanged tree must give back every byte.
        ASSERT_TRUE(source.assign(c.text)) << c.name;
        const std::unique_ptr<JSONValue> tree = parseText(c.text);
        ASSERT_NE(nullptr, tree) << c.name;
        EXPECT_TRUE(source.matches(*tree)) << c.name;
        EXPECT_EQ(c.text, source.render(*tree)) << c.name;
    }
}

TEST(JsonSourceTextTest, TextThatIsNotOneJsonValueIsRefused)
{
    // Each of these must be refused: empty and blank text, an unclosed object, a trailing comma, a
    // second value after the first, a missing colon, a 0xff byte inside a string, a leading zero
    // and a number used as a key.
    for (const char* text : {"", "  ", "{\"a\": 1", "[1,]", "[1] 2", "{\"a\" 1}", "[\"\xff\"]", "[01]", "{1: 2}"}) {
        JsonSourceText source;
        EXPECT_FALSE(source.assign(text)) << text;
        // A refused text leaves the source empty.
        EXPECT_TRUE(source.isEmpty()) << text;
    }
}

TEST(JsonSourceTextTest, EachEditChangesItsOwnTextAlone)
{
    struct Case
    {
        const char* name;
        std::string text;
        std::function<void(JSONValue&)> edit;
        std::string expected;
    };
    const Case cases[] = {
        {"NumberKeepsItsNeighboursSpelling", "{\"b\": 0.10, \"a\": [1e-7, -0.0, 123456789012345678]}",
         [](JSONValue& root) { root.SetChild(L"b", new JSONValue(0.2)); },
         "{\"b\": 0.2, \"a\": [1e-7, -0.0, 123456789012345678]}"},
        {"OneColourChannel", "{\"color\": [0.05, 0.05, 0.10, 1]}",
         [](JSONValue& root) {
             // TakeChild hands over the first channel, which is deleted, and a new value goes in
             // at the same index. Only that value is written again, so 0.05 and 0.10 keep their
             // spelling.
             JSONValue* color = at(&root, L"color");
             delete color->TakeChild(0);
             color->InsertChild(0, new JSONValue(0.2));
         },
         "{\"color\": [0.2, 0.05, 0.10, 1]}"},
        {"StringAsUtf8", "{\"name\": \"caf\\u00e9\", \"label\": \"x\"}",
         [](JSONValue& root) { root.SetChild(L"label", new JSONValue(std::wstring(L"na\u00efve \"1\"\n"))); },
         "{\"name\": \"caf\\u00e9\", \"label\": \"na\xc3\xafve \\\"1\\\"\\n\"}"},
        {"MembersAddedWithTheNeighboursIndentationAndLineEnds",
         "{\r\n\t\"a\": 1,\r\n\t\"b\": {\r\n\t\t\"c\": 2\r\n\t}\r\n}\r\n",
         [](JSONValue& root) {
             // The new nested member and the new top-level one take their neighbours' tab
             // indentation and CRLF line ends. A comma is added after the member each one follows.
             at(&root, L"b")->SetChild(L"d", parseText("{\"x\": [1, 2], \"y\": {}}").release());
             root.SetChild(L"e", new JSONValue(std::wstring(L"f")));
         },
         "{\r\n\t\"a\": 1,\r\n\t\"b\": {\r\n\t\t\"c\": 2,\r\n\t\t\"d\": {\r\n\t\t\t\"x\": [1, 2],\r\n\t\t\t\"y\": "
         "{}\r\n\t\t}\r\n\t},\r\n\t\"e\": \"f\"\r\n}\r\n"},
        {"MemberAddedOnOneLine", "{ \"a\": 1, \"b\": 2 }",
         [](JSONValue& root) { root.SetChild(L"c", new JSONValue(3)); }, "{ \"a\": 1, \"b\": 2, \"c\": 3 }"},
        {"RemovedMembersTakeTheirLines", "{\n  \"a\": 1,\n  \"b\": 2,\n  \"c\": 3,\n  \"d\": 4\n}",
         [](JSONValue& root) {
             // Each removed member takes its line and its comma with it; b, left last, also loses
             // the comma that followed it.
             root.RemoveChild(L"a");
             root.RemoveChild(L"c");
             root.RemoveChild(L"d");
         },
         "{\n  \"b\": 2\n}"},
        {"EveryMemberRemoved", "{\n  \"a\": 1\n}", [](JSONValue& root) { root.RemoveChild(L"a"); }, "{}"},
        {"ElementRemovedFromTheMiddle", "[\n  {\"n\": 1},\n  {\"n\": 2},\n  {\"n\": 3}\n]",
         [](JSONValue& root) { delete root.TakeChild(1); }, "[\n  {\"n\": 1},\n  {\"n\": 3}\n]"},
        {"ElementMovedToTheEndKeepsItsText",
         "[\n  { \"n\": \"a\",  \"start\": 1 },\n  { \"n\": \"b\",  \"start\": 2, \"p\": [1,2] },\n  { \"n\": \"c\", "
         "\"start\": 3 }\n]\n",
         [](JSONValue& root) {
             // The taken element keeps its own spacing and its [1,2] text at its new place; only
             // start is written anew.
             JSONValue* moved = root.TakeChild(1);
             moved->SetChild(L"start", new JSONValue(7));
             root.InsertChild(2, moved);
         },
         "[\n  { \"n\": \"a\",  \"start\": 1 },\n  { \"n\": \"c\", \"start\": 3 },\n  { \"n\": \"b\",  \"start\": 7, "
         "\"p\": [1,2] }\n]\n"},
        {"NewElementBetweenOthers", "[\n    1,\n    2\n]",
         [](JSONValue& root) { root.InsertChild(1, parseText("{\"k\": [[1], 2]}").release()); },
         "[\n    1,\n    {\n        \"k\": [\n            [1],\n            2\n        ]\n    },\n    2\n]"},
        {"KeyAddedBesideKeysWrittenOneToALine",
         "{\"keys\": [\n  { \"time\": 0, \"value\": [0,0,0,1] },\n  { \"time\": 4, \"value\": [1,1,1,1] }\n]}",
         [](JSONValue& root) {
             // The second insert shifts the first one down. The new entries copy their neighbours'
             // layout, one to a line with no spaces inside value, so [1, 0, 0, 1] is written as
             // [1,0,0,1].
             at(&root, L"keys")->InsertChild(1, parseText("{\"time\": 2, \"value\": [1, 0, 0, 1]}").release());
             at(&root, L"keys")->InsertChild(0, parseText("{\"time\": -1, \"value\": []}").release());
         },
         "{\"keys\": [\n  { \"time\": -1, \"value\": [] },\n  { \"time\": 0, \"value\": [0,0,0,1] },\n  "
         "{ \"time\": 2, \"value\": [1,0,0,1] },\n  { \"time\": 4, \"value\": [1,1,1,1] }\n]}"},
        {"KindChangedAtItsLinesIndentation", "{\n  \"a\": 1,\n  \"b\": 2\n}",
         [](JSONValue& root) { root.SetChild(L"a", parseText("{\"x\": 1}").release()); },
         "{\n  \"a\": {\n    \"x\": 1\n  },\n  \"b\": 2\n}"},
        {"NewTrackOneKeyALine", "{\n  \"color\": [0.2, 1],\n  \"b\": 2\n}",
         [](JSONValue& root) {
             // Replacing a number by a keyframes object writes it across lines, indented two more
             // than the member, with each keyframe on its own line.
             root.SetChild(L"color", parseText("{\"keyframes\": [{\"time\": 0, \"value\": [0.2, 1]},"
                                               " {\"time\": 4, \"value\": [0.2, 1]}]}")
                                         .release());
         },
         "{\n  \"color\": {\n    \"keyframes\": [\n      { \"time\": 0, \"value\": [0.2, 1] },\n"
         "      { \"time\": 4, \"value\": [0.2, 1] }\n    ]\n  },\n  \"b\": 2\n}"},
        {"EmptyContainerFilled", "{\"list\": [], \"map\": {}}",
         [](JSONValue& root) {
             // The filled empty list stays on one line, while the filled empty object is written
             // across lines with a two-space step.
             at(&root, L"list")->InsertChild(0, new JSONValue(0.1));
             at(&root, L"map")->SetChild(L"k", new JSONValue(true));
         },
         "{\"list\": [0.1], \"map\": {\n  \"k\": true\n}}"},
        {"DuplicateNameRemovedWithEveryMemberOfIt", "{\"a\": 1, \"b\": 0, \"a\": 2}",
         [](JSONValue& root) { root.RemoveChild(L"a"); }, "{\"b\": 0}"},
        {"DuplicateNameChangedKeepsTheEarlierAsWritten", "{\"a\": 1, \"b\": 0, \"a\": 2}",
         [](JSONValue& root) { root.SetChild(L"a", new JSONValue(3)); }, "{\"a\": 1, \"b\": 0, \"a\": 3}"},
        {"SiblingRemovedAndAOneMemberEntryEditedDeep",
         "[\n  { \"p\": { \"a\": 1, \"b\": 2, \"c\": 3 } },\n  { \"p\": { \"a\": 4, \"b\": 5, \"c\": 6 } }\n]",
         [](JSONValue& root) {
             // Removing the first element makes the second one Child(0). Only its c changes, so
             // the rest of its one-line entry stays as written.
             delete root.TakeChild(0);
             at(root.Child(std::size_t(0)), L"p")->SetChild(L"c", new JSONValue(7));
         },
         "[\n  { \"p\": { \"a\": 4, \"b\": 5, \"c\": 7 } }\n]"},
        {"DeepValueInADeepDocument", std::string(200, '[') + "1, 2" + std::string(200, ']'),
         [](JSONValue& root) {
             JSONValue* inner = &root;
             // Walks down while the first child is an array, reaching the innermost array at depth
             // 200, whose children are 1 and 2.
             while (inner->Child(std::size_t(0))->IsArray()) {
                 inner = inner->Child(std::size_t(0));
             }
             delete inner->TakeChild(1);
             // The negative zero put in here is expected as -0.
             inner->InsertChild(1, new JSONValue(-0.0));
         },
         std::string(200, '[') + "1, -0" + std::string(200, ']')},
    };
    for (const Case& c : cases) {
        JsonSourceText source;
        ASSERT_TRUE(source.assign(c.text)) << c.name;
        const std::unique_ptr<JSONValue> tree = parseText(c.text);
        ASSERT_NE(nullptr, tree) << c.name;
        c.edit(*tree);
        const std::string written = source.render(*tree);
        EXPECT_EQ(c.expected, written) << c.name;
        // What is written reads as the edited tree.
        const std::unique_ptr<JSONValue> reread = parseText(written);
        ASSERT_NE(nullptr, reread) << c.name;
        // Stringify without layout compares content only, so differences in spelling between the
        // tree and the rewritten text do not count.
        EXPECT_EQ(tree->Stringify(false), reread->Stringify(false)) << c.name;
    }
}

// A save after an undo past an earlier save: what the tree holds as an earlier text had it is
// written as that text has it.
TEST(JsonSourceTextTest, ValuesAnEarlierTextHeldComeBackAsItWroteThem)
{
    struct Case
    {
        const char* name;
        std::string original;
        // The change that was saved; the tree written is the original one again.
        std::function<void(JSONValue&)> edit;
    };
    const Case cases[] = {
        {"NumberChangedBack", "{\"clear\": {\"color\": [0.05, 0.10, 1.0, 1]}, \"speed\": 2.50}",
         [](JSONValue& root) {
             root.SetChild(L"speed", new JSONValue(3));
             JSONValue* color = at(at(&root, L"clear"), L"color");
             delete color->TakeChild(1);
             color->InsertChild(1, new JSONValue(0.5));
         }},
        {"EntryCutAndPutBack",
         "{\"demoparts\": [\n    { \"name\": \"a\",   \"start\": 0.0 },\n    {\n      \"name\": \"b\",\n"
         "      \"params\": { \"keys\": [ [0,1], [2,3] ] }\n    },\n    { \"name\": \"c\" }\n]}\n",
         [](JSONValue& root) { delete at(&root, L"demoparts")->TakeChild(1); }},
        {"MemberRemovedAndPutBack", "{\n  \"a\": 1.50,\n  \"b\": { \"c\": [ 1e2 ] }\n}",
         [](JSONValue& root) { root.RemoveChild(L"b"); }},
    };
    for (const Case& c : cases) {
        JsonSourceText original;
        ASSERT_TRUE(original.assign(c.original)) << c.name;
        const std::unique_ptr<JSONValue> tree = parseText(c.original);
        ASSERT_NE(nullptr, tree) << c.name;
        // edited is a copy, so tree keeps the original content for the final render.
        JSONValue edited(*tree);
        c.edit(edited);
        JsonSourceText saved;
        // saved holds the text as the change wrote it, for example speed 3 in place of 2.50.
        ASSERT_TRUE(saved.assign(original.render(edited))) << c.name;
        // The edit must have changed the text, or the final check would pass without showing
        // anything.
        ASSERT_NE(c.original, saved.getText()) << c.name;
        // Rendering the original tree against the saved text, with the original source passed as
        // an earlier text, must restore the earlier spellings byte for byte. These include 2.50
        // and the removed entry's own layout.
        EXPECT_EQ(c.original, saved.render(*tree, {&original})) << c.name;
    }
}

TEST(JsonSourceTextTest, NewNumbersAreTheShortestTextOfTheirDouble)
{
    struct Case
    {
        double value;
        const char* written;
    };
    const Case cases[] = {
        {0.2, "0.2"},
        {3.141592653589793, "3.141592653589793"},
        {1.0 / 3.0, "0.3333333333333333"},
        {123456789012345678.0, "123456789012345680"},
        {1e-7, "1e-07"},
        {-0.0, "-0"},
        {2.0, "2"},
        {static_cast<double>(0.2f), "0.20000000298023224"},
    };
    for (const Case& c : cases) {
        // Each value formatted alone must give the shortest text that parses back to the same
        // double. So 123456789012345678 becomes 123456789012345680, 1e-7 takes a two-digit
        // exponent, and the widened 0.2f keeps all 17 digits.
        EXPECT_EQ(c.written, JsonSourceText::format(JSONValue(c.value), "", "  ", "\n")) << c.written;
        const std::unique_ptr<JSONValue> reread = parseText(c.written);
        ASSERT_NE(nullptr, reread);
        // Each written text must read back to exactly the double it came from.
        EXPECT_EQ(c.value, reread->AsNumber()) << c.written;
    }
}

#if !defined(__SANITIZE_ADDRESS__)
// The place of every value costs about 150 bytes beside the text: a text of one-digit numbers
// would take 75 times its size (a 10 MB demo file 750 MB). A text of more values than the bound is
// not taken, and its values are counted before any place is kept.
TEST(JsonSourceTextTest, ATextOfMoreValuesThanTheBoundIsNotTaken)
{
    // "b" holds a string whose escaped quotes stand around a comma: no value ends there.
    const auto numbers = [](std::size_t count) {
        std::string text = "{\"a\": {\"b\": \"\\\",\\\"\"}, \"n\": [";
        for (std::size_t i = 0; i < count; ++i)
            text += i == 0 ? "0" : ",0";
        return text + "]}";
    };
    // The object, its member "a", the member "b" of that and the list are 4 values.
    const std::string atTheBound = numbers(JsonSourceText::maxValues - 4);
    JsonSourceText source;
    // maxValues - 4 zeros plus the 4 other values come to exactly maxValues, which must still be
    // taken.
    ASSERT_TRUE(source.assign(atTheBound));
    EXPECT_TRUE(source.matches(*parseText(atTheBound)));

    // This text has four times the bound of zeros. Peak memory growth must stay under 32 * 1024
    // KB, that is 32 MB, while it is refused.
    const std::string past = numbers(4 * JsonSourceText::maxValues);
    const HalixTest::MeasuredRun run = HalixTest::runMeasured([&past]() -> std::string {
        JsonSourceText refused;
        // The outcome string tells a refusal that left state behind apart from one that left the
        // source empty.
        return refused.assign(past) ? "taken" : (refused.isEmpty() ? "refused" : "refused, not empty");
    });
    EXPECT_EQ(run.outcome, "refused");
    EXPECT_LT(run.peakGrowthKb, 32 * 1024);
}
#endif

// Of the members of one object that share a key the reader keeps the last: an edit of it is
// written there, and the earlier ones stay as they are, however many members the object has.
TEST(JsonSourceTextTest, AnEditOfARepeatedKeyGoesToItsLastMember)
{
    // 20000 distinct keys come first, so the repeated key has to be found among many members.
    std::string text = "{";
    for (int i = 0; i < 20000; ++i)
        text += "\"k" + std::to_string(i) + "\": " + std::to_string(i) + ", ";
    // k7 appears three times, as 7, 70 and lastly 700; the parsed tree holds 700.
    text += "\"k7\": 70, \"x\": 1, \"k7\": 700}";
    JsonSourceText source;
    ASSERT_TRUE(source.assign(text));
    std::unique_ptr<JSONValue> tree = parseText(text);
    ASSERT_TRUE(source.matches(*tree));
    JSONValue changed(7000.0);
    // Swap puts 7000 in place of the value the tree holds for k7.
    tree->Child(L"k7")->Swap(changed);
    std::string expected = text;
    // rfind finds the last 700, the only one the edit may change; the k7 members written as 7 and
    // 70 stay as they are.
    expected.replace(expected.rfind("700"), 3, "7000");
    EXPECT_EQ(source.render(*tree), expected);
}

} // namespace
