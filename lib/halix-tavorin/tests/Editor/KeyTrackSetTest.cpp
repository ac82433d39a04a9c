/*
 * Tests for KeyTrackSet, which reads a parameter JSON document into labelled keyframe tracks and
 * edits those keyframes in place through static methods that take the document and a Track. Each
 * test starts from a fresh parse of `params`, which SetUp reads into `tracks`. After an edit
 * changes the keys, tests call `tracks.read` again before handing `track()` to the next edit,
 * because a Track from before the change is refused. The helpers keysOf and timesOf read their own
 * set, so they always see the document as it now stands.
 */
#include <Halix/Tavorin/Editor/KeyTrackSet.h>

#include <Halix/System/JSON.h>
#include <Halix/System/JsonPath.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

using namespace Halix;

namespace {

// Params with tracks of each kind, a plain value, a track in an array, and a track the readers
// refuse (keys out of order).
const char* const params = R"({
  "alpha": { "interpolationType": "Linear", "keyframes": [ { "time": 0, "value": 0 }, { "time": 2, "value": 1 } ] },
  "clear": { "color": { "keyframes": [ { "time": 0, "value": [1, 0, 0] }, { "time": 4, "value": [0, 0, 1] } ] } },
  "position": { "keyframes": [ { "time": 1, "value": [1, 2, 3] }, { "time": 3, "value": [3, 2, 1] } ] },
  "offset": { "easingType": "EaseIn", "keyframes": [ { "time": 0, "value": [0, 0] }, { "time": 1, "value": [1, 1] } ] },
  "layers": [ { "tint": { "keyframes": [ { "time": 0, "value": [0, 0, 0, 1] }, { "time": 1, "value": [1, 1, 1, 1] } ] } } ],
  "broken": { "keyframes": [ { "time": 2, "value": 0 }, { "time": 1, "value": 1 } ] },
  "speed": 3
})";

// Takes ownership of the tree JSON::Parse returns, so every parsed document in these tests is
// freed when its pointer goes.
std::unique_ptr<JSONValue> parse(const char* text)
{
    return std::unique_ptr<JSONValue>(JSON::Parse(text));
}

// The text without its line breaks and indentation (no string here holds a space).
std::string compact(const JSONValue& value)
{
    std::string text = UString(value.Stringify(false)).c_str();
    // Erase-remove of spaces and line breaks, so the expected texts depend only on member order
    // and how each number is spelled.
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\n'; }), text.end());
    return text;
}

class KeyTrackSetTest : public testing::Test
{
protected:
    // Parsed when the fixture is built; gtest builds one fixture per test, so one test's edits
    // never reach another.
    std::unique_ptr<JSONValue> document = parse(params);
    KeyTrackSet tracks;

    void SetUp() override { tracks.read(document.get()); }

    // Linear search by label. A missing label records a failure without stopping the test and
    // returns the first track, which needs at least one track to have been read.
    const KeyTrackSet::Track& track(const char* label)
    {
        for (const KeyTrackSet::Track& candidate : tracks.getTracks()) {
            if (candidate.label == label) {
                return candidate;
            }
        }
        ADD_FAILURE() << "no track " << label;
        return tracks.getTracks().front();
    }

    // Reads a separate set from the document so that edits show even when `tracks` was not reread.
    // Each key is written as time=value of component 0, cut to five characters of std::to_string's
    // six decimals. For example, 1.999999 shows as "1.999" and 0.000001 shows as "0.000". An
    // absent label gives "missing".
    std::string keysOf(const char* label)
    {
        KeyTrackSet again;
        again.read(document.get());
        for (const KeyTrackSet::Track& candidate : again.getTracks()) {
            if (candidate.label == label) {
                std::string text;
                for (std::size_t k = 0; k < candidate.getKeyCount(); ++k) {
                    text += std::to_string(candidate.getKeyTime(k)).substr(0, 5) + "=" +
                            std::to_string(candidate.getKeyValue(k, 0)).substr(0, 5) + " ";
                }
                return text;
            }
        }
        return "missing";
    }
};

TEST_F(KeyTrackSetTest, FindsTheTracksTheReadersTakeWithTheirKind)
{
    struct Expected
    {
        const char* label;
        KeyTrackSet::Kind kind;
        int components;
    };
    // Labels join nested members with '.' and array positions as [i]. The expected order is
    // alphabetical, not the order in `params`. Colours keep their three or four components, while
    // a three-number "position" is a Vector3.
    const Expected expected[] = {{"alpha", KeyTrackSet::Kind::Float, 1},
                                 {"clear.color", KeyTrackSet::Kind::Colour, 3},
                                 {"layers[0].tint", KeyTrackSet::Kind::Colour, 4},
                                 {"offset", KeyTrackSet::Kind::Vector2, 2},
                                 {"position", KeyTrackSet::Kind::Vector3, 3}};
    // Five of the seven members: "broken" (times 2 then 1) and the plain number "speed" give no
    // track.
    ASSERT_EQ(tracks.getTracks().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].label);
        EXPECT_STREQ(tracks.getTracks()[i].label.c_str(), expected[i].label);
        EXPECT_EQ(tracks.getTracks()[i].kind, expected[i].kind);
        EXPECT_EQ(tracks.getTracks()[i].components, expected[i].components);
    }
}

TEST_F(KeyTrackSetTest, SamplesAsThePartsDo)
{
    float values[4];
    // Linear 0→1 over 0..2 s, so at 1.5 s the value is 1.5 / 2 = 0.75.
    track("alpha").sample(1.5, values);
    EXPECT_FLOAT_EQ(values[0], 0.75f);
    // Easing reshapes the track's time: EaseIn at half way is a quarter.
    track("offset").sample(0.5, values);
    // Both components of offset ease alike; component 1 is checked.
    EXPECT_FLOAT_EQ(values[1], 0.25f);
    EXPECT_EQ(track("offset").getEasing(), EasingType::EaseIn);
}

TEST_F(KeyTrackSetTest, AnAddedKeyHoldsTheTrackValueAtItsTimeInTimeOrder)
{
    // Starts at 99 so the test sees addKey overwrite it with 1, the slot between the keys at 0 and
    // 2.
    std::size_t added = 99;
    ASSERT_TRUE(KeyTrackSet::addKey(*document, track("alpha"), 0.5, added));
    EXPECT_EQ(added, 1u);
    EXPECT_EQ(compact(*document->Child(L"alpha")->Child(L"keyframes")->Child(std::size_t(1))),
              R"({"time":0.5,"value":0.25})");
    // A key in the same place is refused.
    tracks.read(document.get());
    // Rereading first lets `track("alpha")` see three keys. The new time differs from the added
    // key at 0.5 by less than a microsecond, so the call returns false.
    EXPECT_FALSE(KeyTrackSet::addKey(*document, track("alpha"), 0.5000001, added));

    // At 1 s of the 0..4 s colour track the fraction is 0.25: [1,0,0] + 0.25·([0,0,1] − [1,0,0]) =
    // [0.75,0,0.25]. The time is written as 1, not 1.0.
    ASSERT_TRUE(KeyTrackSet::addKey(*document, track("clear.color"), 1.0, added));
    EXPECT_EQ(compact(*document->Child(L"clear")->Child(L"color")->Child(L"keyframes")->Child(std::size_t(1))),
              R"({"time":1,"value":[0.75,0,0.25]})");
}

TEST_F(KeyTrackSetTest, AMovedKeyStaysBetweenItsNeighbours)
{
    std::size_t added = 0;
    // Key 1 is added at 1.0 with value 0.5 and is then moved by every case in turn, on the same
    // document.
    ASSERT_TRUE(KeyTrackSet::addKey(*document, track("alpha"), 1.0, added));
    tracks.read(document.get());
    struct Case
    {
        const char* name;
        double to;
        const char* keys;
    };
    // Past the next key, the time is held a microsecond before it, at 1.999999. Before the
    // previous key, it is held a microsecond after 0, which keysOf shows as "0.000". The value
    // stays 0.5 in every case.
    const Case cases[] = {{"within", 1.25, "0.000=0.000 1.250=0.500 2.000=1.000 "},
                          {"past the next key", 5.0, "0.000=0.000 1.999=0.500 2.000=1.000 "},
                          {"before the previous key", -1.0, "0.000=0.000 0.000=0.500 2.000=1.000 "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(KeyTrackSet::moveKey(*document, track("alpha"), 1, c.to));
        tracks.read(document.get());
        EXPECT_EQ(keysOf("alpha"), c.keys);
        ASSERT_EQ(track("alpha").getKeyCount(), 3u);
    }
    // Key 1 already rests where the last case held it, so repeating that move returns false.
    EXPECT_FALSE(KeyTrackSet::moveKey(*document, track("alpha"), 1, -1.0));
}

// A whole number of microseconds is written as its own shortest text, whatever its size.
TEST_F(KeyTrackSetTest, TimesAndValuesRoundToTheShortestTextOfTheirMillionths)
{
    struct Case
    {
        double in;
        double time;
    };
    // Each input is rounded to six decimals: 9.2261594 → 9.226159 and 123.4567891 → 123.456789.
    // The result must equal the literal's double exactly, since the check uses ==. roundValue
    // follows the same rule as roundTime.
    const Case cases[] = {{9.2261594, 9.226159}, {1.607026, 1.607026}, {123.4567891, 123.456789}, {0.1, 0.1}};
    for (const Case& c : cases) {
        EXPECT_EQ(KeyTrackSet::roundTime(c.in), c.time) << c.in;
        EXPECT_EQ(KeyTrackSet::roundValue(c.in), c.time) << c.in;
    }
    // Every microsecond of the first ten seconds.
    int respelled = 0;
    // About 1.43 million times, seven microseconds apart, each nudged by a fifth of a microsecond;
    // every one must round back to exactly micro/1e6.
    for (int micro = 0; micro < 10000000; micro += 7) {
        const double seconds = micro / 1e6;
        respelled += KeyTrackSet::roundTime(seconds + 2e-7) != seconds ? 1 : 0;
    }
    EXPECT_EQ(respelled, 0);
}

TEST_F(KeyTrackSetTest, EditsThatWouldBreakTheTrackAreRefused)
{
    const std::string before = compact(*document);
    // Each of these returns false. Alpha has only two keys, so a delete would leave one. A Float
    // track has no component 1. There is no key 7. The new time is NaN. Offset already eases with
    // EaseIn.
    EXPECT_FALSE(KeyTrackSet::deleteKey(*document, track("alpha"), 0));
    EXPECT_FALSE(KeyTrackSet::setKeyValue(*document, track("alpha"), 0, 1, 5.0));
    EXPECT_FALSE(KeyTrackSet::setKeyValue(*document, track("alpha"), 7, 0, 5.0));
    EXPECT_FALSE(KeyTrackSet::moveKey(*document, track("alpha"), 0, std::nan("")));
    EXPECT_FALSE(KeyTrackSet::setEasing(*document, track("offset"), EasingType::EaseIn));
    // A track whose keys changed behind the set's back is not edited by index.
    std::size_t added = 0;
    // A copy taken while alpha has two keys; after the add, the document has three keys and this
    // copy no longer matches.
    KeyTrackSet::Track stale = track("alpha");
    ASSERT_TRUE(KeyTrackSet::addKey(*document, track("alpha"), 1.0, added));
    const std::string withKey = compact(*document);
    EXPECT_FALSE(KeyTrackSet::deleteKey(*document, stale, 1));
    EXPECT_EQ(compact(*document), withKey);
    // Shows the add really changed the document, so the equality just above is not trivially true.
    EXPECT_NE(withKey, before);
}

TEST_F(KeyTrackSetTest, ValueEasingAndInterpolationAreWrittenWhereTheReadersLook)
{
    // Key 1 of position, component 2: [3,2,1] becomes [3,2,0.5].
    ASSERT_TRUE(KeyTrackSet::setKeyValue(*document, track("position"), 1, 2, 0.5));
    ASSERT_TRUE(KeyTrackSet::setEasing(*document, track("alpha"), EasingType::EaseOut));
    ASSERT_TRUE(KeyTrackSet::setInterpolation(*document, track("alpha"), InterpolationType::QuadraticBezier));
    std::size_t added = 0;
    // Reread before each key edit so the track passed in has the current key count.
    tracks.read(document.get());
    ASSERT_TRUE(KeyTrackSet::addKey(*document, track("alpha"), 1.0, added));
    tracks.read(document.get());
    ASSERT_TRUE(KeyTrackSet::deleteKey(*document, track("alpha"), 1));
    tracks.read(document.get());
    EXPECT_EQ(compact(*document->Child(L"position")->Child(L"keyframes")->Child(std::size_t(1))),
              R"({"time":3,"value":[3,2,0.5]})");
    EXPECT_EQ(track("alpha").getEasing(), EasingType::EaseOut);
    EXPECT_EQ(track("alpha").getInterpolation(), InterpolationType::QuadraticBezier);
    // The key added at 1.0 and then deleted leaves the two original keys with their values.
    EXPECT_EQ(keysOf("alpha"), "0.000=0.000 2.000=1.000 ");
}

// A key holding a lone surrogate escape (which the reader keeps) labels its tracks with a
// replacement character; a track under such a key cannot be read by name and is left out.
TEST_F(KeyTrackSetTest, KeysWithLoneSurrogatesShowAsReplacementCharacters)
{
    const std::unique_ptr<JSONValue> odd = parse(R"({
      "group\udc00": { "alpha": { "keyframes": [ { "time": 0, "value": 0 }, { "time": 1, "value": 1 } ] } },
      "fade\ud800": { "keyframes": [ { "time": 0, "value": 0 }, { "time": 1, "value": 1 } ] }
    })");
    ASSERT_NE(odd, nullptr);
    KeyTrackSet oddTracks;
    ASSERT_NO_THROW(oddTracks.read(odd.get()));
    ASSERT_EQ(oddTracks.getTracks().size(), 1u);
    // EF BF BD is the UTF-8 encoding of U+FFFD, the Unicode replacement character.
    EXPECT_STREQ(oddTracks.getTracks()[0].label.c_str(), "group\xEF\xBF\xBD.alpha");
}

// Every key's time of track `label` in `document` at full precision, "t0 t1 ...".
std::string timesOf(JSONValue& document, const char* label)
{
    KeyTrackSet read;
    read.read(&document);
    std::string text;
    for (const KeyTrackSet::Track& candidate : read.getTracks()) {
        if (candidate.label == label) {
            JSONValue* keys = &document;
            for (const KeyTrackSet::Step& step : candidate.path) {
                keys = keys->Child(step.member.c_str());
            }
            keys = keys->Child(L"keyframes");
            for (std::size_t k = 0; k < keys->CountChildren(); ++k) {
                char time[32];
                std::snprintf(time, sizeof(time), k == 0 ? "%.9g" : " %.9g",
                              keys->Child(k)->Child(L"time")->AsNumber());
                text += time;
            }
        }
    }
    return text.empty() ? "missing" : text;
}

// A fade of five keys, 0 to 4 s, in a part of 4 s; and one whose last key lies past the part's end.
const char* const fiveKeys = R"({
  "fade": { "keyframes": [ { "time": 0, "value": 0 }, { "time": 1, "value": 1 }, { "time": 2, "value": 2 },
                           { "time": 3, "value": 3 }, { "time": 4, "value": 4 } ] },
  "late": { "keyframes": [ { "time": 1, "value": 0 }, { "time": 6, "value": 1 } ] }
})";

TEST_F(KeyTrackSetTest, KeysMoveTogetherByTheGrabbedKeyHeldBetweenTheirNeighboursAndInThePart)
{
    struct Case
    {
        const char* name;
        const char* track;
        std::size_t first;
        std::size_t last;
        std::size_t grabbed;
        double to;
        bool moved;
        const char* times;
    };
    // The keys first..last shift together by `to` minus the grabbed key's time, within a part 4 s
    // long. For example, grabbing key 2 (at 2) and moving it to 2.5 shifts keys 1 and 2 by +0.5 to
    // 1.5 and 2.5. A shift is cut so the block stays a microsecond from its neighbours and within
    // 0..4. A block that already touches the bound it moves towards does not move and returns
    // false. For "late", a shift of −2 is cut to −1, which gives 0 and 5.
    const Case cases[] = {
        {"by the grabbed key", "fade", 1, 2, 2, 2.5, true, "0 1.5 2.5 3 4"},
        {"the grabbed key rounded to the microsecond", "fade", 1, 2, 1, 1.10000004, true, "0 1.1 2.1 3 4"},
        {"past the next key", "fade", 1, 2, 2, 5.0, true, "0 1.999999 2.999999 3 4"},
        {"before the previous key", "fade", 1, 3, 1, -3.0, true, "0 1e-06 1.000001 2.000001 4"},
        {"from the part's start on", "fade", 0, 1, 1, 1.5, true, "0.5 1.5 2 3 4"},
        {"nowhere before the start", "fade", 0, 2, 0, -1.0, false, "0 1 2 3 4"},
        {"nowhere past the end", "fade", 3, 4, 3, 3.5, false, "0 1 2 3 4"},
        {"every key", "fade", 0, 4, 2, 1.0, false, "0 1 2 3 4"},
        {"a key past the end may come back, the first held at the start", "late", 0, 1, 1, 4.0, true, "0 5"},
        {"but not go further", "late", 0, 1, 1, 7.0, false, "1 6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh parse per case, so each case starts from keys 0..4.
        const std::unique_ptr<JSONValue> edited = parse(fiveKeys);
        KeyTrackSet read;
        read.read(edited.get());
        const auto track = std::find_if(read.getTracks().begin(), read.getTracks().end(),
                                        [&c](const KeyTrackSet::Track& t) { return t.label == c.track; });
        ASSERT_NE(track, read.getTracks().end());
        EXPECT_EQ(KeyTrackSet::moveKeys(*edited, *track, c.first, c.last, c.grabbed, c.to, 4.0), c.moved);
        EXPECT_EQ(timesOf(*edited, c.track), c.times);
    }
}

TEST_F(KeyTrackSetTest, KeysAreDeletedTogetherWhileTwoAreLeft)
{
    struct Case
    {
        const char* name;
        std::size_t first;
        std::size_t last;
        bool deleted;
        const char* times;
    };
    // Three keys may go because two remain. Deleting 0..3 would leave one key, and the last index
    // 5 is past the five keys, so both calls return false and change nothing.
    const Case cases[] = {
        {"the middle three", 1, 3, true, "0 4"},
        {"the first two", 0, 1, true, "2 3 4"},
        {"four of five", 0, 3, false, "0 1 2 3 4"},
        {"past the last key", 3, 5, false, "0 1 2 3 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<JSONValue> edited = parse(fiveKeys);
        KeyTrackSet read;
        read.read(edited.get());
        // Index 0 is "fade", which sorts before "late".
        EXPECT_EQ(KeyTrackSet::deleteKeys(*edited, read.getTracks().at(0), c.first, c.last), c.deleted);
        EXPECT_EQ(timesOf(*edited, "fade"), c.times);
    }
}

// A plain value made a track plays that value all along and, made a constant again, is the
// value as it was written.
TEST_F(KeyTrackSetTest, APlainValueBecomesATrackOfTwoKeysAndBackAsItWas)
{
    struct Case
    {
        const char* name;
        const char* params;
        const char* label;
        KeyTrackSet::Kind kind;
    };
    const Case cases[] = {
        {"a number", R"({"alpha": 0.25, "speed": 2})", "alpha", KeyTrackSet::Kind::Float},
        {"a vector", R"({"position": [0.5, 0.125]})", "position", KeyTrackSet::Kind::Vector2},
        {"a colour", R"({"clear": {"color": [0.2, 0.4, 0.6, 1], "flag": "Color"}})", "clear.color",
         KeyTrackSet::Kind::Colour},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<JSONValue> edited = parse(c.params);
        const std::string original = compact(*edited);
        JSONValue* holder = edited.get();
        // The first member holds the plain value. For the colour case that member is an object, so
        // the value is its "color" child.
        std::wstring member = JsonPath::toUString(holder->ObjectKeys().front()).toUtf8Wstring();
        if (holder->Child(member.c_str())->IsObject()) {
            holder = holder->Child(member.c_str());
            member = L"color";
        }
        // A copy taken before SetChild replaces the member, so the checks below compare against
        // the value as written.
        const std::unique_ptr<JSONValue> value(new JSONValue(*holder->Child(member.c_str())));
        // The new track has keys at 0 and at the part length, 4 s, both holding the value.
        holder->SetChild(member, KeyTrackSet::createTrack(*value, 4.0));

        KeyTrackSet read;
        read.read(edited.get());
        // "speed" stays a plain number, so the new track is the only one.
        ASSERT_EQ(read.getTracks().size(), 1u);
        const KeyTrackSet::Track& track = read.getTracks()[0];
        EXPECT_STREQ(track.label.c_str(), c.label);
        EXPECT_EQ(track.kind, c.kind);
        EXPECT_EQ(timesOf(*edited, c.label), "0 4");
        // 9 s lies past the last key, and the track still plays the constant.
        for (double seconds : {0.0, 1.5, 4.0, 9.0}) {
            float played[4];
            track.sample(seconds, played);
            for (int component = 0; component < track.components; ++component) {
                EXPECT_EQ(played[component], track.getKeyValue(0, component)) << seconds;
                EXPECT_EQ(played[component],
                          static_cast<float>(value->IsNumber() ? value->AsNumber()
                                                               : value->Child(std::size_t(component))->AsNumber()));
            }
        }

        ASSERT_TRUE(KeyTrackSet::makeConstant(*edited, track, 1));
        // The whole document must match its first text, so a sibling such as "flag", the member
        // order and each number's spelling all survive the round trip.
        EXPECT_EQ(compact(*edited), original);
    }
}

TEST_F(KeyTrackSetTest, OnlyANumberOrAShortNumberArrayInAPartOfSomeLengthBecomesATrack)
{
    // Strings, booleans, objects, arrays of one or of five items, and arrays holding a non-number
    // each give null. The accepted cases elsewhere are arrays of two to four numbers.
    const char* const refused[] = {R"("text")", "true", "[1]", "[1, 2, 3, 4, 5]", R"([1, "2"])", "{}"};
    for (const char* text : refused) {
        const std::unique_ptr<JSONValue> value = parse(text);
        EXPECT_EQ(std::unique_ptr<JSONValue>(KeyTrackSet::createTrack(*value, 4.0)), nullptr) << text;
    }
    const std::unique_ptr<JSONValue> number = parse("0.5");
    // A part shorter than a microsecond gives null; one exactly a microsecond long gives a track.
    EXPECT_EQ(std::unique_ptr<JSONValue>(KeyTrackSet::createTrack(*number, 0.0000004)), nullptr);
    EXPECT_NE(std::unique_ptr<JSONValue>(KeyTrackSet::createTrack(*number, 0.000001)), nullptr);
}

// Back to a plain value only from the last two keys, taking the chosen key's value as written.
TEST_F(KeyTrackSetTest, ATrackOfTwoKeysBecomesThePlainValueOfEither)
{
    EXPECT_TRUE(KeyTrackSet::makeConstant(*document, track("clear.color"), 1));
    // Key 1's value, [0,0,1], becomes the plain "color" array.
    EXPECT_EQ(compact(*document->Child(L"clear")), R"({"color":[0,0,1]})");
    // Alpha has only keys 0 and 1, so index 2 returns false.
    EXPECT_FALSE(KeyTrackSet::makeConstant(*document, track("alpha"), 2));
    std::size_t added = 0;
    ASSERT_TRUE(KeyTrackSet::addKey(*document, track("alpha"), 1.0, added));
    tracks.read(document.get());
    // With three keys, even a valid index returns false, and alpha stays a track object.
    EXPECT_FALSE(KeyTrackSet::makeConstant(*document, track("alpha"), 0));
    EXPECT_TRUE(document->Child(L"alpha")->IsObject());
}

} // namespace
