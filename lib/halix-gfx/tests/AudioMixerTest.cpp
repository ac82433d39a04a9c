/*
 * Tests AudioMixer through its public calls alone, at 100 frames per second on interleaved stereo
 * float tracks. setTrack loads samples under a name. play, pause, resume and stop set each track's
 * state. mix fills a buffer and advance moves time without one, and either moves every playing
 * track's position by the frames asked. Expected outputs are the constant track's 0.25 and -0.5
 * samples times each track's volume, summed over the playing tracks. Each test builds its own
 * mixer, so no state carries between them.
 */
#include "Halix/Audio/AudioMixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace Halix {
namespace {

using State = AudioMixer::State;

// Rate 100 keeps frame counts readable: 1 s = 100 frames.
constexpr int Rate = 100;

// Left 0.25, right -0.5 on every frame.
std::vector<float> constantTrack(std::size_t frames)
{
    // Two floats per frame, left at the even index and right at the odd one.
    std::vector<float> samples(2 * frames);
    for (std::size_t n = 0; n < frames; ++n) {
        samples[2 * n] = 0.25f;
        samples[2 * n + 1] = -0.5f;
    }
    return samples;
}

std::vector<float> mixed(AudioMixer& mixer, std::size_t frames)
{
    // The buffer starts at 123 rather than 0, so the later expectations of zeros prove that mix
    // writes every sample itself.
    std::vector<float> out(2 * frames, 123.0f);
    mixer.mix(out.data(), frames);
    return out;
}

TEST(AudioMixerTest, PlayingTracksAreSummedTimesTheirVolume)
{
    AudioMixer mixer(Rate);
    mixer.setTrack("a", constantTrack(300));
    mixer.setTrack("b", constantTrack(300));
    EXPECT_EQ(mixed(mixer, 4), std::vector<float>(8, 0.0f)) << "nothing plays yet";

    mixer.play("a", 2.0);
    mixer.play("b", 1.0);
    const std::vector<float> out = mixed(mixer, 4);
    for (std::size_t n = 0; n < 4; ++n) {
        // Left is 0.25 × 2.0 + 0.25 × 1.0 = 0.75, and right is -0.5 × 2.0 + -0.5 × 1.0 = -1.5.
        EXPECT_FLOAT_EQ(out[2 * n], 0.75f);
        EXPECT_FLOAT_EQ(out[2 * n + 1], -1.5f);
    }
    // Four mixed frames at 100 frames per second move track a to 0.04 s.
    EXPECT_DOUBLE_EQ(mixer.getPosition("a"), 0.04);
}

TEST(AudioMixerTest, VolumeIsClampedToZeroToFour)
{
    struct Case {
        const char* name;
        double volume;
        float left;
    };
    // The expected left sample is 0.25 times the clamped volume: 10 becomes 4, giving 1.0, while
    // -1 and NaN both become 0, giving 0.
    const Case cases[] = {
        {"one", 1.0, 0.25f},
        {"above four", 10.0, 1.0f},
        {"negative", -1.0, 0.0f},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), 0.0f},
    };
    for (const Case& c : cases) {
        AudioMixer mixer(Rate);
        mixer.setTrack("t", constantTrack(10));
        mixer.play("t", c.volume);
        EXPECT_FLOAT_EQ(mixed(mixer, 1)[0], c.left) << c.name;
        // One frame is 0.01 s, and the position moves by it even when the volume clamps to 0.
        EXPECT_DOUBLE_EQ(mixer.getPosition("t"), 0.01) << c.name << ": a silent track keeps time";
    }
}

TEST(AudioMixerTest, MutedPlaybackMixesZerosAndKeepsTime)
{
    AudioMixer mixer(Rate);
    mixer.setTrack("t", constantTrack(300));
    mixer.play("t", 1.0);
    mixer.setMuted(true);
    EXPECT_TRUE(mixer.isMuted());
    // Fifty frames are 100 zero samples, yet the position still moves 50 frames to 0.5 s.
    EXPECT_EQ(mixed(mixer, 50), std::vector<float>(100, 0.0f));
    EXPECT_DOUBLE_EQ(mixer.getPosition("t"), 0.5);

    mixer.setMuted(false);
    EXPECT_FLOAT_EQ(mixed(mixer, 1)[1], -0.5f);
    // Unmuting restores the -0.5 right sample, and the one extra frame takes the position to 0.51
    // s.
    EXPECT_DOUBLE_EQ(mixer.getPosition("t"), 0.51);
}

TEST(AudioMixerTest, PlayStatesFollowTheOperations)
{
    AudioMixer mixer(Rate);
    mixer.setTrack("t", constantTrack(300));
    mixer.setTrack("u", constantTrack(300));
    EXPECT_EQ(mixer.getState("t"), State::Stopped);

    struct Step {
        const char* name;
        std::function<void()> operation;
        State t;
        State u;
        double positionT; // after the operation, then 10 frames are mixed
    };
    const std::vector<Step> steps = {
        {"play both", [&] {
             mixer.play("t", 1.0);
             mixer.play("u", 1.0);
         }, State::Playing, State::Playing, 0.0},
        {"pause t", [&] { mixer.pause("t"); }, State::Paused, State::Playing, 0.1},
        {"resume t", [&] { mixer.resume("t"); }, State::Playing, State::Playing, 0.1},
        {"pause all", [&] { mixer.pauseAll(); }, State::Paused, State::Paused, 0.2},
        {"resume all", [&] { mixer.resumeAll(); }, State::Playing, State::Playing, 0.2},
        {"seek while playing", [&] { mixer.setPosition("t", 1.5); }, State::Playing, State::Playing, 1.5},
        {"stop t", [&] { mixer.stop("t"); }, State::Stopped, State::Playing, 0.0},
        {"resume all leaves a stopped track", [&] { mixer.resumeAll(); }, State::Stopped, State::Playing, 0.0},
        {"resume a stopped track", [&] { mixer.resume("t"); }, State::Playing, State::Playing, 0.0},
        {"pause t, seek", [&] {
             mixer.pause("t");
             mixer.setPosition("t", 2.0);
         }, State::Paused, State::Playing, 2.0},
        {"stop all", [&] { mixer.stopAll(); }, State::Stopped, State::Stopped, 0.0},
    };
    // Each step checks states and t's position right after its operation, then mixes 10 frames.
    // Those frames add 0.1 s only if t is playing. So "pause t" expects 0.1 from the frames mixed
    // after "play both", and "resume t" still expects 0.1 because t was paused during the mix
    // before it.
    for (const Step& step : steps) {
        step.operation();
        EXPECT_EQ(mixer.getState("t"), step.t) << step.name;
        EXPECT_EQ(mixer.getState("u"), step.u) << step.name;
        EXPECT_NEAR(mixer.getPosition("t"), step.positionT, 1e-9) << step.name;
        // Twenty floats hold the 10 stereo frames.
        mixer.mix(std::vector<float>(20).data(), 10);
    }
}

TEST(AudioMixerTest, SeeksAreClampedAndATrackStopsAtItsEnd)
{
    AudioMixer mixer(Rate);
    mixer.setTrack("t", constantTrack(250));
    EXPECT_DOUBLE_EQ(mixer.getLength("t"), 2.5);
    // Negative and NaN seeks both clamp to 0, and the seek to 99 s below clamps to the length, 2.5
    // s.
    for (double seconds : {-3.0, std::numeric_limits<double>::quiet_NaN()}) {
        mixer.setPosition("t", seconds);
        EXPECT_DOUBLE_EQ(mixer.getPosition("t"), 0.0) << seconds;
    }
    mixer.setPosition("t", 99.0);
    EXPECT_DOUBLE_EQ(mixer.getPosition("t"), 2.5);

    mixer.play("t", 1.0);
    // 2.4 s is frame 240 of 250, so output frames 0 to 9 carry the tone. Frame 10 is silent, and
    // the track ends stopped at exactly 2.5 s.
    mixer.setPosition("t", 2.4);
    const std::vector<float> out = mixed(mixer, 20);
    EXPECT_FLOAT_EQ(out[2 * 9], 0.25f);
    EXPECT_FLOAT_EQ(out[2 * 10], 0.0f) << "nothing after the end";
    EXPECT_EQ(mixer.getState("t"), State::Stopped);
    EXPECT_DOUBLE_EQ(mixer.getPosition("t"), 2.5);
}

TEST(AudioMixerTest, ReplacingATrackStartsItStoppedAndUnknownNamesChangeNothing)
{
    AudioMixer mixer(Rate);
    mixer.setTrack("t", constantTrack(100));
    mixer.play("t", 1.0);
    // The track moves 30 frames with no buffer, so the checks below prove that setTrack resets a
    // nonzero position.
    mixer.advance(30);
    mixer.setTrack("t", constantTrack(400));
    EXPECT_EQ(mixer.getState("t"), State::Stopped);
    EXPECT_DOUBLE_EQ(mixer.getPosition("t"), 0.0);
    EXPECT_DOUBLE_EQ(mixer.getLength("t"), 4.0);

    // Every call on an unknown name returns false, and the getters give 0.
    EXPECT_FALSE(mixer.play("x", 1.0));
    EXPECT_FALSE(mixer.pause("x"));
    EXPECT_FALSE(mixer.resume("x"));
    EXPECT_FALSE(mixer.stop("x"));
    EXPECT_FALSE(mixer.setPosition("x", 1.0));
    EXPECT_FALSE(mixer.hasTrack("x"));
    EXPECT_EQ(mixer.getPosition("x"), 0.0);
    EXPECT_EQ(mixer.getLength("x"), 0.0);

    // The rate can change only once clear has emptied the mixer.
    EXPECT_FALSE(mixer.setSampleRate(200)) << "tracks of the old rate are loaded";
    mixer.clear();
    EXPECT_FALSE(mixer.hasTrack("t"));
    EXPECT_TRUE(mixer.setSampleRate(200));
    EXPECT_EQ(mixer.getSampleRate(), 200);
}

} // namespace
} // namespace Halix
