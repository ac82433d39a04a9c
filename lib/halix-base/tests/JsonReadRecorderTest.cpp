/*
 * Tests JsonReadRecorder, which notes each read made through a JsonPath for as long as the
 * recorder is alive. Each note holds the path, the kind of value, the default as text, whether the
 * read was required and whether the value is an object or an array. The fixture parses text into a
 * tree it owns and wraps that tree in a JsonPath named p. listReads flattens the notes into one
 * line per read for comparison. The cases show that the first read of a path is the one kept, that
 * recorders nest with only the innermost one noting, and that a read that throws is still noted.
 */
#include <Halix/System/JSON.h>
#include <Halix/System/JsonPath.h>
#include <Halix/System/JsonReadRecorder.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Halix {
namespace {

using Shape = JsonReadRecorder::Shape;

// "path | kind | default | required" per read, one line each.
std::string listReads(const JsonReadRecorder& recorder)
{
    // The required field appears only when set, and a shape field is added only for object and
    // array reads.
    std::string text;
    for (const JsonReadRecorder::Read& read : recorder.getReads()) {
        text += std::string(read.path.c_str()) + " | " + read.kind + " | " + read.defaultText +
                (read.required ? " | required" : "") +
                (read.shape == Shape::Object  ? " | object"
                 : read.shape == Shape::Array ? " | array"
                                              : "") +
                "\n";
    }
    return text;
}

class JsonReadRecorderTest : public ::testing::Test
{
protected:
    std::unique_ptr<JSONValue> root;

    // Resetting root frees the previous tree, so a JsonPath from an earlier parse must not be used
    // after the next one.
    JsonPath parse(const char* text)
    {
        root.reset(JSON::Parse(text));
        return JsonPath(root.get(), "p", "test.json");
    }
};

TEST_F(JsonReadRecorderTest, NotesWhatEachReaderLooksUpWithItsDefault)
{
    struct Case
    {
        const char* name;
        const char* json;
        std::function<void(const JsonPath&)> read;
        const char* reads;
    };
    const std::vector<Case> cases = {
        {"a number, present or not, with the default given", "{\"n\": 3}",
         [](const JsonPath& p) {
             p.readNumberf("n", false, 1.5f);
             p.readNumberf("m", false, 2.0f);
         },
         "p.n | number | 1.5\np.m | number | 2\n"},
        {"a required string has its flag", "{}",
         [](const JsonPath& p) { EXPECT_ANY_THROW(p.readString("s", true, "x")); },
         "p.s | string | \"x\" | required\n"},
        {"a string default is written as JSON writes it, on one line", "{}",
         [](const JsonPath& p) { p.readString("s", false, "two\nlines, \"quoted\"\t\\\x01"); },
         "p.s | string | \"two\\nlines, \\\"quoted\\\"\\t\\\\\\u0001\"\n"},
        {"a track is one value: its keys are not noted",
         "{\"t\": {\"keyframes\": [{\"time\": 0, \"value\": 1}, {\"time\": 1, \"value\": 2}]}}",
         [](const JsonPath& p) { p.readFloatKeyframes("t", false, FloatKeyframes(0.25f)); },
         "p.t | number track | 0.25\n"},
        {"a colour and a vector in array form", "{}",
         [](const JsonPath& p) {
             p.readColor("c", false, RgbaColorf(1.0f, 0.5f, 0.0f, 1.0f));
             p.readVector3fArrayFormat("v", false, Vector3f(0.0f, 1.0f, 2.0f));
         },
         "p.c | colour [r, g, b, a] | [1, 0.5, 0, 1]\np.v | vector [x, y, z] | [0, 1, 2]\n"},
        {"a name lists the accepted ones and names its default", "{}",
         [](const JsonPath& p) { p.readEasingType("e", false, EasingType::EaseOut); },
         "p.e | name: Linear | EaseIn | EaseOut | EaseInOut | QuadraticIn | QuadraticOut | QuadraticInOut | "
         "\"EaseOut\"\n"},
        {"a container looked into, then its members", "{\"o\": {\"b\": true}}",
         [](const JsonPath& p) {
             // Looking into a container is noted as an object read with default {}, before the
             // member reads under p.o.
             if (p.isObject("o")) {
                 p.getAttribute("o", false).readBool("b", false, false);
             }
         },
         "p.o | object | {} | object\np.o.b | boolean | false\n"},
        {"array items under the item's path", "{\"a\": [{\"x\": 1}]}",
         [](const JsonPath& p) {
             // asArray is noted as a required array read; each item's path carries its index, so x
             // is noted as p.a[0].x.
             for (const JsonPath& item : p.asArray("a", -1, -1).array) {
                 item.readInt("x", false, 7);
             }
         },
         "p.a | array | [] | required | array\np.a[0].x | integer | 7\n"},
        {"the first read of a path wins", "{}",
         [](const JsonPath& p) {
             p.readNumberd("n", false, 1.0);
             p.readString("n", false, "later");
         },
         "p.n | number | 1\n"},
    };
    for (const Case& c : cases) {
        const JsonPath path = parse(c.json);
        JsonReadRecorder recorder;
        // The recorder is made after parse and before the reads, so only the case's own reads are
        // noted.
        c.read(path);
        EXPECT_EQ(listReads(recorder), c.reads) << c.name;
    }
}

TEST_F(JsonReadRecorderTest, RecordersNestAndNothingIsNotedWithout)
{
    const JsonPath path = parse("{}");
    // No recorder exists yet, so this read is noted nowhere.
    path.readInt("before", false, 0);
    JsonReadRecorder outer;
    path.readInt("a", false, 0);
    {
        JsonReadRecorder inner;
        path.readInt("b", false, 0);
        // While inner is alive it alone takes the reads, so b never reaches outer.
        EXPECT_EQ(listReads(inner), "p.b | integer | 0\n");
    }
    path.readInt("c", false, 0);
    EXPECT_EQ(listReads(outer), "p.a | integer | 0\np.c | integer | 0\n");
    // isNoting still holds after inner ends, because outer is still alive.
    EXPECT_TRUE(JsonReadRecorder::isNoting());
}

TEST_F(JsonReadRecorderTest, AFailedReadLeavesTheNextReadsNoted)
{
    const JsonPath path = parse("{}");
    JsonReadRecorder recorder;
    // The required read throws, yet it is still noted, with "no keys" as the text of its empty
    // default. The recorder goes on noting the reads that follow.
    EXPECT_ANY_THROW(path.readFloatKeyframes("t", true, FloatKeyframes()));
    path.readInt("after", false, 0);
    EXPECT_EQ(listReads(recorder), "p.t | number track | no keys | required\np.after | integer | 0\n");
}

} // namespace
} // namespace Halix
