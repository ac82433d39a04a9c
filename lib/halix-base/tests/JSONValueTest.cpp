/*
 * Tests JSONValue, a tree of JSON nodes. The parameterized suite builds each kind through a
 * factory and checks that only the matching kind test holds and that the child count is right. The
 * plain tests cover stored payloads, child lookup by index or exact key, key order, deep copies,
 * adoption of child pointers, in-place edits, and trees made and deleted on other threads. The
 * helpers return heap nodes that the caller wraps in a unique_ptr, so each container and its
 * children are freed through its root.
 */
#include <Halix/System/JSONValue.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Every kind a value can be built as, with what the kind tests and CountChildren must say.
struct KindCase {
    const char* name;
    // Must allocate a new node on every call, because the test takes ownership of the result and
    // deletes it.
    std::function<JSONValue*()> make;
    JSONValueKind kind;
    std::size_t children;
};

JSONValue* makeArrayOfThree()
{
    // The three children are of three kinds, so index 1 holds the string "two" and index 2 holds
    // the bool, which later tests look up.
    JSONArray items{new JSONValue(1), new JSONValue(L"two"), new JSONValue(true)};
    return new JSONValue(items);
}

// Each member's value is its own key as a string, so a lookup can prove it found the right member.
JSONValue* makeObject(const std::vector<const wchar_t*>& keys)
{
    JSONObject members;
    for (const wchar_t* key : keys) {
        members[key] = new JSONValue(key);
    }
    return new JSONValue(members);
}

// Lets gtest print a failing parameter by its name instead of its raw bytes.
void PrintTo(const KindCase& c, std::ostream* os)
{
    *os << c.name;
}

class JSONValueKindTest : public ::testing::TestWithParam<KindCase> {};

TEST_P(JSONValueKindTest, KindTestsAndChildCount)
{
    // The unique_ptr deletes the whole tree when the test ends.
    std::unique_ptr<JSONValue> value(GetParam().make());
    const JSONValueKind kind = GetParam().kind;
    EXPECT_EQ(value->IsNull(), kind == JSONValueKind::Null);
    EXPECT_EQ(value->IsString(), kind == JSONValueKind::String);
    EXPECT_EQ(value->IsBool(), kind == JSONValueKind::Bool);
    EXPECT_EQ(value->IsNumber(), kind == JSONValueKind::Number);
    EXPECT_EQ(value->IsArray(), kind == JSONValueKind::Array);
    EXPECT_EQ(value->IsObject(), kind == JSONValueKind::Object);
    EXPECT_EQ(value->CountChildren(), GetParam().children);
}

// The last lambda names each generated test after its case, for example
// JSONValueTest/JSONValueKindTest.KindTestsAndChildCount/ArrayOfThree. For that reason the names
// hold no spaces. The case "BoolIsNotNumber" pins down that true is a Bool and not a Number.
INSTANTIATE_TEST_SUITE_P(
    JSONValueTest, JSONValueKindTest,
    ::testing::Values(KindCase{"Null", [] { return new JSONValue(); }, JSONValueKind::Null, 0},
                      KindCase{"WideText", [] { return new JSONValue(L"abc"); }, JSONValueKind::String, 0},
                      KindCase{"WString", [] { return new JSONValue(std::wstring(L"abc")); }, JSONValueKind::String, 0},
                      KindCase{"BoolIsNotNumber", [] { return new JSONValue(true); }, JSONValueKind::Bool, 0},
                      KindCase{"Double", [] { return new JSONValue(0.5); }, JSONValueKind::Number, 0},
                      KindCase{"Int", [] { return new JSONValue(-3); }, JSONValueKind::Number, 0},
                      KindCase{"EmptyArray", [] { return new JSONValue(JSONArray()); }, JSONValueKind::Array, 0},
                      KindCase{"EmptyObject", [] { return new JSONValue(JSONObject()); }, JSONValueKind::Object, 0},
                      KindCase{"ArrayOfThree", makeArrayOfThree, JSONValueKind::Array, 3},
                      KindCase{"ObjectOfTwo", [] { return makeObject({L"x", L"y"}); }, JSONValueKind::Object, 2}),
    [](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

TEST(JSONValueTest, PayloadsAreStoredAsGiven)
{
    // An int is stored as a Number and read back as a double.
    EXPECT_EQ(JSONValue(-3).AsNumber(), -3.0);
    EXPECT_EQ(JSONValue(0.25).AsNumber(), 0.25);
    EXPECT_TRUE(JSONValue(true).AsBool());
    EXPECT_FALSE(JSONValue(false).AsBool());
    // A surrogate pair is kept as two separate code units and comes back unchanged.
    const wchar_t withSurrogates[] = {L'a', 0xD83D, 0xDE00, 0};
    EXPECT_EQ(JSONValue(withSurrogates).AsString(), std::wstring(withSurrogates));
    // The length of 3 keeps the embedded NUL, which a plain C string would cut off at the first
    // zero.
    EXPECT_EQ(JSONValue(std::wstring(L"a\0b", 3)).AsString().size(), 3u);
}

TEST(JSONValueTest, ChildrenOfAnArrayByIndexOnly)
{
    std::unique_ptr<JSONValue> array(makeArrayOfThree());
    // Three children give valid indexes 0 to 2. Index 3 answers false or nullptr rather than
    // throwing.
    EXPECT_TRUE(array->HasChild(std::size_t{2}));
    EXPECT_FALSE(array->HasChild(std::size_t{3}));
    EXPECT_EQ(array->Child(std::size_t{3}), nullptr);
    ASSERT_NE(array->Child(std::size_t{2}), nullptr);
    EXPECT_TRUE(array->Child(std::size_t{2})->IsBool());
    EXPECT_EQ(array->Child(std::size_t{1})->AsString(), L"two");
    // An array has no named children, so a key lookup misses and ObjectKeys is empty.
    EXPECT_FALSE(array->HasChild(L"x"));
    EXPECT_EQ(array->Child(L"x"), nullptr);
    EXPECT_TRUE(array->ObjectKeys().empty());
}

TEST(JSONValueTest, ChildrenOfAnObjectByExactName)
{
    // The empty string is a real key, distinct from a missing one.
    std::unique_ptr<JSONValue> object(makeObject({L"Name", L""}));
    EXPECT_TRUE(object->HasChild(L"Name"));
    // Lookup is case-sensitive and needs the whole key; a prefix does not match.
    EXPECT_FALSE(object->HasChild(L"name"));
    EXPECT_FALSE(object->HasChild(L"Nam"));
    EXPECT_EQ(object->Child(L"name"), nullptr);
    EXPECT_EQ(object->Child(L"Name")->AsString(), L"Name");
    EXPECT_TRUE(object->HasChild(L""));
    // An object has no children by index, even though it holds members.
    EXPECT_FALSE(object->HasChild(std::size_t{0}));
    EXPECT_EQ(object->Child(std::size_t{0}), nullptr);
}

TEST(JSONValueTest, ScalarsHaveNoChildren)
{
    JSONValue number(1.0);
    JSONValue text(L"x");
    EXPECT_EQ(number.Child(L"x"), nullptr);
    EXPECT_EQ(number.Child(std::size_t{0}), nullptr);
    EXPECT_FALSE(text.HasChild(L"x"));
    EXPECT_FALSE(text.HasChild(std::size_t{0}));
    EXPECT_TRUE(text.ObjectKeys().empty());
}

TEST(JSONValueTest, KeysAreOrderedByCodeUnits)
{
    // Keys are sorted by wchar_t value: the empty key first, 'B' (0x42) before 'a' (0x61), "a"
    // before "ab" as its prefix, and é (0xE9) after 'z' (0x7A).
    std::unique_ptr<JSONValue> object(makeObject({L"b", L"a", L"B", L"ab", L"", L"\u00e9", L"z"}));
    const std::vector<std::wstring> expected{L"", L"B", L"a", L"ab", L"b", L"z", L"\u00e9"};
    EXPECT_EQ(object->ObjectKeys(), expected);
}

TEST(JSONValueTest, DeepCopySharesNothing)
{
    JSONObject members;
    members[L"list"] = makeArrayOfThree();
    members[L"name"] = new JSONValue(L"n");
    members[L"nested"] = makeObject({L"k"});
    auto original = std::make_unique<JSONValue>(members);
    auto copy = std::make_unique<JSONValue>(*original);

    // Different child pointers show that the copy allocated its own nodes.
    EXPECT_NE(copy->Child(L"list"), original->Child(L"list"));
    EXPECT_NE(&copy->Child(L"name")->AsString(), &original->Child(L"name")->AsString());
    // Deleting the original before reading the copy catches any node the two might still share.
    original.reset();
    ASSERT_EQ(copy->Child(L"list")->CountChildren(), 3u);
    EXPECT_EQ(copy->Child(L"list")->Child(std::size_t{1})->AsString(), L"two");
    EXPECT_EQ(copy->Child(L"nested")->Child(L"k")->AsString(), L"k");

    // A copy of a copy keeps its keys in sorted order.
    auto second = std::make_unique<JSONValue>(*copy);
    copy.reset();
    EXPECT_EQ(second->ObjectKeys(), (std::vector<std::wstring>{L"list", L"name", L"nested"}));
    EXPECT_TRUE(second->Child(L"list")->Child(std::size_t{2})->AsBool());
}

TEST(JSONValueTest, ContainersAdoptTheirChildrenAndSkipNullChildren)
{
    // The sanitizer build reports a leak or double free if adoption or destruction is wrong.
    JSONArray items{new JSONValue(1), nullptr, makeObject({L"a"})};
    // A null entry keeps its index, and Child returns the very pointer the array was given, so the
    // array adopts its children rather than copying them.
    auto array = std::make_unique<JSONValue>(items);
    EXPECT_EQ(array->Child(std::size_t{0}), items[0]);
    EXPECT_EQ(array->Child(std::size_t{1}), nullptr);

    JSONObject members{{L"gone", nullptr}, {L"kept", new JSONValue(false)}};
    auto object = std::make_unique<JSONValue>(members);
    // A key whose value is null still counts as present: HasChild is true while Child is nullptr.
    // The copy keeps this.
    EXPECT_TRUE(object->HasChild(L"gone"));
    EXPECT_EQ(object->Child(L"gone"), nullptr);
    auto copy = std::make_unique<JSONValue>(*object);
    EXPECT_EQ(copy->Child(L"gone"), nullptr);
    EXPECT_FALSE(copy->Child(L"kept")->AsBool());
}

// The editing calls change a tree in place; the sanitizer build reports a leak or double free if a
// replaced, refused or taken node is owned wrongly.
TEST(JSONValueTest, EditingPutsTakesAndSwapsWholeNodes)
{
    std::unique_ptr<JSONValue> object(makeObject({L"a", L"b"}));
    // SetChild replaces an existing member and also adds a missing one.
    EXPECT_TRUE(object->SetChild(L"a", makeArrayOfThree()));
    EXPECT_TRUE(object->SetChild(L"c", new JSONValue(3)));
    // The compact form puts ",\n" between object members but only "," between array items.
    EXPECT_EQ(object->Stringify(false), L"{\"a\": [1,\"two\",true],\n\"b\": \"b\",\n\"c\": 3}");
    EXPECT_TRUE(object->RemoveChild(L"b"));
    // A second removal of the same key reports false.
    EXPECT_FALSE(object->RemoveChild(L"b"));

    JSONValue* list = object->Child(L"a");
    // After this insertion the list is ["first",1,"two",true], so index 4 (equal to the size)
    // appends, and 9 is refused.
    EXPECT_TRUE(list->InsertChild(0, new JSONValue(L"first")));
    EXPECT_TRUE(list->InsertChild(4, new JSONValue(false)));
    EXPECT_FALSE(list->InsertChild(9, new JSONValue(1)));
    // Taking index 1 hands the number 1 to the caller and leaves four items, so index 4 is then
    // out of range.
    std::unique_ptr<JSONValue> taken(list->TakeChild(1));
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->AsNumber(), 1.0);
    EXPECT_EQ(list->TakeChild(4), nullptr);
    EXPECT_EQ(object->Stringify(false), L"{\"a\": [\"first\",\"two\",true,false],\n\"c\": 3}");

    // Refused on the wrong kinds.
    EXPECT_FALSE(list->SetChild(L"x", new JSONValue(1)));
    // An object refuses edits by index, just as an array refuses edits by key.
    EXPECT_FALSE(object->InsertChild(0, new JSONValue(1)));
    EXPECT_EQ(object->TakeChild(0), nullptr);

    JSONValue other(L"text");
    // Swap exchanges contents in place: member "c" now holds "text", and other now holds 3.
    object->Child(L"c")->Swap(other);
    EXPECT_EQ(other.AsNumber(), 3.0);
    EXPECT_EQ(object->Stringify(false), L"{\"a\": [\"first\",\"two\",true,false],\n\"c\": \"text\"}");
}

// Nodes may outlive the thread that made them and be deleted on any thread.
TEST(JSONValueTest, TreesMoveBetweenThreads)
{
    // Builds 5000 objects, each holding its index seed+i and the name "item i".
    const auto build = [](int seed) {
        JSONArray items;
        for (int i = 0; i < 5000; ++i) {
            items.push_back(new JSONValue(JSONObject{{L"index", new JSONValue(seed + i)},
                                                     {L"name", new JSONValue(L"item " + std::to_wstring(i))}}));
        }
        return new JSONValue(items);
    };
    const auto check = [](const JSONValue& tree, int seed) {
        ASSERT_EQ(tree.CountChildren(), 5000u);
        // Samples every 499th item, which gives indexes 0, 499, … up to 4990: 11 items.
        for (std::size_t i = 0; i < 5000; i += 499) {
            const JSONValue* item = tree.AsArray()[i];
            EXPECT_EQ(item->AsObject().at(L"index")->AsNumber(), seed + static_cast<double>(i));
            EXPECT_EQ(item->AsObject().at(L"name")->AsString(), L"item " + std::to_wstring(i));
        }
    };

    // Made on threads that have ended, read and deleted here.
    std::vector<std::unique_ptr<JSONValue>> made(4);
    std::vector<std::thread> makers;
    for (int t = 0; t < 4; ++t) {
        // Each thread writes only its own slot, and made is sized beforehand so it never
        // reallocates while threads run.
        makers.emplace_back([&made, &build, t] { made[t].reset(build(t * 10000)); });
    }
    for (std::thread& maker : makers) {
        // Joining before the reads makes each thread's tree visible here.
        maker.join();
    }
    for (int t = 0; t < 4; ++t) {
        check(*made[t], t * 10000);
    }
    // Deletes the four trees on this thread, not on the threads that built them.
    made.clear();

    // Made here, deleted on other threads while this thread goes on making nodes.
    std::vector<std::thread> deleters;
    for (int t = 0; t < 4; ++t) {
        // The tree is built on this thread when the lambda captures it; the new thread only
        // deletes it.
        deleters.emplace_back([tree = build(t)] { delete tree; });
    }
    // Builds nodes while the deleters free theirs, so allocation and release overlap.
    std::unique_ptr<JSONValue> kept(build(7));
    for (std::thread& deleter : deleters) {
        deleter.join();
    }
    check(*kept, 7);
}

}  // namespace
