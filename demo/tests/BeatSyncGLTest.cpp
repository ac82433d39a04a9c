// "tellvik.beatsync" through the part harness: parameters and the pattern schedule, the beat
// clock bootstrap, and the uniforms the shader gets from the beat state.

#include "halixdemo/BeatSync.h"

#include "CapturedLog.h"
#include "support/FrameAllocations.h"
#include "support/ImageDifference.h"
#include "support/TellvikFolder.h"
#include "support/UniformProbe.h"

#include "PartHarness.h"

#include <Halix/System/Exceptions.h>
#include <Halix/Tavorin/Beat/BeatClock.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace Halix {
namespace {

using UniformProbe::floatValue;
using UniformProbe::intValue;

// A 120 BPM beats file that starts at 0 s with four beats per bar. The uniform test below expects
// its mid and high to read 0.5 and 0.25 at every time it samples.
const std::string fixtureBeats = std::string(HALIX_TEST_DATA_DIR) + "/steady-120.beats.json";

// Wraps params, which must be the text of a JSON object, into one demopart entry. The harness
// reads it as demoparts[0], the prefix the schedule error messages carry.
std::string beatSyncEntry(const std::string& params)
{
    return R"({"name": "bg", "type": "tellvik.beatsync", "start": 0, "duration": 30, "params": )" + params + "}";
}

class BeatSyncTest : public ::testing::Test {
protected:
    // BeatClock is one shared instance. Clearing it around each test stops a file loaded by
    // loadBeats or by a bootstrap from making a later part skip its own bootstrap or log line.
    void SetUp() override { BeatClock::instance().clear(); }
    void TearDown() override { BeatClock::instance().clear(); }

    TellvikFolder folder;
};

TEST_F(BeatSyncTest, WithoutParamsItTakesTheDefaultShadersAndDrawsInert)
{
    // The demo's shader folder of the harness's default demo holds no "beatsync.330.*": the
    // program's own, in the production's folder of its data, are taken.
    {
        // The inner scope destroys this harness before the second one is built.
        PartHarness h(Vector2i(32, 18));
        h.load(R"({"type": "tellvik.beatsync"})");
        h.create();
        EXPECT_TRUE(h.part().isCreated());
    }

    PartHarness h(Vector2i(32, 18), folder.path());
    h.load(R"({"type": "tellvik.beatsync"})");
    // Capture starts just before create, so the checked log holds only what create writes.
    HalixTest::captureLog();
    h.create();
    const std::string log = HalixTest::capturedLog();
    EXPECT_NE(log.find("INFO [demo] BeatSync: no beats loaded (set general.beats or a \"beats\" param) - inert"),
              std::string::npos)
        << log;
    // With no beats param, no bootstrap is tried.
    EXPECT_EQ(log.find("bootstrapping"), std::string::npos);

    // Without loaded beats the part still renders. Kick amount and strobe keep 1, the variant is
    // -1 and every beat-driven uniform is 0.
    h.render(3.0);
    EXPECT_FLOAT_EQ(floatValue("uKickAmt"), 1.0f);
    EXPECT_FLOAT_EQ(floatValue("uStrobe"), 1.0f);
    EXPECT_EQ(intValue("uVariant"), -1);
    for (const char* zero : {"iTime", "uKick", "uMid", "uHigh", "uBeatPulse", "uBarPhase", "uColorShift"}) {
        EXPECT_EQ(floatValue(zero), 0.0f) << zero;
    }
    EXPECT_EQ(intValue("uBar"), 0);
    EXPECT_EQ(intValue("uBeatInBar"), 0);
    EXPECT_TRUE(h.gl().expectNoGlError());
}

// Times before the first entry take the earliest entry's pattern. Among entries at the same time,
// the larger pattern is the one in force from that time on, and 2.7 is read as 2.
TEST_F(BeatSyncTest, ScheduleIsSortedByTimeThenPattern)
{
    struct Case {
        const char* name;
        const char* params;
        std::vector<std::pair<double, int>> expected; // (time, pattern)
    };
    const std::vector<Case> cases = {
        {"no schedule: the fixed pattern", R"({"pattern": 7})", {{-5.0, 7}, {0.0, 7}, {100.0, 7}}},
        {"unsorted entries",
         R"({"patternSchedule": [{"pattern": 2, "time": 10}, {"pattern": 1, "time": 0}]})",
         {{-1.0, 1}, {0.0, 1}, {9.99, 1}, {10.0, 2}, {50.0, 2}}},
        {"equal times: the larger pattern wins",
         R"({"patternSchedule": [{"pattern": 5, "time": 4}, {"pattern": 3, "time": 4}, {"pattern": 0, "time": 1}]})",
         {{0.5, 0}, {3.9, 0}, {4.0, 5}, {8.0, 5}}},
        {"non-integral pattern is floored", R"({"patternSchedule": [{"pattern": 2.7, "time": 0}]})", {{1.0, 2}}},
    };
    // One harness serves every case. Each load replaces the part, and the schedule can be queried
    // right after load, without create.
    PartHarness h(Vector2i(16, 16), folder.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // dynamic_cast to a reference throws std::bad_cast if the loaded part is not a BeatSync.
        const BeatSync& part = dynamic_cast<const BeatSync&>(h.load(beatSyncEntry(c.params)));
        for (const auto& [time, pattern] : c.expected) {
            EXPECT_EQ(part.getScheduledPattern(time), pattern) << "at " << time << " s";
        }
    }
}

TEST_F(BeatSyncTest, MistakesInTheScheduleNameThePath)
{
    struct Case {
        const char* params;
        const char* message;
    };
    const std::vector<Case> cases = {
        {R"({"patternSchedule": [{"pattern": 1, "time": 0}, {"time": 2}]})",
         "Cannot read required field \"demoparts[0].params.patternSchedule[1].pattern\"!"},
        {R"({"patternSchedule": [{"pattern": 1}]})",
         "Cannot read required field \"demoparts[0].params.patternSchedule[0].time\"!"},
        {R"({"patternSchedule": [{"pattern": "one", "time": 0}]})",
         "demoparts[0].params.patternSchedule[0].pattern"},
        // A schedule of another kind would be dropped.
        {R"({"pattern": 4, "patternSchedule": {"time": 0, "pattern": 9}})",
         "Cannot read field \"demoparts[0].params.patternSchedule\": an object where an array is needed!"},
        {R"({"patternSchedule": 3})",
         "Cannot read field \"demoparts[0].params.patternSchedule\": a number (3) where an array is needed!"},
    };
    PartHarness h(Vector2i(16, 16), folder.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        try {
            // Every case must throw from load, so reaching the next line counts as a failure.
            h.load(beatSyncEntry(c.params));
            ADD_FAILURE() << "no exception";
        } catch (const IllegalFormatException& e) {
            // Only a substring is required, so the JSON path is checked without tying the test to
            // the rest of the wording.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        // A failed load leaves the harness without a part.
        EXPECT_FALSE(h.hasPart());
    }
}

TEST_F(BeatSyncTest, UniformsFollowTheBeatClock)
{
    PartHarness h(Vector2i(64, 36), folder.path());
    // loadBeats makes the fixture the demo's beats before the part is created, so the part's own
    // beats name is never opened.
    h.loadBeats(fixtureBeats);
    h.load(beatSyncEntry(R"({"beats": "ignored.beats.json", "kickPulse": 0.75, "strobe": 0.25, "colorShift": 0.5,
                     "patternSchedule": [{"time": 0, "pattern": 0}, {"time": 4, "pattern": 2}]})"));
    HalixTest::captureLog();
    h.create();
    const std::string log = HalixTest::capturedLog();
    // The demo's beats are already loaded: neither the bootstrap nor the inert line.
    EXPECT_EQ(log.find("BeatSync"), std::string::npos) << log;

    struct Case {
        double time;
        int variant;
        int bar;
        int beatInBar;
    };
    // 120 BPM from 0 s, four beats per bar: a bar lasts 2 s.
    for (const Case& c : {Case{0.0, 0, 0, 0}, Case{1.5, 0, 0, 3}, Case{4.25, 2, 2, 0}, Case{7.0, 2, 3, 2}}) {
        SCOPED_TRACE(c.time);
        // Worked beats: 1.5 s is beat 3 (bar 0, beat 3). 4.25 s is beat 8.5 (bar 2, beat 0) and
        // lies past the schedule's 4 s entry. 7.0 s is beat 14 (bar 3, beat 2).
        h.setBeatTime(c.time);
        // The part's own time is not used: render it at an unrelated part time.
        h.render(20.0);
        const BeatState& s = BeatClock::instance().state();
        ASSERT_TRUE(s.valid);
        // iTime carries the beat time. Variant 0 at 0 s and 1.5 s shows the schedule is also
        // looked up by beat time, because part time 20 would select pattern 2.
        EXPECT_FLOAT_EQ(floatValue("iTime"), static_cast<float>(c.time));
        EXPECT_FLOAT_EQ(floatValue("uKick"), s.kickFollow);
        EXPECT_FLOAT_EQ(floatValue("uMid"), 0.5f);
        EXPECT_FLOAT_EQ(floatValue("uHigh"), 0.25f);
        EXPECT_FLOAT_EQ(floatValue("uBeatPulse"), s.pulse);
        EXPECT_FLOAT_EQ(floatValue("uBarPhase"), s.barPhase);
        EXPECT_EQ(intValue("uBar"), c.bar);
        EXPECT_EQ(intValue("uBeatInBar"), c.beatInBar);
        // The colour shift is bar * colorShift * 0.11; at bar 2 that is 2 * 0.5 * 0.11 = 0.11.
        EXPECT_FLOAT_EQ(floatValue("uColorShift"), static_cast<float>(c.bar) * 0.5f * 0.11f);
        EXPECT_FLOAT_EQ(floatValue("uKickAmt"), 0.75f);
        EXPECT_FLOAT_EQ(floatValue("uStrobe"), 0.25f);
        EXPECT_EQ(intValue("uVariant"), c.variant);
    }
    // 8.0 s is beat 16, which is bar 4, so the shift becomes 4 * 0.5 * 0.11 = 0.22.
    h.setBeatTime(8.0);
    h.render(0.0);
    EXPECT_EQ(intValue("uBar"), 4);
    EXPECT_NEAR(floatValue("uColorShift"), 0.22f, 1e-6f);
    // The support helper counts heap allocations during one rendered frame, and rendering must
    // make none.
    EXPECT_EQ(allocationsOfOneFrame(h, 1.0), 0u);
    EXPECT_TRUE(h.gl().expectNoGlError());
}

TEST_F(BeatSyncTest, BootstrapsTheClockFromTheMusicFolder)
{
    // The beats param gives only the file name, and create finds the file in the music folder
    // where addMusicFile put the fixture.
    folder.addMusicFile("steady-120.beats.json");
    PartHarness h(Vector2i(16, 16), folder.path());
    h.load(beatSyncEntry(R"({"beats": "steady-120.beats.json"})"));
    HalixTest::captureLog();
    h.create();
    const std::string log = HalixTest::capturedLog();
    EXPECT_NE(log.find("INFO [demo] BeatSync bootstrapping BeatClock from \"steady-120.beats.json\""),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("inert"), std::string::npos) << log;
    EXPECT_TRUE(BeatClock::instance().isLoaded());

    // A second part with another name finds the clock loaded and leaves it.
    h.load(beatSyncEntry(R"({"beats": "missing.beats.json"})"));
    // create does not throw even though this name does not exist, because the clock is already
    // loaded and no bootstrap is tried.
    EXPECT_NO_THROW(h.create());
}

TEST_F(BeatSyncTest, MissingBootstrapFileLeavesThePartNotCreated)
{
    PartHarness h(Vector2i(16, 16), folder.path());
    h.load(beatSyncEntry(R"({"beats": "missing.beats.json"})"));
    // The missing bootstrap file makes create throw FileNotFoundException, which leaves the part
    // uncreated and the clock unloaded.
    EXPECT_THROW(h.create(), FileNotFoundException);
    EXPECT_FALSE(h.part().isCreated());
    EXPECT_FALSE(BeatClock::instance().isLoaded());
    // destroy still runs on the harness after the failed create.
    h.destroy();
}

TEST_F(BeatSyncTest, TheBeatFlashesThePicture)
{
    PartHarness h(Vector2i(160, 90), folder.path());
    h.loadBeats(fixtureBeats);
    h.load(beatSyncEntry(R"({"patternSchedule": [{"time": 0, "pattern": 0}]})"));
    h.create();
    // At 120 BPM from 0 s, 2.0 s falls on beat 4, and 2.25 s is half a 0.5 s beat later, after the
    // pulse has faded.
    h.setBeatTime(2.0);
    h.render(2.0);
    const Image onBeat = h.gl().readImage();
    h.gl().savePng("BeatSyncTest.onBeat.png");
    h.setBeatTime(2.25);
    h.render(2.25);
    const Image halfBeatLater = h.gl().readImage();
    h.gl().savePng("BeatSyncTest.halfBeatLater.png");
    // The mean per-channel difference between the two frames must exceed 10 of 255 levels. The
    // PNGs are saved so the frames can be looked at.
    EXPECT_GT(meanChannelDifference(onBeat, halfBeatLater), 10.0 / 255.0);
    EXPECT_TRUE(h.gl().expectNoGlError());
}

} // namespace
} // namespace Halix
