/*
 * Spawns particles into a ParticleSystem around a point, with position, velocity and life drawn
 * from a seeded splitmix64 sequence. restart rewinds the sequence, so the same seed repeats the
 * same particles.
 */
#include <Halix/Particle/PointEmitter.h>

#include <Halix/Particle/ParticleSystem.h>

namespace Halix {

PointEmitter::PointEmitter(const Vector3f& position, const Vector3f& positionSpread, const Vector3f& velocity,
                           const Vector3f& velocitySpread, float lifeMin, float lifeMax, uint32_t seed)
    : position(position)
    , positionSpread(positionSpread)
    , velocity(velocity)
    , velocitySpread(velocitySpread)
    , lifeMin(lifeMin)
    , lifeMax(lifeMax)
    , seed(seed)
{
    restart();
}

void PointEmitter::restart()
{
    // Mixing in the seed gives each seed its own starting state.
    state = 0x9E3779B97F4A7C15ull ^ seed;
}

float PointEmitter::nextSigned()
{
    // splitmix64: small, fast, and the same sequence on every platform.
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top 53 bits divided by 2^53 give a value in [0, 1), which is then mapped to about -1..1.
    return float(double(z >> 11) / double(1ull << 53)) * 2.0f - 1.0f;
}

void PointEmitter::emit(int count)
{
    if (particleSystem == nullptr) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        Particle* p = particleSystem->spawn();
        if (p == nullptr) {
            // A full pool drops the rest of count.
            return;
        }
        p->position = Vector3f(position.x + positionSpread.x * nextSigned(), position.y + positionSpread.y * nextSigned(),
                               position.z + positionSpread.z * nextSigned());
        p->velocity = Vector3f(velocity.x + velocitySpread.x * nextSigned(), velocity.y + velocitySpread.y * nextSigned(),
                               velocity.z + velocitySpread.z * nextSigned());
        // Maps the draw to 0..1: with lifeMin 1, lifeMax 3 and a draw of 0, life is 2.
        p->life = lifeMin + (lifeMax - lifeMin) * 0.5f * (nextSigned() + 1.0f);
    }
}

} // namespace Halix
