#include "halixdemo/BeatTracker.h"

#include "support/TestAudio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace Halix {
namespace {

TEST(BeatTrackerTest, BandLimitsFollowTheSampleRate)
{
    struct Case {
        const char* name;
        double sampleRate;
        BeatBands expected;
    };
    const Case cases[] = {
        {"44.1 kHz", 44100.0, {1, 5, 9, 92, 185, 557}},
        {"48 kHz", 48000.0, {1, 5, 8, 85, 170, 512}},
        {"22.05 kHz: the high band is cut at bin 1024", 22050.0, {3, 11, 18, 185, 371, 1024}},
    };
    for (const Case& c : cases) {
        const BeatBands b = BeatTracker::bands(c.sampleRate);
        EXPECT_TRUE(b == c.expected) << c.name << ": " << b.kickLow << "-" << b.kickHigh << ", " << b.midLow << "-"
                                     << b.midHigh << ", " << b.highLow << "-" << b.highHigh;
    }
}

TEST(BeatTrackerTest, TempoSearchRange)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        double sampleRate;
        double hint;
        std::size_t lowestLag;
        std::size_t highestLag;
        bool prior;
        double defaultBpm;
    };
    const Case cases[] = {
        {"no hint", 44100.0, 0.0, 27, 44, true, 151.5},
        {"negative hint is no hint", 44100.0, -128.0, 27, 44, true, 151.5},
        {"NaN hint is no hint", 44100.0, nan, 27, 44, true, 151.5},
        {"hint 128: +-6 %, no prior", 44100.0, 128.0, 38, 43, false, 128.0},
        {"hint 1000 at 8 kHz: the lowest lag is 1, not 0", 8000.0, 1000.0, 1, 1, false, 1000.0},
    };
    for (const Case& c : cases) {
        const TempoSearch s = BeatTracker::tempoSearch(c.sampleRate / 512.0, c.hint);
        EXPECT_EQ(s.lowestLag, c.lowestLag) << c.name;
        EXPECT_EQ(s.highestLag, c.highestLag) << c.name;
        EXPECT_EQ(s.tempoPrior, c.prior) << c.name;
        EXPECT_DOUBLE_EQ(s.defaultBpm, c.defaultBpm) << c.name;
    }
}

TEST(BeatTrackerTest, InputsWithoutAnyTempo)
{
    struct Case {
        const char* name;
        std::size_t samples;
        double hint;
        std::size_t frames;
        double coarse;
        double bpm;
    };
    const double lag38 = 60.0 * 44100.0 / 512.0 / 38.0;
    const Case cases[] = {
        // One frame: no lag fits, the coarse tempo is the middle of the range.
        {"2048 samples", 2048, 0.0, 1, 151.5, 147.5},
        // Every score is 0: the first lag (27) and the first refinement candidate win.
        {"silence of 28 frames", 27 * 512 + 2048, 0.0, 28, 191.40625, 187.40625},
        {"silence of 41 frames, hint 128: first lag 38", 40 * 512 + 2048, 128.0, 41, lag38, lag38 - 4.0},
    };
    for (const Case& c : cases) {
        const BeatAnalysis a = BeatTracker::analyze(std::vector<float>(c.samples, 0.0f), 44100.0, c.hint);
        EXPECT_EQ(a.frameCount, c.frames) << c.name;
        EXPECT_EQ(a.kick, std::vector<float>(c.frames, 0.0f)) << c.name;
        EXPECT_EQ(a.mid, std::vector<float>(c.frames, 0.0f)) << c.name;
        EXPECT_EQ(a.high, std::vector<float>(c.frames, 0.0f)) << c.name;
        EXPECT_DOUBLE_EQ(a.coarseBpm, c.coarse) << c.name;
        EXPECT_DOUBLE_EQ(a.bpm, c.bpm) << c.name;
        EXPECT_EQ(a.beatOffset, 0.0) << c.name;
        ASSERT_FALSE(a.beats.empty()) << c.name;
        EXPECT_EQ(a.beats.front(), 0.0) << c.name;
        EXPECT_LT(a.beats.back(), a.duration) << c.name;
        EXPECT_GE(a.beats.back() + 60.0 / a.bpm, a.duration) << c.name;
    }
}

TEST(BeatTrackerTest, ScalesOfTheResult)
{
    const BeatAnalysis a = BeatTracker::analyze(std::vector<float>(48000, 0.0f), 48000.0, 0.0);
    EXPECT_EQ(a.frameRate, 93.75);
    EXPECT_EQ(a.duration, 1.0);
    EXPECT_EQ(a.frameCount, (48000u - 2048u) / 512u + 1u);
}

// Envelope frame i covers samples i * 512 to i * 512 + 2047; each band sees only its own tones.
TEST(BeatTrackerTest, BandsAndFramesSeeTheirOwnSignal)
{
    const double rate = 44100.0;
    std::vector<float> samples(40 * 512 + 2048, 0.0f);
    const std::size_t toneStart = 20 * 512;
    for (std::size_t n = toneStart; n < samples.size(); ++n) {
        const double t = static_cast<double>(n) / rate;
        samples[n] = static_cast<float>(0.3 * std::sin(2.0 * M_PI * 80.0 * t) + 0.3 * std::sin(2.0 * M_PI * 6000.0 * t));
    }
    const BeatAnalysis a = BeatTracker::analyze(samples, rate, 0.0);
    ASSERT_EQ(a.frameCount, 41u);
    for (std::size_t i = 0; i < a.frameCount; ++i) {
        const bool touchesTone = i * 512 + 2048 > toneStart;
        EXPECT_EQ(a.kick[i] > 0.0f, touchesTone) << "frame " << i;
        EXPECT_EQ(a.high[i] > 0.0f, touchesTone) << "frame " << i;
    }
    // Frame 30 lies wholly inside the tones: the 80 Hz and 6 kHz bands far above the mid band.
    EXPECT_GT(a.kick[30], 100.0f * a.mid[30]);
    EXPECT_GT(a.high[30], 100.0f * a.mid[30]);
}

TEST(BeatTrackerTest, OddHintsKeepEveryTempoFiniteAndPositive)
{
    const std::vector<float> track = TestAudio::clickTrack(120.0, 0.1, 6.0, 44100);
    for (const double hint : {1e-3, 1e-300, 1000.0}) {
        const BeatAnalysis a = BeatTracker::analyze(track, 44100.0, hint);
        EXPECT_TRUE(std::isfinite(a.coarseBpm) && a.coarseBpm > 0.0) << "hint " << hint << ": " << a.coarseBpm;
        EXPECT_TRUE(std::isfinite(a.bpm) && a.bpm > 0.0) << "hint " << hint << ": " << a.bpm;
        EXPECT_GE(a.beatOffset, 0.0) << "hint " << hint;
        EXPECT_LT(a.beatOffset, 60.0 / a.bpm) << "hint " << hint;
        ASSERT_FALSE(a.beats.empty()) << "hint " << hint;
        EXPECT_LT(a.beats.back(), a.duration) << "hint " << hint;
    }
}

// The onset curve is the flux minus its moving mean over +-0.35 s. Each case puts a few peaks into
// a silent flux and gives every frame's expected onset (the unnamed frames 0). The values change
// with the half-width (3 frames at 10 frames a second, not 2 or 4; at least 1; 30 at 44.1 kHz)
// and with the divisor of the mean at the ends (the frames that exist, not the full window).
TEST(BeatTrackerTest, OnsetIsFluxMinusItsMovingMean)
{
    struct Frame {
        int index;
        double value;
    };
    struct Case {
        const char* name;
        double frameRate;
        int frames;
        std::vector<Frame> flux;
        std::vector<Frame> onset;
    };
    const Case cases[] = {
        {"a lone peak shares the mean with 3 frames each side", 10.0, 11, {{5, 7}}, {{5, 6}}},
        {"a peak 3 frames (0.3 s) away is inside the window", 10.0, 11, {{5, 14}, {8, 7}}, {{5, 11}, {8, 3.5}}},
        {"a peak 4 frames (0.4 s) away is outside it", 10.0, 11, {{5, 14}, {9, 7}}, {{5, 12}, {9, 5.6}}},
        {"at the start only the 4 frames that exist count", 10.0, 11, {{0, 8}}, {{0, 6}}},
        {"below 1/0.35 frames a second the half-width stays 1", 2.0, 5, {{2, 9}, {4, 3}}, {{2, 6}, {4, 1.5}}},
        {"at 44.1 kHz the half-width is 30 frames", 44100.0 / 512.0, 100, {{40, 122}, {70, 61}},
         {{40, 119}, {70, 57.95}}},
        {"31 frames away is outside at 44.1 kHz", 44100.0 / 512.0, 100, {{40, 122}, {71, 61}},
         {{40, 120}, {71, 61.0 - 61.0 / 59.0}}},
    };
    for (const Case& c : cases) {
        std::vector<float> flux(static_cast<std::size_t>(c.frames), 0.0f);
        for (const Frame& f : c.flux)
            flux[static_cast<std::size_t>(f.index)] = static_cast<float>(f.value);
        std::vector<double> expected(flux.size(), 0.0);
        for (const Frame& f : c.onset)
            expected[static_cast<std::size_t>(f.index)] = f.value;
        const std::vector<double> onset = BeatTracker::onsetCurve(flux, c.frameRate);
        ASSERT_EQ(onset.size(), expected.size()) << c.name;
        for (std::size_t j = 0; j < onset.size(); ++j)
            EXPECT_NEAR(onset[j], expected[j], 1e-12) << c.name << ", frame " << j;
    }
}

// The same window on a whole analysis: every 2 s a loud click is followed by a quiet one 0.32 s
// later and a four times quieter one 0.37 s later. The quiet click within 0.35 s of the loud one
// sinks under the loud one's share of the mean; the quieter one further away stands out, so the
// coarse tempo is its gap (60 / 0.37 s, about 162 BPM). This shows the curve at work, not the
// exact window: OnsetIsFluxMinusItsMovingMean pins that.
TEST(BeatTrackerTest, TheMovingMeanSpansThirtyFiveHundredthsOfASecondEachSide)
{
    const int rate = 44100;
    std::vector<float> samples(static_cast<std::size_t>(20 * rate), 0.0f);
    const std::vector<float> shape = TestAudio::noise(132, 7);
    const auto click = [&](double time, float level) {
        const std::size_t start = static_cast<std::size_t>(std::lround(time * rate));
        for (std::size_t n = 0; n < shape.size() && start + n < samples.size(); ++n) {
            samples[start + n] += level * shape[n] * (1.0f - static_cast<float>(n) / static_cast<float>(shape.size()));
        }
    };
    for (double bar = 0.1; bar < 20.0; bar += 2.0) {
        click(bar, 1.0f);
        click(bar + 0.32, 0.012f);
        click(bar + 0.37, 0.003f);
    }
    const BeatAnalysis a = BeatTracker::analyze(samples, rate, 0.0);
    EXPECT_NEAR(a.coarseBpm, 60.0 / 0.37, 1.0);
}

} // namespace
} // namespace Halix
