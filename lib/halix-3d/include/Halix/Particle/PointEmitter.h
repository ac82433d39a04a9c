#pragma once

#include <Halix/Particle/ParticleEmitter.h>
#include <Halix/Math/Vector3.h>

#include <cstdint>

namespace Halix {

// Particles at position +- positionSpread with velocity +- velocitySpread (each component
// uniform) and a life uniform in [lifeMin, lifeMax], from a generator seeded with `seed`: equal
// runs after restart give equal particles.
class HALIX_3D_API PointEmitter : public ParticleEmitter {
public:
    PointEmitter(const Vector3f& position, const Vector3f& positionSpread, const Vector3f& velocity,
                 const Vector3f& velocitySpread, float lifeMin, float lifeMax, uint32_t seed);
    void restart() override;
    void emit(int count) override;

private:
    // Uniform in [-1, 1).
    float nextSigned();

    Vector3f position;
    Vector3f positionSpread;
    Vector3f velocity;
    Vector3f velocitySpread;
    float lifeMin;
    float lifeMax;
    uint32_t seed;
    uint64_t state = 0;
};

} // namespace Halix
