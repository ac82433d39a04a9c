// The out-of-line destructors of the particle interfaces (one home for their vtables).

#include <Halix/Particle/ParticleBehaviour.h>
#include <Halix/Particle/ParticleEmitter.h>
#include <Halix/Particle/ParticleSequencer.h>

namespace Halix {

ParticleBehaviour::~ParticleBehaviour() = default;
ParticleEmitter::~ParticleEmitter() = default;
ParticleSequencer::~ParticleSequencer() = default;

} // namespace Halix
