/*
 * Checks the JsonPath writers, each of which returns a new JSONValue node that the caller owns. A
 * table of cases compares each node's compact text with an expected string, and one case checks
 * how strings are stored as UTF-16. One test builds a whole settings object, saves it with
 * JsonHelper in pretty and compact form, loads it back and reads every member with the matching
 * JsonPath reader. Containers adopt the nodes handed to them, so only the root is freed.
 */
#include <Halix/System/JsonHelper.h>
#include <Halix/System/JsonPath.h>

#include "support/JsonPathReaders.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

using namespace Halix;
using namespace Halix::TestSupport;

namespace {

// A compact text of a node: numbers in their shortest exact form, so the stored double shows.
std::string nodeText(const JSONValue* node)
{
    if (node->IsNull()) {
        return "null";
    }
    if (node->IsBool()) {
        return node->AsBool() ? "true" : "false";
    }
    if (node->IsNumber()) {
        return numberText(node->AsNumber());
    }
    if (node->IsString()) {
        return "\"" + std::string(UString(node->AsString()).c_str()) + "\"";
    }
    std::string text;
    if (node->IsArray()) {
        for (const JSONValue* item : node->AsArray()) {
            text += (text.empty() ? "" : ", ") + nodeText(item);
        }
        return "[" + text + "]";
    }
    // Any node that is not null, bool, number, string or array is taken as an object; its keys are
    // printed bare, without quotes.
    for (const auto& member : node->AsObject()) {
        text += (text.empty() ? "" : ", ") + std::string(UString(member.first).c_str()) + ": " + nodeText(member.second);
    }
    return "{" + text + "}";
}

// One writer case: write builds a fresh node on each call and hands it to the caller to own, and
// expected is that node's nodeText.
struct WriterCase {
    const char* name;
    std::function<JSONValue*()> write;
    const char* expected;
};

// Alpha 0.25 differs from the 1 the reader fills in for a colour written without alpha, so the
// opaque read-back below can tell the two apart.
const RgbaColorf quarterColor(1.0f, 0.5f, 0.0f, 0.25f);

const WriterCase writerCases[] = {
    {"Bool", [] { return JsonPath::writeBool(false); }, "false"},
    {"Int", [] { return JsonPath::writeInt(-7); }, "-7"},
    {"Numberi", [] { return JsonPath::writeNumberi(2147483647); }, "2147483647"},
    {"NumberuAboveIntRangeIsWrittenNegative", [] { return JsonPath::writeNumberu(3000000000u); }, "-1294967296"},
    {"NumberuMaximum", [] { return JsonPath::writeNumberu(4294967295u); }, "-1"},
    {"NumberuSmall", [] { return JsonPath::writeNumberu(5u); }, "5"},
    {"NumberszSmall", [] { return JsonPath::writeNumbersz(5u); }, "5"},
    {"NumberszKeepsTheFullValue", [] { return JsonPath::writeNumbersz((std::size_t(1) << 32) + 5); }, "4294967301"},
    {"Numberd", [] { return JsonPath::writeNumberd(0.1); }, "0.1"},
    {"NumberfWidensExactly", [] { return JsonPath::writeNumberf(0.1f); }, "0.10000000149011612"},
    {"String", [] { return JsonPath::writeString("a\xc3\xb1"); }, "\"a\xc3\xb1\""},
    {"ColorWithoutAlpha", [] { return JsonPath::writeColor(quarterColor, false); }, "[1, 0.5, 0]"},
    {"ColorWithAlpha", [] { return JsonPath::writeColor(quarterColor, true); }, "[1, 0.5, 0, 0.25]"},
    {"Rangei", [] { return JsonPath::writeRangei(Rangei(-2, 3)); }, "[-2, 3]"},
    {"RangeuKeepsFullValues", [] { return JsonPath::writeRangeu(Rangeu(0u, 4294967295u)); }, "[0, 4294967295]"},
    {"Rangef", [] { return JsonPath::writeRangef(Rangef(0.5f, 0.1f)); }, "[0.5, 0.10000000149011612]"},
    {"Ranged", [] { return JsonPath::writeRanged(Ranged(0.5, 0.1)); }, "[0.5, 0.1]"},
    {"EmptyArray", [] { JSONArray items; return JsonPath::writeArray(items); }, "[]"},
    {"EmptyObject", [] { JSONObject members; return JsonPath::writeObject(members); }, "{}"},
    {"ObjectAdoptsItsChildren",
     [] {
         // The expected text lists a before b although b is given first, so the object prints its
         // members in key order. The array and both values end up adopted by the object node.
         JSONArray items{JsonPath::writeBool(true)};
         JSONObject members{{L"b", JsonPath::writeArray(items)}, {L"a", JsonPath::writeInt(1)}};
         return JsonPath::writeObject(members);
     },
     "{a: 1, b: [true]}"},
};

// Freeing each node frees everything it adopted: the sanitizer build reports a leak or a double
// free otherwise.
TEST(JsonPathTest, WritersMakeNodes)
{
    for (const WriterCase& row : writerCases) {
        SCOPED_TRACE(row.name);
        // The unique_ptr frees the root, and with it every adopted child, at the end of each row.
        const std::unique_ptr<JSONValue> node(row.write());
        EXPECT_EQ(nodeText(node.get()), row.expected);
    }
}

TEST(JsonPathTest, WriteStringStoresUtf16CodeUnits)
{
    const std::unique_ptr<JSONValue> node(JsonPath::writeString("\xf0\x9f\x98\x80"));
    ASSERT_TRUE(node->IsString());
    // A four-byte UTF-8 sequence is expected as two wchar_t code units, a surrogate pair, not as
    // one 32-bit unit.
    EXPECT_EQ(node->AsString(), std::wstring({static_cast<wchar_t>(0xD83D), static_cast<wchar_t>(0xDE00)}));
}

// A settings block written with every writer, saved, loaded and read back with the matching readers.
TEST(JsonPathTest, WrittenDocumentSavesLoadsAndReadsBackEqual)
{
    // 2^32 + 5 = 4294967301 does not fit in 32 bits, so this checks that the size writer and
    // reader keep all of its bits.
    const std::size_t bigSize = (std::size_t(1) << 32) + 5;
    JSONArray names{JsonPath::writeString("one"), JsonPath::writeString("two")};
    JSONObject inner{{L"flag", JsonPath::writeBool(true)}};
    JSONObject members{
        {L"bool", JsonPath::writeBool(true)},
        {L"int", JsonPath::writeInt(-7)},
        {L"numberi", JsonPath::writeNumberi(-2147483647 - 1)},
        {L"numberu", JsonPath::writeNumberu(3000000000u)},
        {L"numbersz", JsonPath::writeNumbersz(bigSize)},
        {L"numberd", JsonPath::writeNumberd(12345.5)},
        {L"numberf", JsonPath::writeNumberf(0.1f)},
        {L"string", JsonPath::writeString("a\xc3\xb1\xe2\x82\xac\xf0\x9f\x98\x80")},
        {L"color", JsonPath::writeColor(quarterColor, true)},
        {L"opaque", JsonPath::writeColor(quarterColor, false)},
        {L"rangei", JsonPath::writeRangei(Rangei(-2, 3))},
        {L"rangeu", JsonPath::writeRangeu(Rangeu(7u, 4294967295u))},
        {L"rangef", JsonPath::writeRangef(Rangef(0.5f, 0.1f))},
        {L"ranged", JsonPath::writeRanged(Ranged(-0.5, 0.1))},
        {L"names", JsonPath::writeArray(names)},
        {L"inner", JsonPath::writeObject(inner)},
    };
    // The root adopts every member node, so document is the only owner that frees them.
    const std::unique_ptr<JSONValue> document(JsonPath::writeObject(members));

    char folder[] = "/tmp/jsonpath-writers-XXXXXX";
    // mkdtemp overwrites the XXXXXX in folder with the directory's real name, which the file name
    // and the final rmdir then use.
    ASSERT_NE(mkdtemp(folder), nullptr);
    const UString fileName = UString(folder) + "/settings.json";
    // The same tree is saved in both layouts, and both must read back alike; each pass overwrites
    // the one file.
    for (bool pretty : {true, false}) {
        SCOPED_TRACE(pretty ? "pretty" : "compact");
        JsonHelper::saveToFile(fileName, document.get(), pretty);
        // Each pass loads a fresh tree, which must be handed to JsonHelper::free at the end of
        // that pass.
        const JsonPath root = JsonHelper::loadAndParse(fileName);

        EXPECT_TRUE(root.readBool("bool", true, false));
        EXPECT_EQ(root.readInt("int", true, 0), -7);
        EXPECT_EQ(root.readNumberi("numberi", true, 0), -2147483647 - 1);
        EXPECT_EQ(root.readNumberu("numberu", true, 0), 3000000000u);
        EXPECT_EQ(root.readNumbersz("numbersz", true, 0), bigSize);
        EXPECT_EQ(root.readNumberd("numberd", true, 0.0), 12345.5);
        // The widened double written for 0.1f must narrow back to exactly 0.1f.
        EXPECT_EQ(root.readNumberf("numberf", true, 0.0f), 0.1f);
        EXPECT_EQ(root.readString("string", true, ""), UString("a\xc3\xb1\xe2\x82\xac\xf0\x9f\x98\x80"));
        EXPECT_EQ(valueText(root.readColor("color", true, RgbaColorf())), valueText(quarterColor));
        // Written without alpha, the colour reads back with alpha 1.
        EXPECT_EQ(valueText(root.readColor("opaque", true, RgbaColorf())), "(1, 0.5, 0, 1)");
        const Rangei rangei = root.readRangei("rangei", true, Rangei());
        EXPECT_EQ(rangei.first, -2);
        EXPECT_EQ(rangei.second, 3);
        const Rangeu rangeu = root.readRangeu("rangeu", true, Rangeu());
        EXPECT_EQ(rangeu.first, 7u);
        EXPECT_EQ(rangeu.second, 4294967295u);
        const Rangef rangef = root.readRangef("rangef", true, Rangef());
        EXPECT_EQ(rangef.first, 0.5f);
        EXPECT_EQ(rangef.second, 0.1f);
        const Ranged ranged = root.readRanged("ranged", true, Ranged());
        EXPECT_EQ(ranged.first, -0.5);
        EXPECT_EQ(ranged.second, 0.1);
        // The two-string array reads back joined with no separator: one and two give onetwo.
        EXPECT_EQ(root.readStringOrArrayOfStrings("names", true, ""), UString("onetwo"));
        EXPECT_TRUE(root.getAttribute("inner", true).readBool("flag", true, false));

        JsonHelper::free(root);
    }
    // The file is removed first, since rmdir only removes an empty directory.
    std::remove(fileName.c_str());
    rmdir(folder);
}

} // namespace
