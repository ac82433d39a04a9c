/*
 * Tests for the BeatClock singleton: loading a beats JSON file, turning update(time, dt) into a
 * BeatState, the falling kick follower, bar counting, failed loads, collecting errors under a
 * DemoFileCheck, extreme times, envelope sampling and freedom from allocation. Every test uses the
 * one process-wide clock, so the fixture clears it before and after each test and state cannot
 * leak between tests. Input comes either from the grid fixture file or from temporary files built
 * by beatsText with a few members changed. The fixture swaps std::cout's buffer for a string
 * stream, so tests can read the clock's log lines.
 */
#include <Halix/Tavorin/Beat/BeatClock.h>

#include <Halix/System/Exceptions.h>
#include <Halix/Tavorin/Settings/DemoFileCheck.h>

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

using namespace Halix;

namespace {

// grid120.beats.json: 120 BPM from 0 s, 4 beats per bar, 100 envelope frames per second (so a
// beat is 50 frames and the onset window frames 0..6 after a beat's frame), 300 frames.
// kick: 0.05 at frame 0, 0.06 at 3 (beat 0: on the pulse floor) and 1.0 at 6 (beyond beat 0's
// window, whose summed steps stop after six samples), then silence except 0.2 at 56 (beat 1: full
// pulse from the window's seventh sample), 0.13 at 102 (beat 2: halfway up the pulse ramp) with
// 1.0 at 107 (just after that window), 0.2 at 153 (beat 3: full pulse), 1.0 at 200-201 and 0.25
// from 202 on. mid: frame / 1000. high: five frames 0.9, 0.1, 0.2, 0.3, 0.4.
std::string dataFile(const char* name)
{
    // HALIX_TEST_DATA_DIR is a macro naming the folder that holds the fixtures.
    return std::string(HALIX_TEST_DATA_DIR) + "/" + name;
}

const std::string& gridFile()
{
    // A function-local static, built on first use and shared by all tests.
    static const std::string file = dataFile("grid120.beats.json");
    return file;
}

// A small valid beats file in which `changes` replace members by key; a null value drops the
// member.
std::string beatsText(const std::vector<std::pair<std::string, const char*>>& changes = {})
{
    // The defaults form a loadable file: 120 BPM, offset 0, 100 frames per second, two kick
    // frames, and one frame each for mid and high.
    std::vector<std::pair<std::string, std::string>> members = {
        {"bpm", "120"},        {"beatOffset", "0"},     {"frameRate", "100"}, {"duration", "1"},
        {"beatsPerBar", "4"},  {"kick", "[0.5,0.25]"},  {"mid", "[0.1]"},     {"high", "[0.2]"},
    };
    for (const auto& [key, value] : changes) {
        bool replaced = false;
        for (auto& member : members) {
            if (member.first == key) {
                // A null value stores "", which the writer below skips, so the member is dropped.
                // An unknown key is appended unless its value is null, so {"frameCount", "3"} adds
                // "frameCount": 3.
                member.second = value == nullptr ? "" : value;
                replaced = true;
            }
        }
        if (!replaced && value != nullptr) {
            members.emplace_back(key, value);
        }
    }
    std::string text = "{";
    for (const auto& [key, value] : members) {
        if (value.empty()) {
            continue;
        }
        // Values are written raw, so a text value must carry its own quotes, as in "\"3\"". Only
        // the first member goes without a leading comma.
        text += (text.size() > 1 ? ",\n \"" : "\n \"") + key + "\": " + value;
    }
    return text + "\n}\n";
}

// A file in the temporary folder, removed again at the end of the scope. The process id keeps
// test programs that run side by side apart.
class TempFile {
public:
    // The counter keeps names unique within one process, and the pid keeps them unique across
    // processes.
    explicit TempFile(const std::string& text)
        : name(::testing::TempDir() + "beatclock-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) +
               ".beats.json")
    {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // any load reads it.
        std::ofstream(name, std::ios::binary) << text;
    }
    ~TempFile() { std::remove(name.c_str()); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    const std::string name;

private:
    static inline int counter = 0;
};

// What a cleared or never-updated clock reports: invalid, with every number zero except
// beatsPerBar, which is 4.
void expectEmptyState(const BeatState& state)
{
    EXPECT_FALSE(state.valid);
    EXPECT_EQ(state.time, 0.0);
    EXPECT_EQ(state.kickFollow, 0.0f);
    EXPECT_EQ(state.kick, 0.0f);
    EXPECT_EQ(state.mid, 0.0f);
    EXPECT_EQ(state.high, 0.0f);
    EXPECT_EQ(state.pulse, 0.0f);
    EXPECT_EQ(state.phase, 0.0f);
    EXPECT_EQ(state.barPhase, 0.0f);
    EXPECT_EQ(state.bar, 0);
    EXPECT_EQ(state.beatInBar, 0);
    EXPECT_EQ(state.beatsPerBar, 4);
    EXPECT_EQ(state.bpm, 0.0);
    EXPECT_EQ(state.beatOffset, 0.0);
}

// Returns, in order, every line that contains part; used to pick log lines out of the captured
// output.
std::vector<std::string> linesContaining(const std::string& text, const std::string& part)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        if (line.find(part) != std::string::npos) {
            lines.push_back(line);
        }
    }
    return lines;
}

// Every test starts and ends on a cleared clock; the log goes to `log` instead of the console.
class BeatClockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clock's log reaches std::cout, so swapping its buffer captures the lines in log.
        // TearDown puts the old buffer back.
        previous = std::cout.rdbuf(log.rdbuf());
        // The clock is a singleton, so clearing it keeps a file loaded by one test from reaching
        // the next.
        clock().clear();
    }

    void TearDown() override
    {
        clock().clear();
        std::cout.rdbuf(previous);
    }

    static BeatClock& clock() { return BeatClock::instance(); }

    std::ostringstream log;

private:
    std::streambuf* previous = nullptr;
};

} // namespace

TEST_F(BeatClockTest, StateIsEmptyUntilAnUpdateOnALoadedClock)
{
    SCOPED_TRACE("never loaded");
    expectEmptyState(clock().state());
    clock().update(2.25, 0.016);
    expectEmptyState(clock().state());
    EXPECT_FALSE(clock().isLoaded());

    {
        // Loading alone leaves the state empty, including the default of 4 beats per bar; only
        // update reads the file's 3.
        SCOPED_TRACE("loaded, not updated yet: 4 beats per bar although the file says 3");
        const TempFile file(beatsText({{"beatsPerBar", "3"}}));
        clock().load(file.name.c_str());
        EXPECT_TRUE(clock().isLoaded());
        expectEmptyState(clock().state());
        clock().update(2.25, 0.016);
        EXPECT_TRUE(clock().state().valid);
        EXPECT_EQ(clock().state().beatsPerBar, 3);
    }
    {
        SCOPED_TRACE("cleared");
        clock().clear();
        EXPECT_FALSE(clock().isLoaded());
        expectEmptyState(clock().state());
        clock().update(2.25, 0.016);
        expectEmptyState(clock().state());
    }
}

TEST_F(BeatClockTest, UpdateOnTheFixtureGivesGridLevelsAndPulse)
{
    struct Case {
        const char* name;
        double time;
        float kick, mid, high, pulse, phase, barPhase;
        int32_t bar, beatInBar;
    };
    // The pulse decays as exp(-3.5 * phase), so half a beat on it is exp(-1.75), about 0.174.
    const float halfBeatFade = static_cast<float>(std::exp(-3.5 * 0.5));
    // Worked case at 2.25 s: 4.5 beats at 2 per second gives bar 1, beat 0, phase 0.5 and barPhase
    // 0.5 / 4 = 0.125. Frame 225 gives mid 0.225, kick is 0.25 from frame 202 on, and high holds
    // its last frame, 0.4. At 2.995 s: frame 299.5 holds frame 299, so mid is 0.299. The beat
    // count is 5.99, which gives bar 1, beat 1 and barPhase 1.99 / 4 = 0.4975.
    const std::vector<Case> cases = {
        {"half a beat into the second bar", 2.25, 0.25f, 0.225f, 0.4f, halfBeatFade, 0.5f, 0.125f, 1, 0},
        {"start of a beat with a full kick", 2.0, 1.0f, 0.2f, 0.4f, 1.0f, 0.0f, 0.0f, 1, 0},
        {"last beat of the first bar", 1.75, 0.0f, 0.175f, 0.4f, halfBeatFade, 0.5f, 0.875f, 0, 3},
        {"onset kick at the window's seventh sample, 0.56 s", 0.5, 0.0f, 0.05f, 0.4f, 1.0f, 0.0f, 0.25f, 0, 1},
        {"onset kick halfway up, a spike after the window ignored", 1.0, 0.0f, 0.1f, 0.4f, 0.5f, 0.0f, 0.5f, 0, 2},
        {"between two envelope frames", 0.015, 0.0f, 0.0015f, 0.15f, 0.0f, 0.03f, 0.0075f, 0, 0},
        {"time zero holds the first frames; onset on the floor, six samples", 0.0, 0.05f, 0.0f, 0.9f, 0.0f, 0.0f,
         0.0f, 0, 0},
        {"before the first frame and the first beat", -0.5, 0.05f, 0.0f, 0.9f, 0.0f, 0.0f, 0.0f, 0, 0},
        {"between the last frame and the next reads the last frames", 2.995, 0.25f, 0.299f, 0.4f,
         static_cast<float>(std::exp(-3.5 * 0.99)), 0.99f, 0.4975f, 1, 1},
        {"beyond the envelopes holds the last frames", 10.0, 0.25f, 0.299f, 0.4f, 1.0f, 0.0f, 0.0f, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reloading for each case restarts the follower, so with dt 0 kickFollow must equal kick.
        clock().load(gridFile().c_str());
        clock().update(c.time, 0.0);
        const BeatState& state = clock().state();
        EXPECT_TRUE(state.valid);
        EXPECT_EQ(state.time, c.time);
        EXPECT_NEAR(state.kick, c.kick, 1e-6);
        EXPECT_NEAR(state.kickFollow, c.kick, 1e-6);
        EXPECT_NEAR(state.mid, c.mid, 1e-6);
        EXPECT_NEAR(state.high, c.high, 1e-6);
        EXPECT_NEAR(state.pulse, c.pulse, 1e-6);
        EXPECT_NEAR(state.phase, c.phase, 1e-6);
        EXPECT_NEAR(state.barPhase, c.barPhase, 1e-6);
        EXPECT_EQ(state.bar, c.bar);
        EXPECT_EQ(state.beatInBar, c.beatInBar);
        EXPECT_EQ(state.beatsPerBar, 4);
        EXPECT_EQ(state.bpm, 120.0);
        EXPECT_EQ(state.beatOffset, 0.0);
    }
    // The pulse is exactly 1 at the start of a beat whose onset kick reaches the top of the ramp.
    clock().update(2.0, 0.0);
    EXPECT_EQ(clock().state().pulse, 1.0f);
}

TEST_F(BeatClockTest, GridFollowsTheOffsetAndStaysZeroBeforeItOrWithoutTempo)
{
    struct Case {
        const char* name;
        const char* bpm;
        const char* beatOffset;
        double time;
        float pulse, phase, barPhase;
        int32_t bar, beatInBar;
    };
    const float halfBeatFade = static_cast<float>(std::exp(-3.5 * 0.5));
    // With offset 1 s, at 5.5 s (5.5 - 1) * 2 = 9 beats, which gives bar 2, beat 1 and barPhase 1
    // / 4 = 0.25. Tempo 0 and negative tempo keep the grid at zero while the levels are still
    // read.
    const std::vector<Case> cases = {
        {"before the first beat", "120", "1.0", 0.5, 0.0f, 0.0f, 0.0f, 0, 0},
        {"on the first beat", "120", "1.0", 1.0, 1.0f, 0.0f, 0.0f, 0, 0},
        {"half a beat after the first beat", "120", "1.0", 1.25, halfBeatFade, 0.5f, 0.125f, 0, 0},
        {"nine beats after the first beat", "120", "1.0", 5.5, 1.0f, 0.0f, 0.25f, 2, 1},
        {"tempo 0", "0", "0", 5.0, 0.0f, 0.0f, 0.0f, 0, 0},
        {"negative tempo", "-120", "0", 5.0, 0.0f, 0.0f, 0.0f, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TempFile file(beatsText({{"bpm", c.bpm}, {"beatOffset", c.beatOffset}}));
        clock().load(file.name.c_str());
        clock().update(c.time, 0.016);
        const BeatState& state = clock().state();
        EXPECT_TRUE(state.valid);
        // kick [0.5, 0.25] at 100 frames per second: every time here is past the last frame.
        EXPECT_EQ(state.kick, 0.25f);
        EXPECT_EQ(state.kickFollow, 0.25f);
        EXPECT_EQ(state.mid, 0.1f);
        EXPECT_EQ(state.high, 0.2f);
        EXPECT_NEAR(state.pulse, c.pulse, 1e-6);
        EXPECT_NEAR(state.phase, c.phase, 1e-6);
        EXPECT_NEAR(state.barPhase, c.barPhase, 1e-6);
        EXPECT_EQ(state.bar, c.bar);
        EXPECT_EQ(state.beatInBar, c.beatInBar);
        // Compared with stod of the same text, so the state must repeat what the file held.
        EXPECT_EQ(state.bpm, std::stod(c.bpm));
        EXPECT_EQ(state.beatOffset, std::stod(c.beatOffset));
    }
}

TEST_F(BeatClockTest, KickFollowerRisesAtOnceAndFallsBySixPerSecondOfFrameTime)
{
    struct Step {
        const char* name;
        double time;
        double dt;
        float kick;
        float kickFollow;
    };
    // The steps share one follower, so their order matters. It falls 6 per second of dt: 1.0 - 6 *
    // 0.05 = 0.7, then 0.4. The next fall would reach 0.1, below the kick, so it stops at 0.25.
    // With dt 0 it stays at 1.0 even over a silent kick, and dt 1.0 drops it by 6, down to the
    // kick, 0.
    const std::vector<Step> steps = {
        {"starts at the silent kick", 1.75, 0.016, 0.0f, 0.0f},
        {"rises with the kick at once", 2.0, 0.016, 1.0f, 1.0f},
        {"falls 0.3 in 0.05 s", 2.3, 0.05, 0.25f, 0.7f},
        {"paused: falls on with wall-clock time", 2.3, 0.05, 0.25f, 0.4f},
        {"settles onto the kick from above", 2.3, 0.05, 0.25f, 0.25f},
        {"stays on the kick", 2.3, 0.05, 0.25f, 0.25f},
        {"rises again", 2.0, 0.0, 1.0f, 1.0f},
        {"no wall-clock time, no fall", 1.75, 0.0, 0.0f, 1.0f},
        {"a long frame drops it to the kick", 1.75, 1.0, 0.0f, 0.0f},
    };
    clock().load(gridFile().c_str());
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        clock().update(step.time, step.dt);
        EXPECT_FLOAT_EQ(clock().state().kick, step.kick);
        EXPECT_FLOAT_EQ(clock().state().kickFollow, step.kickFollow);
    }

    SCOPED_TRACE("a new load starts the follower from 0");
    // The follower is left at 1.0 before the reload, so reading 0 afterwards, with dt 0 over a
    // silent kick, shows the reload reset it.
    clock().update(2.0, 0.0);
    clock().load(gridFile().c_str());
    clock().update(1.75, 0.0);
    EXPECT_EQ(clock().state().kickFollow, 0.0f);
}

TEST_F(BeatClockTest, BeatsPerBarIsOptionalAndFloored)
{
    struct Case {
        const char* name;
        const char* beatsPerBar; // null: absent
        int32_t expected;
        const char* mendLine;    // null: no such line
        int32_t bar, beatInBar;  // at 2.25 s, beat 4 of the grid
        float barPhase;
    };
    // At 2.25 s the grid is 4.5 beats in. With 3 per bar that gives bar 1, beat 1 and barPhase 1.5
    // / 3 = 0.5; with 1 per bar, bar 4 and barPhase 0.5. A quoted "3" falls back to 4 instead of
    // failing.
    const std::vector<Case> cases = {
        {"absent", nullptr, 4, nullptr, 1, 0, 0.125f},
        {"three", "3", 3, nullptr, 1, 1, 0.5f},
        {"fraction floored", "3.9", 3, nullptr, 1, 1, 0.5f},
        {"text takes the default", "\"3\"", 4, nullptr, 1, 0, 0.125f},
        {"one", "1", 1, nullptr, 4, 0, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log is emptied for each case, so only this load's lines are searched.
        log.str("");
        const TempFile file(beatsText({{"beatsPerBar", c.beatsPerBar}}));
        clock().load(file.name.c_str());
        clock().update(2.25, 0.0);
        const BeatState& state = clock().state();
        EXPECT_EQ(state.beatsPerBar, c.expected);
        EXPECT_EQ(state.bar, c.bar);
        EXPECT_EQ(state.beatInBar, c.beatInBar);
        EXPECT_NEAR(state.barPhase, c.barPhase, 1e-6);

        const std::vector<std::string> mended = linesContaining(log.str(), "below 1");
        if (c.mendLine == nullptr) {
            EXPECT_TRUE(mended.empty());
            continue;
        }
        // A mend line must appear exactly once, start with the INFO prefix and come before the
        // summary line.
        ASSERT_EQ(mended.size(), 1u);
        // rfind(text, 0) == 0 is a starts-with test.
        EXPECT_EQ(mended[0].rfind(std::string("INFO [halix-tavorin] ") + c.mendLine + " [", 0), 0u) << mended[0];
        EXPECT_LT(log.str().find(c.mendLine), log.str().find("BeatClock beats:"));
    }
}

TEST_F(BeatClockTest, LoadLogsTheFileAndWhatWasRead)
{
    clock().load(gridFile().c_str());
    const std::vector<std::string> lines = linesContaining(log.str(), "[halix-tavorin] BeatClock");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("INFO [halix-tavorin] BeatClock loading beats \"" + gridFile() + "\" [", 0), 0u)
        << lines[0];
    // These figures are those of the grid fixture: 120 BPM, offset 0, 300 frames and 100 frames
    // per second.
    EXPECT_EQ(lines[1].rfind("INFO [halix-tavorin] BeatClock beats: bpm=120 offset=0 frames=300 frameRate=100 [", 0),
              0u)
        << lines[1];
}

TEST_F(BeatClockTest, FailedLoadThrowsAndLeavesTheClockCleared)
{
    struct Case {
        const char* name;
        std::optional<std::string> text; // absent: no such file
        std::string fixture;             // used instead of text when not empty
        const char* type;
        const char* message; // the beginning of the message
        const char* component = "halix-base";
    };
    // Errors from reading the JSON are expected under component halix-base, and value checks under
    // halix-tavorin. The missing-file case points at a name in the temporary folder that no case
    // creates.
    const std::vector<Case> cases = {
        {"missing file", std::nullopt, "", "FileNotFoundException", "Cannot find JSON file!"},
        {"malformed text", std::nullopt, dataFile("malformed.beats.json"), "IllegalFormatException",
         "Failed to parse JSON structure! Check against JSON lint."},
        {"empty file", std::string(), "", "IllegalFormatException", "Failed to parse JSON structure!"},
        {"not an object", std::string("[120, 0, 100]"), "", "IllegalFormatException",
         "Cannot read required field \"root.bpm\"!"},
        {"tempo as text", beatsText({{"bpm", "\"120\""}}), "", "IllegalFormatException",
         "Cannot read required field \"root.bpm\": a string where a number is needed!"},
        {"no frame rate", beatsText({{"frameRate", nullptr}}), "", "IllegalFormatException",
         "Cannot read required field \"root.frameRate\"!"},
        {"no kick envelope", beatsText({{"kick", nullptr}}), "", "IllegalFormatException",
         "Cannot read required field \"root.kick\"!"},
        {"empty mid envelope", beatsText({{"mid", "[]"}}), "", "IllegalFormatException",
         "Cannot read required field \"root.mid\"!"},
        {"text in the high envelope", beatsText({{"high", "[0.1,\"loud\"]"}}), "", "IllegalFormatException",
         "Invalid type of values in field \"root.high\"!"},
        // Envelopes frozen at their first frame, or a bar counted wrong, would play in silence.
        {"frame rate 0", beatsText({{"frameRate", "0"}}), "", "IllegalFormatException",
         "Invalid value (0) in field \"root.frameRate\"! Must be above 0 envelope frames per second.", "halix-tavorin"},
        {"negative frame rate", beatsText({{"frameRate", "-100"}}), "", "IllegalFormatException",
         "Invalid value (-100) in field \"root.frameRate\"!", "halix-tavorin"},
        {"zero beats per bar", beatsText({{"beatsPerBar", "0"}}), "", "IllegalFormatException",
         "Invalid value (0) in field \"root.beatsPerBar\"! Must be 1 or more beats.", "halix-tavorin"},
        {"negative beats per bar", beatsText({{"beatsPerBar", "-2"}}), "", "IllegalFormatException",
         "Invalid value (-2) in field \"root.beatsPerBar\"!", "halix-tavorin"},
        {"beats per bar that floors to zero", beatsText({{"beatsPerBar", "0.5"}}), "", "IllegalFormatException",
         "Invalid value (0.5) in field \"root.beatsPerBar\"!", "halix-tavorin"},
        {"kick shorter than the frame count", beatsText({{"frameCount", "3"}}), "", "IllegalFormatException",
         "Invalid data in field \"root.kick\"! It holds 2 frames, fewer than \"frameCount\" (3).", "halix-tavorin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<TempFile> temp;
        std::string fileName = c.fixture;
        if (c.text) {
            temp.emplace(*c.text);
            fileName = temp->name;
        } else if (fileName.empty()) {
            fileName = ::testing::TempDir() + "beatclock-no-such-file.beats.json";
        }

        // A file is loaded and updated first, so the checks below prove a failed load also drops
        // the earlier file and its state.
        clock().load(gridFile().c_str());
        clock().update(2.25, 0.016);
        try {
            clock().load(fileName.c_str());
            ADD_FAILURE() << "load did not throw";
        } catch (const ExceptionInterface& e) {
            EXPECT_EQ(e.getType(), c.type);
            EXPECT_EQ(e.getComponent(), c.component);
            EXPECT_EQ(e.getMessage().rfind(c.message, 0), 0u) << e.getMessage();
            // The file's name, for a syntax error followed by the line and column.
            EXPECT_EQ(e.getResources().rfind(fileName, 0), 0u) << e.getResources();
        }
        EXPECT_FALSE(clock().isLoaded());
        expectEmptyState(clock().state());
        clock().update(2.25, 0.016);
        expectEmptyState(clock().state());
        // {0.3, 0.7} at 0.015 s and 100 frames per second would hold 0.7, so 0.3 shows the frame
        // rate went back to 0.
        EXPECT_EQ(clock().sampleEnvelope({0.3f, 0.7f}, 0.015), 0.3f) << "frame rate not cleared";
    }
}

// A check is told every value out of its range, and the clock stays cleared as after a throw.
TEST_F(BeatClockTest, ACheckIsToldEveryValueOutOfItsRange)
{
    // One file with three bad values, so the check has to report all three and not stop at the
    // first.
    const TempFile file(beatsText({{"frameRate", "0"}, {"beatsPerBar", "0"}, {"frameCount", "3"}}));
    clock().load(gridFile().c_str());
    // While a DemoFileCheck exists, the test expects load to return without throwing and to record
    // every error as a line, ending with the file's name in brackets.
    const DemoFileCheck check;
    clock().load(file.name.c_str());
    EXPECT_FALSE(clock().isLoaded());
    const std::string error = "Error: IllegalFormatException: Invalid ";
    const std::vector<std::string> expected = {
        error + "value (0) in field \"root.frameRate\"! Must be above 0 envelope frames per second. [" + file.name +
            "]",
        error + "value (0) in field \"root.beatsPerBar\"! Must be 1 or more beats. [" + file.name + "]",
        error + "data in field \"root.kick\"! It holds 2 frames, fewer than \"frameCount\" (3). [" + file.name + "]"};
    // The lines come in the order frame rate, beats per bar, kick length.
    EXPECT_EQ(check.getErrorLines(), expected);
}

TEST_F(BeatClockTest, ExtremeTimesKeepTheStateInItsRanges)
{
    struct Case {
        const char* name;
        double time;
        float kick;
        int32_t bar, beatInBar;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const int32_t maxInt32 = std::numeric_limits<int32_t>::max();
    // NaN and minus infinity read like time before the first frame: kick holds the first frame,
    // 0.05, and bar and beat stay 0.
    const std::vector<Case> cases = {
        {"NaN", std::nan(""), 0.05f, 0, 0},
        {"minus infinity", -inf, 0.05f, 0, 0},
        // 2^63 - 1 beats: bar saturates, beat 3 of its bar.
        {"infinity", inf, 0.25f, maxInt32, 3},
        {"beyond the 64-bit beat count", 1e300, 0.25f, maxInt32, 3},
        // Where u + 0.01 no longer moves u, the onset window must still end.
        {"beyond the precision of the onset window", 1e17, 0.25f, maxInt32, 0},
        // A phase just under 1 that rounds to 1 as a float.
        {"phase a hair before the next beat", 0.5 - 1e-10, 0.0f, 0, 0},
        {"bar phase a hair before the next bar", 2.0 - 1e-10, 1.0f, 0, 3},
    };
    clock().load(gridFile().c_str());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case checks the ranges only, not exact phases, since the times lie where exact
        // values would rest on rounding.
        clock().update(c.time, 0.016);
        const BeatState& state = clock().state();
        EXPECT_TRUE(state.valid);
        EXPECT_NEAR(state.kick, c.kick, 1e-6);
        EXPECT_EQ(state.bar, c.bar);
        EXPECT_EQ(state.beatInBar, c.beatInBar);
        EXPECT_GE(state.phase, 0.0f);
        EXPECT_LT(state.phase, 1.0f);
        EXPECT_GE(state.barPhase, 0.0f);
        EXPECT_LT(state.barPhase, 1.0f);
        EXPECT_GE(state.pulse, 0.0f);
        EXPECT_LE(state.pulse, 1.0f);
    }
}

TEST_F(BeatClockTest, SampleEnvelopeInterpolatesAndHoldsTheEnds)
{
    struct Case {
        const char* name;
        std::optional<const char*> frameRate; // absent: cleared clock (frame rate 0)
        std::vector<float> envelope;
        double time;
        float expected;
    };
    // At 100 frames per second, 0.015 s is frame 1.5, so 0.2 + 0.5 * 0.4 = 0.4, and 0.0025 s is
    // frame 0.25, so 0.25 * 0.2 = 0.05. An empty envelope gives 0, and a cleared clock gives the
    // first value.
    const std::vector<Case> cases = {
        {"empty envelope", "100", {}, 0.5, 0.0f},
        {"one value", "100", {0.7f}, 0.5, 0.7f},
        {"halfway between frames 1 and 2", "100", {0.0f, 0.2f, 0.6f, 1.0f}, 0.015, 0.4f},
        {"a quarter past frame 0", "100", {0.0f, 0.2f, 0.6f, 1.0f}, 0.0025, 0.05f},
        {"before frame 0", "100", {0.3f, 0.2f, 0.6f}, -1.0, 0.3f},
        {"on the last frame", "100", {0.3f, 0.2f, 0.6f}, 0.02, 0.6f},
        {"after the last frame", "100", {0.3f, 0.2f, 0.6f}, 7.0, 0.6f},
        {"cleared clock", std::nullopt, {0.3f, 0.2f, 0.6f}, 0.015, 0.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared before each case, so the case without a frame rate really runs at frame rate 0.
        clock().clear();
        std::optional<TempFile> file;
        if (c.frameRate) {
            file.emplace(beatsText({{"frameRate", *c.frameRate}}));
            clock().load(file->name.c_str());
        }
        EXPECT_NEAR(clock().sampleEnvelope(c.envelope, c.time), c.expected, 1e-6);
    }
}

TEST_F(BeatClockTest, UpdateAllocatesNothing)
{
    clock().load(gridFile().c_str());
    float sum = 0.0f;
    // Counts allocations while the counter lives: from -1 s to about 13.3 s at 60 updates per
    // second, then 1e300, must allocate nothing.
    const HalixTest::AllocationCounter counter;
    for (int frame = -60; frame < 800; ++frame) {
        clock().update(frame / 60.0, 1.0 / 60.0);
        sum += clock().state().pulse + clock().state().kickFollow;
    }
    clock().update(1e300, 1.0 / 60.0);
    EXPECT_EQ(counter.count(), 0u);
    // The sum keeps the results in use and shows the loop produced nonzero output.
    EXPECT_GT(sum, 0.0f);
}
