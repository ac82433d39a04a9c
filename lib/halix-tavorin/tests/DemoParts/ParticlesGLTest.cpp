// "halix.particles": the frame state it leaves, its chain through create, reset, destroy and a
// second create, and moves (the class is compiled into this test to reach its moves).

#include "PartHarness.h"
#include "support/PartFiles.h"

#include "../src/Halix/Tavorin/DemoParts/Particles.cpp"

#include <Halix/System/Exceptions.h>
#include <Halix/System/JSON.h>
#include <Halix/System/JSONValue.h>
#include <Halix/Time/Timestamp.h>

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Halix {
namespace {

FrameTimestamp at(double seconds, double dt = 1.0 / 60.0)
{
    return FrameTimestamp(0, 0, Timestamp::seconds(dt), Timestamp::seconds(seconds), Timestamp::seconds(dt), dt);
}

const char* const fountain = R"({"type": "halix.particles", "params": {
    "clear": {"color": [0.1, 0.2, 0.3, 1]},
    "particles": {"maxParticles": 64}, "sequencer": {"type": "Constant", "rate": 600}}})";

TEST(ParticlesTest, WithoutParamsTheFrameIsAClearAndTheState)
{
    PartHarness h(Vector2i(32, 32));
    h.load(R"({"type": "halix.particles"})");
    h.create();
    for (int frame = 0; frame < 30; ++frame) {
        h.render(frame / 60.0);
    }
    EXPECT_TRUE(h.gl().expectPixel(16, 16, Pixel{0, 0, 0}, 1));
    const PartState state = PartState::read();
    EXPECT_FALSE(state.depthTest);
    EXPECT_EQ(state.depthWrite, GL_TRUE);
    EXPECT_FALSE(state.blend);
    EXPECT_EQ(state.blendEquation, GL_FUNC_ADD);
    EXPECT_TRUE(h.gl().expectNoGlError());
}

TEST(ParticlesTest, ChainSurvivesResetDestroyAndASecondCreate)
{
    PartHarness h(Vector2i(32, 32));
    h.load(fountain);
    h.create();
    for (int frame = 0; frame < 20; ++frame) {
        h.render(frame / 60.0);
    }
    h.part().reset(h.window());
    h.render(0.5);
    h.destroy();
    EXPECT_FALSE(h.part().isCreated());
    h.destroy(); // a second destroy does nothing
    h.create();  // starts from a clean chain
    h.render(0.1);
    EXPECT_TRUE(h.gl().expectPixel(3, 3, Pixel{26, 51, 77}, 2));
}

TEST(ParticlesTest, BadChainParametersFailInTheConstructor)
{
    PartHarness h(Vector2i(16, 16));
    EXPECT_THROW(h.load(R"({"type": "halix.particles", "params": {"particles": {"maxParticles": 0}}})"),
                 IllegalFormatException);
    EXPECT_FALSE(h.hasPart());
    EXPECT_THROW(h.load(R"({"type": "halix.particles", "params": {"behaviour": 5}})"), ExceptionInterface);
}

TEST(ParticlesTest, MoveAssignmentFreesTheTargetsChainAndKeepsTheLinks)
{
    PartHarness h(Vector2i(16, 16));
    std::unique_ptr<JSONValue> document(JSON::Parse(fountain));
    const JsonPath entry(document.get(), "demoparts[0]", "test.json");
    Particles source(&h.paths(), entry, 0, 0.0, 0);
    Particles target(&h.paths(), entry, 1, 0.0, 0);
    source.create(h.window());
    target.create(h.window());
    target = std::move(source);
    EXPECT_TRUE(target.isCreated());
    EXPECT_FALSE(source.isCreated());
    // The moved chain still runs: sequencer -> emitter -> system.
    for (int frame = 0; frame < 10; ++frame) {
        target.render(h.window(), at(frame / 60.0));
    }
    Particles constructed(std::move(target));
    constructed.render(h.window(), at(0.5));
    constructed.reset(h.window());
    target = std::move(target);
    source.destroy();
    target.destroy();
    // The leak checker of the sanitizer build sees the target's first chain freed.
}

} // namespace
} // namespace Halix
