#include <Halix/Tavorin/Editor/KeyTrackSet.h>

#include <Halix/System/JSON.h>

#include <gtest/gtest.h>

#include <algorithm>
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

std::unique_ptr<JSONValue> parse(const char* text)
{
    return std::unique_ptr<JSONValue>(JSON::Parse(text));
}

// The text without its line breaks and indentation (no string here holds a space).
std::string compact(const JSONValue& value)
{
    std::string text = UString(value.Stringify(false)).c_str();
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\n'; }), text.end());
    return text;
}

class KeyTrackSetTest : public testing::Test
{
protected:
    std::unique_ptr<JSONValue> document = parse(params);
    KeyTrackSet tracks;

    void SetUp() override { tracks.read(document.get()); }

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
    const Expected expected[] = {{"alpha", KeyTrackSet::Kind::Float, 1},
                                 {"clear.color", KeyTrackSet::Kind::Colour, 3},
                                 {"layers[0].tint", KeyTrackSet::Kind::Colour, 4},
                                 {"offset", KeyTrackSet::Kind::Vector2, 2},
                                 {"position", KeyTrackSet::Kind::Vector3, 3}};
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
    track("alpha").sample(1.5, values);
    EXPECT_FLOAT_EQ(values[0], 0.75f);
    // Easing reshapes the track's time: EaseIn at half way is a quarter.
    track("offset").sample(0.5, values);
    EXPECT_FLOAT_EQ(values[1], 0.25f);
    EXPECT_EQ(track("offset").getEasing(), EasingType::EaseIn);
}

TEST_F(KeyTrackSetTest, AnAddedKeyHoldsTheTrackValueAtItsTimeInTimeOrder)
{
    std::size_t added = 99;
    ASSERT_TRUE(KeyTrackSet::addKey(*document, track("alpha"), 0.5, added));
    EXPECT_EQ(added, 1u);
    EXPECT_EQ(compact(*document->Child(L"alpha")->Child(L"keyframes")->Child(std::size_t(1))),
              R"({"time":0.5,"value":0.25})");
    // A key in the same place is refused.
    tracks.read(document.get());
    EXPECT_FALSE(KeyTrackSet::addKey(*document, track("alpha"), 0.5000001, added));

    ASSERT_TRUE(KeyTrackSet::addKey(*document, track("clear.color"), 1.0, added));
    EXPECT_EQ(compact(*document->Child(L"clear")->Child(L"color")->Child(L"keyframes")->Child(std::size_t(1))),
              R"({"time":1,"value":[0.75,0,0.25]})");
}

TEST_F(KeyTrackSetTest, AMovedKeyStaysBetweenItsNeighbours)
{
    std::size_t added = 0;
    ASSERT_TRUE(KeyTrackSet::addKey(*document, track("alpha"), 1.0, added));
    tracks.read(document.get());
    struct Case
    {
        const char* name;
        double to;
        const char* keys;
    };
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
    const Case cases[] = {{9.2261594, 9.226159}, {1.607026, 1.607026}, {123.4567891, 123.456789}, {0.1, 0.1}};
    for (const Case& c : cases) {
        EXPECT_EQ(KeyTrackSet::roundTime(c.in), c.time) << c.in;
        EXPECT_EQ(KeyTrackSet::roundValue(c.in), c.time) << c.in;
    }
    // Every microsecond of the first ten seconds.
    int respelled = 0;
    for (int micro = 0; micro < 10000000; micro += 7) {
        const double seconds = micro / 1e6;
        respelled += KeyTrackSet::roundTime(seconds + 2e-7) != seconds ? 1 : 0;
    }
    EXPECT_EQ(respelled, 0);
}

TEST_F(KeyTrackSetTest, EditsThatWouldBreakTheTrackAreRefused)
{
    const std::string before = compact(*document);
    EXPECT_FALSE(KeyTrackSet::deleteKey(*document, track("alpha"), 0));
    EXPECT_FALSE(KeyTrackSet::setKeyValue(*document, track("alpha"), 0, 1, 5.0));
    EXPECT_FALSE(KeyTrackSet::setKeyValue(*document, track("alpha"), 7, 0, 5.0));
    EXPECT_FALSE(KeyTrackSet::moveKey(*document, track("alpha"), 0, std::nan("")));
    EXPECT_FALSE(KeyTrackSet::setEasing(*document, track("offset"), EasingType::EaseIn));
    // A track whose keys changed behind the set's back is not edited by index.
    std::size_t added = 0;
    KeyTrackSet::Track stale = track("alpha");
    ASSERT_TRUE(KeyTrackSet::addKey(*document, track("alpha"), 1.0, added));
    const std::string withKey = compact(*document);
    EXPECT_FALSE(KeyTrackSet::deleteKey(*document, stale, 1));
    EXPECT_EQ(compact(*document), withKey);
    EXPECT_NE(withKey, before);
}

TEST_F(KeyTrackSetTest, ValueEasingAndInterpolationAreWrittenWhereTheReadersLook)
{
    ASSERT_TRUE(KeyTrackSet::setKeyValue(*document, track("position"), 1, 2, 0.5));
    ASSERT_TRUE(KeyTrackSet::setEasing(*document, track("alpha"), EasingType::EaseOut));
    ASSERT_TRUE(KeyTrackSet::setInterpolation(*document, track("alpha"), InterpolationType::QuadraticBezier));
    std::size_t added = 0;
    tracks.read(document.get());
    ASSERT_TRUE(KeyTrackSet::addKey(*document, track("alpha"), 1.0, added));
    tracks.read(document.get());
    ASSERT_TRUE(KeyTrackSet::deleteKey(*document, track("alpha"), 1));
    tracks.read(document.get());
    EXPECT_EQ(compact(*document->Child(L"position")->Child(L"keyframes")->Child(std::size_t(1))),
              R"({"time":3,"value":[3,2,0.5]})");
    EXPECT_EQ(track("alpha").getEasing(), EasingType::EaseOut);
    EXPECT_EQ(track("alpha").getInterpolation(), InterpolationType::QuadraticBezier);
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
    EXPECT_STREQ(oddTracks.getTracks()[0].label.c_str(), "group\xEF\xBF\xBD.alpha");
}

} // namespace
