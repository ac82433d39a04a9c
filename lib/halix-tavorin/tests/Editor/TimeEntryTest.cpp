/*
 * Tests that TimeEntry reads and writes timeline positions against a BeatGrid. parse accepts
 * bar.beat, clock and seconds text: it returns nullptr on success, or a reason string that leaves
 * the output time untouched. formatClock writes microsecond clocks that parse back to
 * KeyTrackSet::roundTime of the time. formatBarBeat writes bar.beat plus any remainder of a beat,
 * or nothing when no beat applies.
 */
#include <Halix/Tavorin/Editor/TimeEntry.h>

#include <Halix/Tavorin/Beat/BeatGrid.h>
#include <Halix/Tavorin/Editor/KeyTrackSet.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace Halix;

namespace {

// Beats every half second from 0.25 s, three to a bar: bar 2 starts at 1.75 s. An offset and a
// bar that is not four beats long show a position counted from the wrong place.
const BeatGrid waltz(120.0, 0.25, 3);

// A time and the text it is shown as.
struct TimeTextCase
{
    const char* name;
    double seconds;
    const char* text;
};

// Worked example for "2.3" on waltz: bar 2 starts at 1.75 s, and beat 3 lies two half-second beats
// later, 1.75 + 2 * 0.5 = 2.75. For "17.2", sixteen bars of three beats plus one beat pass from
// 0.25 s.
TEST(TimeEntryTest, ParseTakesBarsBeatsClocksAndSeconds)
{
    struct Case
    {
        const char* name;
        const char* text;
        double seconds;
    };
    const Case cases[] = {
        {"a bar is its first beat", "2", 1.75},
        {"bar 1 beat 1 is the grid's start", "1.1", 0.25},
        {"bar 2 beat 3", "2.3", 2.75},
        {"blanks around", " \t17.2 ", 0.25 + (16 * 3 + 1) * 0.5},
        {"minutes and seconds", "1:02.5", 62.5},
        {"the transport's clock", "00:04.000", 4.0},
        {"hours", "01:00:01.5", 3601.5},
        {"minutes are not held below 60", "0:75", 75.0},
        {"seconds", "62.5s", 62.5},
        {"whole seconds", "7s", 7.0},
    };
    for (const Case& c : cases) {
        // Starting at -1 makes a success that never wrote the time fail the comparison.
        double seconds = -1.0;
        EXPECT_EQ(TimeEntry::parse(c.text, waltz, seconds), nullptr) << c.name;
        EXPECT_DOUBLE_EQ(seconds, c.seconds) << c.name;
    }
}

TEST(TimeEntryTest, ParseRefusesWhatIsNoPositionAndLeavesTheTime)
{
    struct Case
    {
        const char* name;
        const char* text;
        const BeatGrid& grid;
    };
    // A default BeatGrid holds no beats, so every bar form is refused while clock and seconds
    // forms still parse.
    const BeatGrid noBeats;
    const Case cases[] = {
        {"nothing", "", waltz},
        {"blanks", "  ", waltz},
        {"nan", "nan", waltz},
        {"inf", "inf", waltz},
        {"nan seconds", "nans", waltz},
        {"negative seconds", "-1s", waltz},
        {"an exponent", "1e3s", waltz},
        {"a beat past the bar", "2.4", waltz},
        {"bar 0", "0.1", waltz},
        {"beat 0", "1.0", waltz},
        {"a point and no beat", "3.", waltz},
        {"no bar", ".2", waltz},
        {"a third number", "1.2.3", waltz},
        {"a bar beyond any count", "9223372036854775807.2", waltz},
        {"digits beyond any count", "99999999999999999999", waltz},
        {"no seconds after the colon", "1:", waltz},
        {"no minutes before it", ":05", waltz},
        {"four fields", "1:02:03:04", waltz},
        {"a fraction of a minute", "1.5:00", waltz},
        {"a clock ending in s", "1:02.5s", waltz},
        {"a bar without a beats file", "2", noBeats},
        {"a bar.beat without a beats file", "2.3", noBeats},
    };
    for (const Case& c : cases) {
        // The sentinel 9.0 must survive every refusal, proving a failed parse writes nothing.
        double seconds = 9.0;
        const char* problem = TimeEntry::parse(c.text, c.grid, seconds);
        ASSERT_NE(problem, nullptr) << c.name;
        // Each reason must be a readable sentence, more than ten characters, not an empty or token
        // string.
        EXPECT_GT(std::string(problem).size(), 10u) << c.name;
        EXPECT_EQ(seconds, 9.0) << c.name;
    }
    // Without a beats file the reason says so; times are taken all the same.
    double seconds = 0.0;
    EXPECT_NE(std::string(TimeEntry::parse("2.3", noBeats, seconds)).find("beats file"), std::string::npos);
    EXPECT_EQ(TimeEntry::parse("1:02.5", noBeats, seconds), nullptr);
    EXPECT_DOUBLE_EQ(seconds, 62.5);
}

TEST(TimeEntryTest, ClocksShowTheMicrosecondAndReadBackToIt)
{
    const TimeTextCase cases[] = {
        {"zero", 0.0, "00:00"},
        {"whole seconds", 4.0, "00:04"},
        {"a fraction", 62.5, "01:02.5"},
        {"a key a frame early", 1.966667, "00:01.966667"},
        {"an hour", 3601.000001, "01:00:01.000001"},
        {"half a microsecond short of a minute", 59.9999996, "01:00"},
    };
    for (const TimeTextCase& c : cases) {
        // Thirty-two bytes hold the longest case, "01:00:01.000001", with room to spare.
        char text[32];
        TimeEntry::formatClock(c.seconds, text, sizeof(text));
        EXPECT_STREQ(text, c.text) << c.name;
        double seconds = -1.0;
        // Read back on an empty grid, because clock text needs no beats.
        ASSERT_EQ(TimeEntry::parse(text, BeatGrid(), seconds), nullptr) << c.name;
        // Exact equality holds because the text keeps microseconds: 59.9999996 rounds to 60.0,
        // which shows as "01:00" and reads back as 60.0.
        EXPECT_EQ(seconds, KeyTrackSet::roundTime(c.seconds)) << c.name;
    }
}

TEST(TimeEntryTest, BarAndBeatAreTheRulersWithTheRestOfTheBeat)
{
    // On waltz, 2.875 s is 0.125 s past beat 3 of bar 2 (2.75 s), a quarter of a 0.5 s beat, so
    // the text is "2.3+0.25".
    const TimeTextCase cases[] = {
        {"the first beat", 0.25, "1.1"},
        {"a bar's last beat", 1.25, "1.3"},
        {"the next bar", 1.75, "2.1"},
        {"a quarter beat on", 2.875, "2.3+0.25"},
        {"within a microsecond before the beat", 2.7499996, "2.3"},
        {"before the first beat", 0.1, ""},
    };
    for (const TimeTextCase& c : cases) {
        // Prefilling "unset" shows that an empty expected result was actually written, not left
        // alone.
        char text[32] = "unset";
        TimeEntry::formatBarBeat(c.seconds, waltz, text, sizeof(text));
        EXPECT_STREQ(text, c.text) << c.name;
    }
    char text[32] = "unset";
    TimeEntry::formatBarBeat(2.0, BeatGrid(), text, sizeof(text));
    EXPECT_STREQ(text, "") << "no beats";
}

} // namespace
