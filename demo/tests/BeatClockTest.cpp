/*
 * Round-trips a beats file: writtenFile builds a known BeatsFile, BeatsFileWriter formats and
 * saves it into a scratch folder, and the BeatClock singleton loads it back. update then moves the
 * clock to chosen times, and state() is compared with values worked out from the file's tempo,
 * offset and envelopes. The clock is cleared at the end so later tests find it unloaded.
 */
#include "halixdemo/BeatsFileWriter.h"

#include "support/TestAudio.h"

#include <Halix/Tavorin/Beat/BeatClock.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace Halix {
namespace {

// 120 BPM from 0.25 s at 100 envelope frames per second: a kick of 1 on every beat's frame
// (25, 75, 125, ...), mid rising by 0.001 per frame, high a value with more digits than the file
// keeps. The source name holds every kind of byte the writer has to escape.
BeatsFile writtenFile()
{
    BeatsFile file;
    file.source = "music/\"quoted\" back\\slash\ttab \xff.wav";
    file.sampleRate = 51200.0;
    file.frameRate = 100.0;
    file.frameCount = 300;
    file.duration = 3.0;
    file.bpm = 120.0;
    file.beatOffset = 0.25;
    for (std::size_t i = 0; i < file.frameCount; ++i) {
        // Frame i lies at i / 100 s, so i % 50 == 25 picks 0.25 s, 0.75 s, 1.25 s and so on: one
        // frame for each half-second beat at 120 BPM.
        file.kick.push_back(i % 50 == 25 ? 1.0f : 0.0f);
        file.mid.push_back(static_cast<float>(i) / 1000.0f);
        file.high.push_back(0.123456f);
    }
    // Steps of 60 / 120 = 0.5 s from 0.25 s, kept while below 3.0 s, give six beats, the last at
    // 2.75 s.
    for (double beat = file.beatOffset; beat < file.duration; beat += 60.0 / file.bpm) {
        file.beats.push_back(beat);
    }
    return file;
}

TEST(BeatClockTest, ReadsTheBeatsFileTheAnalyserWrites)
{
    const TestAudio::ScratchFolder folder;
    const std::string fileName = folder.file("song.beats.json");
    ASSERT_EQ(BeatsFileWriter::save(fileName.c_str(), BeatsFileWriter::format(writtenFile())),
              BeatsFileWriter::Result::Written);

    BeatClock& clock = BeatClock::instance();
    clock.load(fileName.c_str());
    ASSERT_TRUE(clock.isLoaded());

    struct Case {
        const char* name;
        double time;
        float kick, mid, pulse, phase, barPhase;
        int32_t bar, beatInBar;
    };
    // The pulse half a beat after a beat is exp(-3.5 * 0.5), about 0.174.
    const float halfBeatFade = static_cast<float>(std::exp(-3.5 * 0.5));
    // At 2.5 s the beat position is (2.5 - 0.25) / 0.5 = 4.5. That gives bar 1, beat 0 of that
    // bar, phase 0.5 and bar phase 0.5 / 4 = 0.125, while frame 250 supplies kick 0 and mid 0.25.
    const std::vector<Case> cases = {
        {"before the first beat", 0.1, 0.0f, 0.01f, 0.0f, 0.0f, 0.0f, 0, 0},
        {"on the first beat", 0.25, 1.0f, 0.025f, 1.0f, 0.0f, 0.0f, 0, 0},
        {"on the first beat of the second bar", 2.25, 1.0f, 0.225f, 1.0f, 0.0f, 0.0f, 1, 0},
        {"half a beat later", 2.5, 0.0f, 0.25f, halfBeatFade, 0.5f, 0.125f, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clock.update(c.time, 0.0);
        const BeatState& state = clock.state();
        EXPECT_TRUE(state.valid);
        EXPECT_EQ(state.bpm, 120.0);
        EXPECT_EQ(state.beatOffset, 0.25);
        EXPECT_EQ(state.beatsPerBar, 4);
        EXPECT_NEAR(state.kick, c.kick, 1e-6);
        EXPECT_NEAR(state.mid, c.mid, 1e-6);
        // Written with four decimals.
        EXPECT_NEAR(state.high, 0.1235f, 1e-6);
        EXPECT_NEAR(state.pulse, c.pulse, 1e-6);
        EXPECT_NEAR(state.phase, c.phase, 1e-6);
        EXPECT_NEAR(state.barPhase, c.barPhase, 1e-6);
        EXPECT_EQ(state.bar, c.bar);
        EXPECT_EQ(state.beatInBar, c.beatInBar);
    }
    // BeatClock is one shared instance, and clearing it keeps this file from reaching other tests.
    clock.clear();
}

} // namespace
} // namespace Halix
