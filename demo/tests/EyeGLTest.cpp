// "tellvik.eye" through the part harness: the fade, the beat-stepped gaze and the uniforms.

#include "halixdemo/Eye.h"

#include "support/FrameAllocations.h"
#include "support/TellvikFolder.h"
#include "support/UniformProbe.h"

#include "PartHarness.h"

#include <Halix/Tavorin/Beat/BeatClock.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace Halix {
namespace {

using UniformProbe::floatValue;

// Builds a part entry with a fixed start of 30 s. The duration goes through std::to_string, so
// 10.0 becomes "10.000000". The params text is pasted in verbatim, so the caller must pass a valid
// JSON object.
std::string eyeEntry(const std::string& params, double duration = 10.0)
{
    return R"({"type": "tellvik.eye", "start": 30, "duration": )" + std::to_string(duration) +
           R"(, "params": )" + params + "}";
}

class EyeTest : public ::testing::Test {
protected:
    // getGaze reads BeatClock::instance().state(), so the singleton is cleared before and after
    // each test to keep beat state from one test out of the next.
    void SetUp() override { BeatClock::instance().clear(); }
    void TearDown() override { BeatClock::instance().clear(); }

    // The folder path is handed to every PartHarness as its data folder.
    TellvikFolder folder;
};

TEST_F(EyeTest, FadesInAtTheStartAndOutAtTheEnd)
{
    struct Case {
        const char* name;
        const char* params;
        double duration;
        // Each pair is seconds relative to the part's start, not demo time, and the fade factor
        // expected there.
        std::vector<std::pair<double, float>> fades; // (part seconds, factor)
    };
    // With the defaults, 9.5 s into a 10 s part leaves 0.5 s of a one-second fade-out, giving 0.5.
    // In the last case, at 0.5 s the two-second fade-in gives 0.25 and the fade-out, with 1.5 s
    // left, gives 0.75; the smaller, 0.25, is expected.
    const std::vector<Case> cases = {
        {"defaults: one second each way", "{}", 10.0,
         {{0.0, 0.0f}, {0.5, 0.5f}, {1.0, 1.0f}, {5.0, 1.0f}, {9.5, 0.5f}, {10.0, 0.0f}, {11.0, 0.0f}}},
        {"no fades", R"({"fadeIn": 0, "fadeOut": -1})", 10.0, {{0.0, 1.0f}, {10.0, 1.0f}}},
        {"shorter than both fades: the smaller factor", R"({"fadeIn": 2, "fadeOut": 2})", 2.0,
         {{0.5, 0.25f}, {1.0, 0.5f}, {1.5, 0.25f}}},
    };
    // One harness serves all cases; each case loads its own entry into it.
    PartHarness h(Vector2i(16, 16), folder.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A reference dynamic_cast throws std::bad_cast if the loaded part is not an Eye.
        const Eye& eye = dynamic_cast<const Eye&>(h.load(eyeEntry(c.params, c.duration)));
        for (const auto& [seconds, fade] : c.fades) {
            EXPECT_NEAR(eye.getFade(seconds), fade, 1e-6f) << "at " << seconds << " s";
        }
    }

    // Through the shader: "uAlpha" = alpha x fade, clamped.
    struct AlphaCase {
        const char* params;
        double seconds;
        float alpha;
    };
    // With "alpha": 3 at 0.5 s, 3 x 0.5 fade = 1.5, clamped to 1. With "alpha": -1 the product is
    // clamped to 0.
    for (const AlphaCase& c : {AlphaCase{"{}", 0.0, 0.0f}, AlphaCase{"{}", 1.0, 1.0f}, AlphaCase{"{}", 10.0, 0.0f},
                               AlphaCase{R"({"alpha": 0.5})", 5.0, 0.5f}, AlphaCase{R"({"alpha": 3})", 0.5, 1.0f},
                               AlphaCase{R"({"alpha": -1})", 5.0, 0.0f}}) {
        SCOPED_TRACE(std::string(c.params) + " at " + std::to_string(c.seconds));
        // The uniform can only be probed after load, create and render have run in this order.
        h.load(eyeEntry(c.params));
        h.create();
        h.render(c.seconds);
        EXPECT_NEAR(floatValue("uAlpha"), c.alpha, 1e-6f);
    }
    EXPECT_TRUE(h.gl().expectNoGlError());
}

TEST_F(EyeTest, GazeStepsWithTheBeats)
{
    PartHarness h(Vector2i(16, 16), folder.path());
    // Without beats the gaze stays at the step-0 point: (u(1) x 0.05, u(2) x 0.05 x 0.8).
    const Eye& eye = dynamic_cast<const Eye&>(h.load(eyeEntry("{}")));
    // SetUp cleared the clock, so this is the no-beat state.
    const Vector2f still = eye.getGaze(BeatClock::instance().state());
    EXPECT_NEAR(still.x, 0.0037365f, 1e-6f);
    EXPECT_NEAR(still.y, -0.0340216f, 1e-6f);

    // Every 4 beats with 4 beats per bar: the gaze changes on bar lines only.
    BeatState state;
    const Eye& every4 = dynamic_cast<const Eye&>(h.load(eyeEntry(R"({"gazeEveryBeats": 4})")));
    // With 4 beats per bar, bar 2 beat 0 is beat 8 and beat 3 is beat 11, both in step 2. Bar 3
    // beat 0 is beat 12, the first beat of step 3.
    state.bar = 2;
    state.beatInBar = 0;
    const Vector2f barStart = every4.getGaze(state);
    state.beatInBar = 3;
    const Vector2f barEnd = every4.getGaze(state);
    EXPECT_EQ(barStart.x, barEnd.x);
    EXPECT_EQ(barStart.y, barEnd.y);
    state.bar = 3;
    state.beatInBar = 0;
    // Only x is checked for the change, since a new step need not move both coordinates.
    EXPECT_NE(every4.getGaze(state).x, barEnd.x);

    // 0 or negative counts as 1 (every beat); negative counters and bar lengths count as 0 and 1.
    const Eye& every0 = dynamic_cast<const Eye&>(h.load(eyeEntry(R"({"gazeEveryBeats": 0})")));
    BeatState a;
    a.bar = 0;
    a.beatInBar = 1;
    BeatState b = a;
    b.beatInBar = 2;
    // Zero is treated as one beat per step, so beats 1 and 2 of the same bar fall in different
    // steps.
    EXPECT_NE(every0.getGaze(a).x, every0.getGaze(b).x);
    BeatState negative;
    negative.bar = -3;
    negative.beatInBar = -1;
    negative.beatsPerBar = 0;
    // The clamped negative state must match a default-constructed BeatState.
    EXPECT_EQ(every0.getGaze(negative).x, every0.getGaze(BeatState()).x);
}

TEST_F(EyeTest, UniformsOfOneFrame)
{
    PartHarness h(Vector2i(160, 90), folder.path());
    h.loadBeats(std::string(HALIX_TEST_DATA_DIR) + "/steady-120.beats.json");
    h.load(eyeEntry(R"({"musicOffset": 0.25, "gazeAmount": 0.2})"));
    h.create();
    // The beat clock is set to 32 s, the same demo time as 2 s into a part that starts at 30.
    h.setBeatTime(32.0);
    h.render(2.0);
    // iResolution is a vec3 whose third component stays 0.
    const std::array<float, 3> resolution = UniformProbe::floats<3>("iResolution");
    EXPECT_EQ(resolution[0], 160.0f);
    EXPECT_EQ(resolution[1], 90.0f);
    EXPECT_EQ(resolution[2], 0.0f);
    // The absolute demo time (start 30 + 2 s) plus the music offset.
    EXPECT_FLOAT_EQ(floatValue("iTime"), 32.25f);
    const BeatState& s = BeatClock::instance().state();
    const Eye& eye = dynamic_cast<const Eye&>(h.part());
    const std::array<float, 2> gaze = UniformProbe::floats<2>("uGaze");
    EXPECT_EQ(gaze[0], eye.getGaze(s).x);
    EXPECT_EQ(gaze[1], eye.getGaze(s).y);
    // uBeat is the clock's kickFollow clamped to [0, 1].
    EXPECT_FLOAT_EQ(floatValue("uBeat"), std::min(1.0f, std::max(0.0f, s.kickFollow)));
    EXPECT_FLOAT_EQ(floatValue("uAlpha"), 1.0f);
    // A tolerance of 0 requires an exact identity model matrix.
    UniformProbe::expectMatrixNear(UniformProbe::matrix("model"), Matrix4x4f::Identity(), 0.0f);
    const Matrix4x4f projection = UniformProbe::matrix("projection");
    // x = 0 maps to -1 and x = 160 maps to 160 x 2/160 - 1 = 1. Elements 5 and 7 do the same for
    // the 90-pixel height.
    EXPECT_FLOAT_EQ(projection.m[0], 2.0f / 160.0f);
    EXPECT_FLOAT_EQ(projection.m[3], -1.0f);
    EXPECT_FLOAT_EQ(projection.m[5], 2.0f / 90.0f);
    EXPECT_FLOAT_EQ(projection.m[7], -1.0f);
    EXPECT_FLOAT_EQ(projection.m[10], 0.02002002f);
    EXPECT_FLOAT_EQ(projection.m[11], -1.002002f);

    // The eye covers the middle of the picture; blending is off again afterwards.
    h.gl().savePng("EyeTest.frame.png");
    const Pixel centre = h.gl().readPixel(80, 45);
    // A channel sum over 30 at pixel (80, 45) means the centre is not left black.
    EXPECT_GT(centre.r + centre.g + centre.b, 30) << centre;
    // After rendering, the part must leave blending disabled and depth testing enabled.
    EXPECT_EQ(glIsEnabled(GL_BLEND), GL_FALSE);
    EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), GL_TRUE);
    // Rendering one more frame at 3 s must make no heap allocations.
    EXPECT_EQ(allocationsOfOneFrame(h, 3.0), 0u);
    EXPECT_TRUE(h.gl().expectNoGlError());
}

TEST_F(EyeTest, CreateTwiceAssertsAndDestroyTwiceIsHarmless)
{
    PartHarness h(Vector2i(16, 16), folder.path());
    h.load(eyeEntry("{}"));
    // reset before create fails the part's assertion.
    EXPECT_THROW(h.part().reset(h.window()), AssertException);
    h.create();
    try {
        h.create();
        FAIL() << "second create passed";
    } catch (const AssertException& e) {
        // The message carries the assertion text and the full signature of Eye::create, so
        // renaming or re-typing that method breaks this check.
        EXPECT_NE(std::string(e.what()).find("Already created!"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("virtual void Halix::Eye::create(Halix::IWindowOpengl&)"),
                  std::string::npos)
            << e.what();
    }
    h.destroy();
    // The second destroy must be a no-op.
    h.destroy();
    EXPECT_FALSE(h.part().isCreated());
}

} // namespace
} // namespace Halix
