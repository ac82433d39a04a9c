// The processor particle chain (system, gravity, point emitter, sequencers) and its four
// parameter readers.

#include <Halix/Particle/BehaviourParam.h>
#include <Halix/Particle/BurstSequencer.h>
#include <Halix/Particle/ConstantSequencer.h>
#include <Halix/Particle/EmitterParam.h>
#include <Halix/Particle/GravityBehaviour.h>
#include <Halix/Particle/ParticleSystem.h>
#include <Halix/Particle/ParticlesParam.h>
#include <Halix/Particle/PointEmitter.h>
#include <Halix/Particle/SequencerParam.h>

#include <Halix/System/Exceptions.h>
#include <Halix/System/JSON.h>

#include <gtest/gtest.h>

#include <memory>

using namespace Halix;

namespace {

// Builds a frame timestamp whose only set field is the step length dt, in seconds; every other
// field keeps FrameTimestamp's defaults.
FrameTimestamp frame(double dt)
{
    FrameTimestamp time;
    time.dt = Timestamp::seconds(dt);
    return time;
}

// Links a system, a behaviour and an emitter (both from default parameters) and the given
// sequencer: the sequencer feeds the emitter, the emitter spawns into the system, and the system
// applies the behaviour on each calculate. The links are raw pointers to this struct's own
// members, so a Chain has to stay where it was built.
struct Chain {
    // Members are initialised in declaration order, so the system and the three owned parts all
    // exist before the body links them.
    Chain(const SequencerParam& sequencerParam, int capacity)
        : system("chain", capacity)
        , behaviour(BehaviourParam().createBehaviour())
        , emitter(EmitterParam().createEmitter())
        , sequencer(sequencerParam.createParticleSequencer())
    {
        system.setParticleBehaviour(behaviour.get());
        emitter->particleSystem = &system;
        sequencer->emitter = emitter.get();
    }
    // The restart test expects that, after this call, running the same frames again reproduces the
    // same particles.
    void restart()
    {
        behaviour->restart();
        system.reset();
        emitter->restart();
        sequencer->restart();
    }
    // The sequencer runs first, so particles emitted in this frame are also aged and moved by the
    // system's calculate with the same dt.
    void step(double dt)
    {
        sequencer->advance(frame(dt));
        system.calculate(frame(dt));
    }
    ParticleSystem system;
    std::unique_ptr<ParticleBehaviour> behaviour;
    std::unique_ptr<ParticleEmitter> emitter;
    std::unique_ptr<ParticleSequencer> sequencer;
};

// Only the rate is set; the type keeps its default, which the table uses as the constant
// sequencer.
SequencerParam constant(float rate)
{
    SequencerParam p;
    p.rate = rate;
    return p;
}

// A burst of count particles, then another every interval seconds.
SequencerParam burst(int count, float interval)
{
    SequencerParam p;
    p.type = "Burst";
    p.burstCount = count;
    p.burstInterval = interval;
    return p;
}

} // namespace

// Default emitter: life 1..2 s. Each row runs `steps` frames of `dt` seconds and counts the living.
TEST(ParticleSystemTest, RestartEmitAgeTable)
{
    struct Case {
        const char* name;
        SequencerParam sequencer;
        int capacity;
        int steps;
        double dt;
        // Then only ageing, without emitting.
        double thenAge;
        // Expected living count after the steps frames and the final thenAge frame.
        int alive;
    };
    // Worked rows: 100/s × 0.01 s × 10 frames = 10; 25/s × 0.02 s = 0.5 per frame, so 5 in ten
    // frames only if the halves carry over; 1000/s × 0.1 s = 100 per frame against a pool of 50;
    // 0.1 + 0.85 = 0.95 s is below the shortest life of 1 s; 0.1 + 2.01 s is past the longest life
    // of 2 s; six frames of 0.1 s pass the 0.5 s interval, giving two bursts of 40.
    const Case cases[] = {
        {"constant 100/s, 0.1 s", constant(100), 1000, 10, 0.01, 0.0, 10},
        {"constant carries fractions", constant(25), 1000, 10, 0.02, 0.0, 5},
        {"constant capped by the pool", constant(1000), 50, 10, 0.1, 0.0, 50},
        {"alive before the shortest life", constant(100), 1000, 1, 0.1, 0.85, 10},
        {"all dead after the longest life", constant(100), 1000, 1, 0.1, 2.01, 0},
        {"burst on the first frame", burst(40, 1.0f), 1000, 1, 0.0, 0.0, 40},
        {"second burst after the interval", burst(40, 0.5f), 1000, 6, 0.1, 0.0, 80},
        {"zero rate emits nothing", constant(0), 1000, 10, 0.1, 0.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Chain chain(c.sequencer, c.capacity);
        for (int i = 0; i < c.steps; ++i) {
            chain.step(c.dt);
        }
        // Only ages: the sequencer is not advanced, so nothing is emitted, and a thenAge of 0
        // leaves the count from the steps unchanged.
        chain.system.calculate(frame(c.thenAge));
        EXPECT_EQ(chain.system.getAliveCount(), c.alive);
    }
}

TEST(ParticleSystemTest, RestartGivesTheSameParticles)
{
    // 50/s × 0.1 s gives 5 particles a frame, 25 in five frames, well inside the pool of 100.
    Chain chain(constant(50), 100);
    for (int i = 0; i < 5; ++i) {
        chain.step(0.1);
    }
    // Taken as a copy because the restart and the second run overwrite the system's particles;
    // second, below, can be a reference because nothing changes it before the comparison.
    const std::vector<Particle> first = chain.system.getParticles();
    chain.restart();
    EXPECT_EQ(chain.system.getAliveCount(), 0);
    for (int i = 0; i < 5; ++i) {
        chain.step(0.1);
    }
    const std::vector<Particle>& second = chain.system.getParticles();
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].alive, second[i].alive);
        EXPECT_FLOAT_EQ(first[i].position.y, second[i].position.y);
        EXPECT_FLOAT_EQ(first[i].life, second[i].life);
    }
}

TEST(ParticleSystemTest, ParticlesAgeMoveAndFall)
{
    ParticleSystem system("one", 4);
    GravityBehaviour gravity(Vector3f(0, -10, 0), 0.0f);
    system.setParticleBehaviour(&gravity);
    Particle* p = system.spawn();
    ASSERT_NE(p, nullptr);
    p->velocity = Vector3f(1, 0, 0);
    p->life = 1.0f;
    // Velocity is updated before position: vy = -10 × 0.5 = -5, then y = -5 × 0.5 = -2.5; x moves
    // 1 × 0.5 = 0.5.
    system.calculate(frame(0.5));
    const Particle& q = system.getParticles()[0];
    EXPECT_FLOAT_EQ(q.age, 0.5f);
    EXPECT_FLOAT_EQ(q.position.x, 0.5f);
    EXPECT_FLOAT_EQ(q.velocity.y, -5.0f);
    EXPECT_FLOAT_EQ(q.position.y, -2.5f);
    system.calculate(frame(-1.0)); // a negative step ages nothing
    EXPECT_FLOAT_EQ(system.getParticles()[0].age, 0.5f);
    // Age reaches 1.0, equal to life 1.0, and the particle no longer counts as alive.
    system.calculate(frame(0.5));
    EXPECT_EQ(system.getAliveCount(), 0);
    // The dead slot is reused, so all four slots can be spawned again.
    for (int i = 0; i < 4; ++i) {
        EXPECT_NE(system.spawn(), nullptr);
    }
    EXPECT_EQ(system.spawn(), nullptr) << "full pool";
}

TEST(ParticleSystemTest, CapacityOutsideItsRangeIsRefused)
{
    // Zero and negative counts fall below the accepted range and 2000000 above it; the JSON reader
    // refuses the same three values for maxParticles.
    for (int count : {0, -5, 2000000}) {
        EXPECT_THROW(ParticleSystem("bad", count), IllegalParametersException) << count;
    }
}

TEST(ParticlesParamTest, ReadersTakeDefaultsValuesAndRefuseBadOnes)
{
    // One document holds the good objects and the bad ones; each reader below is pointed at a
    // single key.
    const std::unique_ptr<JSONValue> root(JSON::Parse(R"({
        "particles": {"maxParticles": 64},
        "behaviour": {"type": "Gravity", "gravity": [0, -1, 0], "drag": 0.5},
        "emitter": {"position": [1, 2, 3], "lifeMin": 0.5, "lifeMax": 0.75, "seed": 7},
        "sequencer": {"type": "Burst", "burstCount": 5, "burstInterval": 0.25},
        "zero": {"maxParticles": 0}, "negative": {"maxParticles": -5}, "huge": {"maxParticles": 2000000},
        "badType": {"type": "gravity"}, "badDrag": {"drag": -1}, "badLife": {"lifeMin": 2, "lifeMax": 1},
        "badInterval": {"type": "Burst", "burstInterval": 0}, "notObject": 3
    })"));
    // "root" prefixes the key paths in error messages and "demo.json" is reported as the resource;
    // the loop below checks both.
    const JsonPath params(root.get(), "root", "demo.json");

    ParticlesParam particles;
    // With required false, a missing key leaves the defaults; maxParticles stays 1000.
    particles.parseAttributeAsObject(params, "missing", false);
    EXPECT_EQ(particles.maxParticles, 1000);
    particles.parseAttributeAsObject(params, "particles", false);
    EXPECT_EQ(particles.maxParticles, 64);
    BehaviourParam behaviour;
    behaviour.parseAttributeAsObject(params, "behaviour", true);
    EXPECT_FLOAT_EQ(behaviour.gravity.y, -1.0f);
    EXPECT_FLOAT_EQ(behaviour.drag, 0.5f);
    EmitterParam emitter;
    emitter.parseAttributeAsObject(params, "emitter", true);
    EXPECT_FLOAT_EQ(emitter.position.z, 3.0f);
    EXPECT_FLOAT_EQ(emitter.velocity.y, 2.0f) << "absent keys keep their defaults";
    EXPECT_EQ(emitter.seed, 7u);
    SequencerParam sequencer;
    sequencer.parseAttributeAsObject(params, "sequencer", true);
    EXPECT_EQ(sequencer.type, "Burst");
    EXPECT_EQ(sequencer.burstCount, 5);
    // The temporary unique_ptr deletes the sequencer at the end of the full expression.
    EXPECT_NE(dynamic_cast<BurstSequencer*>(std::unique_ptr<ParticleSequencer>(sequencer.createParticleSequencer()).get()),
              nullptr);
    // rate is printed at its default of 100 even for a Burst sequencer, whose values came from the
    // document.
    EXPECT_EQ(sequencer.toString(""), "{ type=Burst, rate=100, burstCount=5, burstInterval=0.25 }");

    for (const char* key : {"zero", "negative", "huge"}) {
        // Caught by hand rather than with EXPECT_THROW so the message and the resource can be
        // inspected.
        try {
            ParticlesParam p;
            p.parseAttributeAsObject(params, key, false);
            ADD_FAILURE() << key;
        } catch (const IllegalFormatException& e) {
            EXPECT_NE(e.getMessage().find(std::string("root.") + key + ".maxParticles"), std::string::npos);
            EXPECT_EQ(e.getResources(), "demo.json");
        }
    }
    // The lower-case type name is refused, so type names are matched exactly.
    EXPECT_THROW(BehaviourParam().parseAttributeAsObject(params, "badType", false), IllegalFormatException);
    EXPECT_THROW(BehaviourParam().parseAttributeAsObject(params, "badDrag", false), IllegalFormatException);
    // lifeMin above lifeMax is refused.
    EXPECT_THROW(EmitterParam().parseAttributeAsObject(params, "badLife", false), IllegalFormatException);
    EXPECT_THROW(SequencerParam().parseAttributeAsObject(params, "badInterval", false), IllegalFormatException);
    // A number where an object is expected; only the common exception base is checked.
    EXPECT_THROW(SequencerParam().parseAttributeAsObject(params, "notObject", false), ExceptionInterface);
    // With required true, the missing key throws.
    EXPECT_THROW(ParticlesParam().parseAttributeAsObject(params, "missing", true), IllegalFormatException);
}
