/*
 * Keeps a fixed pool of CPU particles and a stack of free slot indices. spawn pops a slot, and
 * calculate ages and moves the live particles and pushes expired slots back. The optional
 * behaviour adjusts velocities before each move. A dead slot is listed once in freeSlots, and a
 * live one is not listed.
 */
#include <Halix/Particle/ParticleSystem.h>

#include <Halix/Particle/ParticleBehaviour.h>
#include <Halix/System/Exceptions.h>

#include <cmath>
#include <string>

namespace Halix {

ParticleSystem::ParticleSystem(const UString& name, int maxParticles) : name(name)
{
    if (maxParticles < 1 || maxParticles > 1048576) {
        throw IllegalParametersException("halix-3d", "Particle count must be 1..1048576", __PRETTY_FUNCTION__,
                                         __FILE__, __LINE__, std::to_string(maxParticles));
    }
    particles.resize(size_t(maxParticles));
    // Reserved to capacity, so later pushes never reallocate.
    freeSlots.reserve(size_t(maxParticles));
    reset();
}

ParticleSystem::~ParticleSystem() = default;

void ParticleSystem::setParticleBehaviour(ParticleBehaviour* newBehaviour)
{
    behaviour = newBehaviour;
}

void ParticleSystem::reset()
{
    freeSlots.clear();
    // Indices go in from the top down, so the back is 0 and spawn hands out slots 0, 1 and 2 in
    // that order.
    for (size_t i = particles.size(); i-- > 0;) {
        particles[i] = Particle();
        freeSlots.push_back(int(i));
    }
}

void ParticleSystem::calculate(const FrameTimestamp& time)
{
    float dt = float(time.dt.asSeconds());
    // A non-positive or NaN step becomes 0. Nothing moves, but a particle whose age already
    // reached its life still dies.
    if (!(dt > 0.0f)) {
        dt = 0.0f;
    }
    for (size_t i = 0; i < particles.size(); ++i) {
        Particle& p = particles[i];
        if (!p.alive) {
            continue;
        }
        p.age += dt;
        if (p.age >= p.life) {
            p.alive = false;
            freeSlots.push_back(int(i));
            continue;
        }
        // Velocity changes before the position step, so the move uses the new velocity.
        if (behaviour != nullptr) {
            behaviour->apply(p, dt);
        }
        p.position.x += p.velocity.x * dt;
        p.position.y += p.velocity.y * dt;
        p.position.z += p.velocity.z * dt;
    }
}

Particle* ParticleSystem::spawn()
{
    if (freeSlots.empty()) {
        return nullptr;
    }
    Particle& p = particles[size_t(freeSlots.back())];
    freeSlots.pop_back();
    p = Particle();
    p.alive = true;
    return &p;
}

const std::vector<Particle>& ParticleSystem::getParticles() const
{
    return particles;
}

int ParticleSystem::getAliveCount() const
{
    return int(particles.size() - freeSlots.size());
}

int ParticleSystem::getCapacity() const
{
    return int(particles.size());
}

const UString& ParticleSystem::getName() const
{
    return name;
}

void ParticleSystem::destroy()
{
    // Swapping with empty vectors frees the storage; afterwards capacity is 0 and spawn returns
    // null.
    std::vector<Particle>().swap(particles);
    std::vector<int>().swap(freeSlots);
}

} // namespace Halix
