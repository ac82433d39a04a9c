#pragma once

#include <Halix/Particle/Particle.h>
#include <Halix/Render/Halix3dExport.h>
#include <Halix/System/UString.h>
#include <Halix/Window/FrameTimestamp.h>

#include <vector>

namespace Halix {

class ParticleBehaviour;

// A fixed pool of particles simulated on the processor. Every slot is allocated at construction,
// so spawning and calculating never allocate. Nothing is drawn.
class HALIX_3D_API ParticleSystem {
public:
    // maxParticles 1..1,048,576, else IllegalParametersException (the value as resources).
    ParticleSystem(const UString& name, int maxParticles);
    virtual ~ParticleSystem();
    ParticleSystem(const ParticleSystem&) = delete;
    ParticleSystem& operator=(const ParticleSystem&) = delete;

    // Used, not owned; null runs without behaviour.
    void setParticleBehaviour(ParticleBehaviour* behaviour);
    // Every particle dead.
    void reset();
    // Ages every living particle by time.dt (negative or not-a-number counts as 0), frees those
    // whose age reached their life, applies the behaviour and moves the rest.
    void calculate(const FrameTimestamp& time);
    // A fresh living particle (age 0, everything else zero) or null when the pool is full.
    Particle* spawn();

    const std::vector<Particle>& getParticles() const;
    int getAliveCount() const;
    int getCapacity() const;
    const UString& getName() const;
    // Frees the pool; the system then spawns nothing.
    void destroy();

private:
    UString name;
    std::vector<Particle> particles;
    // Indices of dead slots, used as a stack.
    std::vector<int> freeSlots;
    ParticleBehaviour* behaviour = nullptr;
};

} // namespace Halix
