// "tellvik.pyramid" through the part harness: the stone geometry, the dolly, the beat-stepped
// spin and the uniforms.

#include "halixdemo/Pyramid.h"

#include "support/FrameAllocations.h"
#include "support/TellvikFolder.h"
#include "support/UniformProbe.h"

#include "PartHarness.h"

#include <Halix/Render/Render.h>
#include <Halix/Tavorin/Beat/BeatClock.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace Halix {
namespace {

using UniformProbe::floatValue;

// Drives the pyramid part through the harness. Geometry is read back after create, the camera path
// and spin matrix are computed for chosen times and beat states, and uniforms and pixels are
// checked after a real render. pyramidEntry builds the part's JSON around a params object, with a
// default timeline of 8 s starting at 8 s. clockAt builds a beat state by hand, so getSpinMatrix
// can be called without any loaded beats. The beat clock is a single shared instance, so the
// fixture clears it before and after each test.
std::string pyramidEntry(const std::string& params, double start = 8.0, double duration = 8.0)
{
    return R"({"type": "tellvik.pyramid", "start": )" + std::to_string(start) + R"(, "duration": )" +
           std::to_string(duration) + R"(, "params": )" + params + "}";
}

// The point (x, y, z) after the 4x4 matrix (column vectors).
Vector3f transform(const Matrix4x4f& m, const Vector3f& p)
{
    // Reads the matrix row by row, with the translation in elements 3, 7 and 11, and ignores the
    // fourth row, so it only fits affine matrices.
    return Vector3f(m.m[0] * p.x + m.m[1] * p.y + m.m[2] * p.z + m.m[3],
                    m.m[4] * p.x + m.m[5] * p.y + m.m[6] * p.z + m.m[7],
                    m.m[8] * p.x + m.m[9] * p.y + m.m[10] * p.z + m.m[11]);
}

void expectNear(const Vector3f& actual, const Vector3f& expected, float tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Only valid, time, bpm and beatOffset are set; every other field keeps its default.
BeatState clockAt(double seconds, double bpm = 120.0, double offset = 0.0)
{
    BeatState s;
    s.valid = true;
    s.time = seconds;
    s.bpm = bpm;
    s.beatOffset = offset;
    return s;
}

class PyramidTest : public ::testing::Test {
protected:
    // Clearing on both sides keeps beats and beat times set by one test out of the next.
    void SetUp() override { BeatClock::instance().clear(); }
    void TearDown() override { BeatClock::instance().clear(); }

    TellvikFolder folder;
};

TEST_F(PyramidTest, HoldsFiftyLayersOf4901Stones)
{
    // Each layer n after the first is the outline of an n by n square, 4(n - 1) stones, so the
    // total is 1 + 4 × (1 + … + 49) = 4901, and the bottom layer holds 196.
    PartHarness h(Vector2i(32, 18), folder.path());
    const Pyramid& pyramid = dynamic_cast<const Pyramid&>(h.load(pyramidEntry("{}")));
    h.create();
    const std::vector<Vector3f>& positions = pyramid.getStones().getPositions();
    // A stone is one box of 24 vertices; its centre is their mean.
    ASSERT_EQ(positions.size(), 4901u * 24u);
    std::vector<Vector3f> centres;
    // A stone's centre is the mean of its 24 vertices.
    for (std::size_t stone = 0; stone < 4901; ++stone) {
        Vector3f c;
        for (std::size_t v = 0; v < 24; ++v) {
            const Vector3f& p = positions[stone * 24 + v];
            c.x += p.x / 24.0f;
            c.y += p.y / 24.0f;
            c.z += p.z / 24.0f;
        }
        centres.push_back(c);
    }
    // Layer 1 (the top stone) first, then layer 2's four stones: front row, back row.
    expectNear(centres[0], Vector3f(0.0f, 35.145f, 0.0f), 1e-4f);
    // Neighbouring stones sit 1.27 apart and layers 0.71 apart; 35.145 is 0.355 + 49 × 0.71.
    expectNear(centres[1], Vector3f(-0.635f, 34.435f, -0.635f), 1e-4f);
    expectNear(centres[2], Vector3f(-0.635f, 34.435f, 0.635f), 1e-4f);
    expectNear(centres[3], Vector3f(0.635f, 34.435f, -0.635f), 1e-4f);
    expectNear(centres[4], Vector3f(0.635f, 34.435f, 0.635f), 1e-4f);
    // Layer 3 (eight stones): front and back rows, then the left and right middle stones.
    expectNear(centres[5], Vector3f(-1.27f, 33.725f, -1.27f), 1e-4f);
    expectNear(centres[11], Vector3f(-1.27f, 33.725f, 0.0f), 1e-4f);
    expectNear(centres[12], Vector3f(1.27f, 33.725f, 0.0f), 1e-4f);
    // The bottom layer's 196 stones rest on y = 0 and span -31.115..31.115.
    float lowest = 1e9f;
    float minX = 1e9f;
    float maxZ = -1e9f;
    // The last 196 stones form the bottom layer; 0.355 is half a stone's height above y = 0.
    for (std::size_t i = 4901 - 196; i < 4901; ++i) {
        EXPECT_NEAR(centres[i].y, 0.355f, 1e-4f);
        minX = std::min(minX, centres[i].x);
        maxZ = std::max(maxZ, centres[i].z);
    }
    // The lowest vertex over all stones shows that the base rests on y = 0.
    for (const Vector3f& p : positions) {
        lowest = std::min(lowest, p.y);
    }
    EXPECT_NEAR(lowest, 0.0f, 1e-5f);
    // 31.115 is 24.5 × 1.27, the centre of the outermost stone in a 50-stone row, not the row's
    // edge.
    EXPECT_NEAR(minX, -31.115f, 1e-3f);
    EXPECT_NEAR(maxZ, 31.115f, 1e-3f);
}

TEST_F(PyramidTest, CameraDolliesFromStartToEnd)
{
    PartHarness h(Vector2i(16, 16), folder.path());
    const Pyramid& pyramid = dynamic_cast<const Pyramid&>(h.load(pyramidEntry("{}")));
    struct Case {
        const char* name;
        double seconds;
        float pulse;
        Vector3f expected;
    };
    // The path is linear from (23, 14, 23) at 0 s to (62, 32, 62) at the 8 s duration and holds
    // there after it; at 4 s, half way, it is at (42.5, 23, 42.5).
    const std::vector<Case> cases = {
        {"start", 0.0, 0.0f, Vector3f(23, 14, 23)},
        {"middle", 4.0, 0.0f, Vector3f(42.5f, 23, 42.5f)},
        {"end", 8.0, 0.0f, Vector3f(62, 32, 62)},
        {"after the end", 20.0, 0.0f, Vector3f(62, 32, 62)},
        {"wobble at the start", 0.0, 1.0f, Vector3f(23 + 39 * 0.06f, 14 + 18 * 0.06f, 23 + 39 * 0.06f)},
        {"wobble cannot pass the end", 8.0, 1.0f, Vector3f(62, 32, 62)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A pulse of 1 adds 6 percent of end minus start, (39, 18, 39), which gives 2.34, 1.08 and
        // 2.34 at the start; at the end the position stays clamped.
        expectNear(pyramid.getCameraPosition(c.seconds, c.pulse), c.expected, 1e-4f);
    }
    // With zero duration the camera stays exactly at the start.
    const Pyramid& instant = dynamic_cast<const Pyramid&>(h.load(pyramidEntry("{}", 0.0, 0.0)));
    expectNear(instant.getCameraPosition(5.0, 0.0f), Vector3f(23, 14, 23), 0.0f);
}

TEST_F(PyramidTest, SpinsOneStepEveryFourBeats)
{
    PartHarness h(Vector2i(16, 16), folder.path());
    const Pyramid& pyramid = dynamic_cast<const Pyramid&>(h.load(pyramidEntry(R"({"spinStart": 0})")));
    // At 120 BPM a step lasts 2 s; each turns 90 degrees about x through (0, 12, 0) within 0.44 s.
    const Vector3f probe(0.0f, 12.0f, 5.0f);
    // The probe is 5 along z from the pivot (0, 12, 0); a quarter turn about x takes that offset
    // to (0, -5, 0), so the probe moves to (0, 7, 0).
    struct Case {
        double seconds;
        Vector3f expected; // probe after the spin
    };
    // The probe holds at (0, 7, 0) from 0.44 s to 1.9 s; the second step, from 2 s to 2.44 s,
    // brings it to (0, 12, -5); by 4.5 s the third step is done and it is at (0, 17, 0).
    const std::vector<Case> cases = {
        {0.0, Vector3f(0, 12, 5)},    {0.44, Vector3f(0, 7, 0)},  {1.0, Vector3f(0, 7, 0)},
        {1.9, Vector3f(0, 7, 0)},     {2.44, Vector3f(0, 12, -5)}, {4.5, Vector3f(0, 17, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        expectNear(transform(pyramid.getSpinMatrix(clockAt(c.seconds)), probe), c.expected, 1e-3f);
    }
    // Half way through the turn, eased: 45 degrees at 0.22 s.
    const Vector3f halfway = transform(pyramid.getSpinMatrix(clockAt(0.22)), probe);
    // The eased turn reaches half its angle at half its time; 45 degrees gives roughly (0, 8.46,
    // 3.54).
    expectNear(halfway, Vector3f(0.0f, 12.0f - 5.0f * std::sqrt(0.5f), 5.0f * std::sqrt(0.5f)), 1e-3f);
}

TEST_F(PyramidTest, SpinIsOffOrIdentityWhereItHasNoTurn)
{
    struct Case {
        const char* name;
        const char* params;
        BeatState state;
    };
    // Every case must yield the exact identity, element for element.
    const std::vector<Case> cases = {
        {"defaults: spin start -1", "{}", clockAt(10.0)},
        {"before the spin start", R"({"spinStart": 5})", clockAt(4.9)},
        {"spin start inside a step waits for the next boundary", R"({"spinStart": 1})", clockAt(1.9)},
        {"no beats loaded (bpm 0)", R"({"spinStart": 0})", clockAt(3.0, 0.0)},
        {"spinEveryBeats 0 (warned of)", R"({"spinStart": 0, "spinEveryBeats": 0})", clockAt(3.0)},
        {"zero axis", R"({"spinStart": 0, "spinAxis": [0, 0, 0]})", clockAt(3.0)},
        {"infinite axis", R"({"spinStart": 0, "spinAxis": [1e39, 0, 0]})", clockAt(3.0)},
    };
    PartHarness h(Vector2i(16, 16), folder.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Pyramid& pyramid = dynamic_cast<const Pyramid&>(h.load(pyramidEntry(c.params)));
        const Matrix4x4f m = pyramid.getSpinMatrix(c.state);
        for (int i = 0; i < 16; ++i) {
            ASSERT_EQ(m.m[i], Matrix4x4f::Identity().m[i]) << "element " << i;
        }
    }
    // A spin start on a boundary starts there; the axis is normalised.
    const Pyramid& onBoundary =
        dynamic_cast<const Pyramid&>(h.load(pyramidEntry(R"({"spinStart": 2, "spinAxis": [0, 0, 4]})")));
    // The step starts at 2 s and is done by 2.44 s; the axis (0, 0, 4) is normalised to z, and a
    // quarter turn about z takes offset (1, 0, 0) to (0, 1, 0), so the point ends at (0, 13, 0).
    expectNear(transform(onBoundary.getSpinMatrix(clockAt(2.5)), Vector3f(1, 12, 0)), Vector3f(0, 13, 0), 1e-4f);
    // A turn fraction of 0 behaves as 0.01: the step is complete almost at once.
    const Pyramid& instant =
        dynamic_cast<const Pyramid&>(h.load(pyramidEntry(R"({"spinStart": 0, "spinTurnFraction": 0})")));
    // 0.01 of a 2 s step is 0.02 s, so by 0.03 s the quarter turn is complete.
    expectNear(transform(instant.getSpinMatrix(clockAt(0.03)), Vector3f(0, 12, 5)), Vector3f(0, 7, 0), 1e-4f);
}

TEST_F(PyramidTest, UniformsAndPicture)
{
    PartHarness h(Vector2i(160, 90), folder.path());
    h.loadBeats(std::string(HALIX_TEST_DATA_DIR) + "/steady-120.beats.json");
    // spinStart 8 together with a beat time of 8.44 places the frame 0.44 s into the first step,
    // once its turn is complete.
    h.load(pyramidEntry(R"({"spinStart": 8, "alpha": 0.5, "alphaBeat": 0.8, "noise": 0.25, "noiseBeat": 2})"));
    h.create();
    h.setBeatTime(8.44);
    Render::clearScreen(RgbaColorf(0, 0, 0, 1), true, true);
    h.render(0.44);
    const BeatState& s = BeatClock::instance().state();
    // k is kickFollow clamped to 0..1; with k at 0.5, uAlpha would be 0.9 and uNoise 0.5.
    const float k = std::min(1.0f, std::max(0.0f, s.kickFollow));
    EXPECT_FLOAT_EQ(floatValue("uAlpha"), std::min(1.0f, 0.5f + 0.8f * k));
    EXPECT_FLOAT_EQ(floatValue("uNoise"), 0.25f * (1.0f + 2.0f * k));
    EXPECT_FLOAT_EQ(floatValue("uTime"), 8.44f);
    EXPECT_EQ(UniformProbe::intValue("uTex"), 0);
    const std::array<float, 3> light = UniformProbe::floats<3>("uLightDir");
    EXPECT_EQ(light[0], -1.0f);
    EXPECT_EQ(light[1], -0.5f);
    EXPECT_EQ(light[2], 0.25f);
    const Pyramid& pyramid = dynamic_cast<const Pyramid&>(h.part());
    // The uploaded model matrix must equal the spin matrix for the clock's current state.
    UniformProbe::expectMatrixNear(UniformProbe::matrix("model"), pyramid.getSpinMatrix(s), 1e-6f);

    h.gl().savePng("PyramidTest.frame.png");
    const Pixel centre = h.gl().readPixel(80, 45);
    // The screen was cleared to black, so a centre whose channels sum past 60 shows the pyramid
    // drawn there.
    EXPECT_GT(centre.r + centre.g + centre.b, 60) << centre;
    // Blending is off after the render even with an alpha of 0.5.
    EXPECT_EQ(glIsEnabled(GL_BLEND), GL_FALSE);
    // One further frame at 1.0 must make no allocations, as counted by the support helper.
    EXPECT_EQ(allocationsOfOneFrame(h, 1.0), 0u);
    EXPECT_TRUE(h.gl().expectNoGlError());
}

TEST_F(PyramidTest, BadVectorFailsTheConstruction)
{
    PartHarness h(Vector2i(16, 16), folder.path());
    // A two-element vector and a string given where a vector is expected both fail the load with
    // IllegalFormatException, and the harness is then left with no part.
    EXPECT_THROW(h.load(pyramidEntry(R"({"cameraStart": [1, 2]})")), IllegalFormatException);
    EXPECT_THROW(h.load(pyramidEntry(R"({"spinAxis": "x"})")), IllegalFormatException);
    EXPECT_FALSE(h.hasPart());
}

} // namespace
} // namespace Halix
