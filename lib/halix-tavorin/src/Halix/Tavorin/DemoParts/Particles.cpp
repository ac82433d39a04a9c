// "halix.particles": a particle simulation on the processor (sequencer -> emitter -> particle
// system, with a behaviour), advanced on every rendered frame; it draws nothing itself, so on
// screen it clears and sets the depth and blend state.
#include <Halix/Image/ColorGenerator.h>
#include <Halix/Param/ClearParam.h>
#include <Halix/Param/DepthParam.h>
#include <Halix/Particle/BehaviourParam.h>
#include <Halix/Particle/EmitterParam.h>
#include <Halix/Particle/ParticleBehaviour.h>
#include <Halix/Particle/ParticleEmitter.h>
#include <Halix/Particle/ParticleSequencer.h>
#include <Halix/Particle/ParticleSystem.h>
#include <Halix/Particle/ParticlesParam.h>
#include <Halix/Particle/SequencerParam.h>
#include <Halix/Render/BlendMode.h>
#include <Halix/System/Exceptions.h>
#include <Halix/System/JsonHelper3d.h>
#include <Halix/Tavorin/Player/DemoPart.h>
#include <Halix/Tavorin/Player/DemoPartFactory.h>
#include <Halix/Tavorin/Player/DemoPartReference.h>

#include "PartRenderState.h"

#include <memory>
#include <utility>

namespace Halix {

namespace {

// Defaults of the optional "clear", "depth" and "blend" params. The registration below gives
// defaultClearParam its colour-and-depth clear.
ClearParam defaultClearParam;
DepthParam defaultDepthParam(false, true);
BlendMode defaultBlendMode = BlendMode::Additive;

} // namespace

// Four objects are linked by raw pointers: the sequencer points at the emitter, the emitter at the
// particle system, and the system at the behaviour. This part owns them through unique_ptrs, and
// they exist only between create and destroy.
class Particles : public DemoPart {
public:
    // Only parses params; nothing is built until create.
    Particles(const DemoPaths* paths, const JsonPath& partJson, int jsonOrder, double startOffset,
              int priorityOffset)
        : DemoPart(paths, partJson, jsonOrder, startOffset, priorityOffset)
        , clearParam(defaultClearParam)
        , depthParam(defaultDepthParam)
        , blendMode(defaultBlendMode)
    {
        const JsonPath params = partJson.getAttribute("params", false);
        clearParam = ClearParam::parseAttributeAsObject(params, "clear", false, defaultClearParam);
        depthParam = DepthParam::parseAttributeAsObject(params, "depth", false, defaultDepthParam);
        blendMode = JsonHelper::readBlendMode(params, "blend", false, defaultBlendMode);
        particlesParam.parseAttributeAsObject(params, "particles", false);
        behaviourParam.parseAttributeAsObject(params, "behaviour", false);
        emitterParam.parseAttributeAsObject(params, "emitter", false);
        sequencerParam.parseAttributeAsObject(params, "sequencer", false);
    }

    // Moving the unique_ptrs keeps the four objects at their addresses, so the pointers between
    // them stay valid in the new part. Clearing other.created makes the source's destructor skip
    // destroy.
    Particles(Particles&& other)
        : DemoPart(std::move(other))
        , clearParam(std::move(other.clearParam))
        , depthParam(other.depthParam)
        , blendMode(other.blendMode)
        , particlesParam(std::move(other.particlesParam))
        , behaviourParam(std::move(other.behaviourParam))
        , emitterParam(std::move(other.emitterParam))
        , sequencerParam(std::move(other.sequencerParam))
        , created(other.created)
        , behaviour(std::move(other.behaviour))
        , particleSystem(std::move(other.particleSystem))
        , emitter(std::move(other.emitter))
        , sequencer(std::move(other.sequencer))
    {
        other.created = false;
    }

    // The target's own chain is freed first; the source's chain moves over whole, its links
    // between the objects unchanged.
    Particles& operator=(Particles&& other)
    {
        if (this != &other) {
            // The qualified call goes straight to this class's destroy; it does nothing for a part
            // not created.
            Particles::destroy();
            clearParam = std::move(other.clearParam);
            depthParam = other.depthParam;
            blendMode = other.blendMode;
            particlesParam = std::move(other.particlesParam);
            behaviourParam = std::move(other.behaviourParam);
            emitterParam = std::move(other.emitterParam);
            sequencerParam = std::move(other.sequencerParam);
            created = other.created;
            behaviour = std::move(other.behaviour);
            particleSystem = std::move(other.particleSystem);
            emitter = std::move(other.emitter);
            sequencer = std::move(other.sequencer);
            other.created = false;
        }
        return *this;
    }

    // A part that was never created, or was moved from, does nothing here.
    ~Particles() override { Particles::destroy(); }

    void create(IWindowOpengl& window) override
    {
        HALIX_ASSERT_MSG("halix-tavorin", isCreated() == false, "Already created!");
        // Built into locals: a failure part-way frees what was made.
        std::unique_ptr<ParticleBehaviour> newBehaviour(behaviourParam.createBehaviour());
        std::unique_ptr<ParticleSystem> newSystem(particlesParam.createParticleSystem(window, "TODO"));
        // The system keeps only the behaviour's address, so the behaviour must outlive it. destroy
        // keeps that order by freeing the system first.
        newSystem->setParticleBehaviour(newBehaviour.get());
        std::unique_ptr<ParticleEmitter> newEmitter(emitterParam.createEmitter());
        newEmitter->particleSystem = newSystem.get();
        std::unique_ptr<ParticleSequencer> newSequencer(sequencerParam.createParticleSequencer());
        newSequencer->emitter = newEmitter.get();
        // The members take the objects only once all four exist, so a throw above leaves the part
        // as it was, not created.
        behaviour = std::move(newBehaviour);
        particleSystem = std::move(newSystem);
        emitter = std::move(newEmitter);
        sequencer = std::move(newSequencer);
        // Set before reset, because reset asserts on it.
        created = true;
        reset(window);
    }

    void reset(IWindowOpengl&) override
    {
        HALIX_ASSERT_MSG("halix-tavorin", isCreated() == true, "DemoPart must be created before calling reset()");
        // Each link of the chain is restarted, together with the system's own reset, so a reset
        // part starts its particles over.
        behaviour->restart();
        particleSystem->reset();
        emitter->restart();
        sequencer->restart();
    }

    // Frees sequencer, emitter, particle system and behaviour, in this order (each user before
    // what it uses).
    void destroy() override
    {
        // A part never created, already destroyed or moved from returns here.
        if (!created) {
            return;
        }
        sequencer.reset();
        emitter.reset();
        if (particleSystem) {
            particleSystem->destroy();
            particleSystem.reset();
        }
        behaviour.reset();
        created = false;
    }

    bool isCreated() const override { return created; }

    void render(IWindowOpengl&, const FrameTimestamp& timestamp) override
    {
        // The chain moves only on frames this part renders. The sequencer advances first, through
        // its emitter link, then the system calculates at the same timestamp.
        sequencer->advance(timestamp);
        particleSystem->calculate(timestamp);
        // Nothing is drawn between begin and end, so on screen the part is only its clear, with
        // the depth and blend state it sets.
        PartRenderState::begin(clearParam, depthParam, blendMode, PartRenderState::partTime(timestamp));
        PartRenderState::end();
    }

private:
    ClearParam clearParam;
    DepthParam depthParam;
    BlendMode blendMode;
    ParticlesParam particlesParam;
    BehaviourParam behaviourParam;
    EmitterParam emitterParam;
    SequencerParam sequencerParam;
    bool created = false;
    std::unique_ptr<ParticleBehaviour> behaviour;
    std::unique_ptr<ParticleSystem> particleSystem;
    std::unique_ptr<ParticleEmitter> emitter;
    std::unique_ptr<ParticleSequencer> sequencer;
};

namespace reg_Particles {

// Stores the creator and the reference text under "halix.particles", and sets the default clear.
bool registerParticles()
{
    DemoPartFactory::instance().creators["halix.particles"] =
        [](const DemoPaths* paths, const JsonPath& partJson, int jsonOrder, double startOffset,
           int priorityOffset) -> DemoPart* {
        return new Particles(paths, partJson, jsonOrder, startOffset, priorityOffset);
    };
    // defaultClearParam is declared earlier in this file, so it is already constructed when this
    // runs. Parts the factory makes after registration copy this clear, built from ColorRgb(0), as
    // their fallback.
    defaultClearParam = ClearParam(ClearFlag::ColorDepth, RgbaColorfKeyframes(ColorGenerator::getColor(ColorRgb(0))));
    DemoPartReference::instance().meanings["halix.particles"] = {
        "a particle simulation on the processor; on screen only its clear.",
        {
            {"particles", "The particle pool."},
            {"particles.maxParticles", "Particles alive at most, 1..1048576."},
            {"behaviour", "How particles move."},
            {"behaviour.type", "\"Gravity\"."},
            {"behaviour.gravity", "Acceleration, units per second squared."},
            {"behaviour.drag", "Velocity lost per second, 0 or more."},
            {"emitter", "Where and how particles are born."},
            {"emitter.type", "\"Point\"."},
            {"emitter.position", "Birth point."},
            {"emitter.positionSpread", "Random spread around the birth point, per axis."},
            {"emitter.velocity", "Launch velocity."},
            {"emitter.velocitySpread", "Random spread of the launch velocity, per axis."},
            {"emitter.lifeMin", "Shortest life, seconds."},
            {"emitter.lifeMax", "Longest life, seconds."},
            {"emitter.seed", "Random seed, 0..4294967295: the same seed gives the same particles."},
            {"sequencer", "When particles are born."},
            {"sequencer.type", "\"Constant\" (a steady rate) or \"Burst\" (groups at an interval)."},
            {"sequencer.rate", "Particles per second (Constant)."},
            {"sequencer.burstCount", "Particles per burst, 0..1048576 (Burst)."},
            {"sequencer.burstInterval", "Seconds between bursts, above 0 (Burst)."},
        }};
    return true;
}

// Initializing this flag is what runs the registration at start-up.
static const bool registered_Particles = registerParticles();

} // namespace reg_Particles

} // namespace Halix
