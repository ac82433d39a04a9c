#pragma once

#include <Halix/Math/Vector3.h>

namespace Halix {

// One particle of a ParticleSystem; a dead slot has alive false and is reused by spawn.
struct Particle {
    Vector3f position;
    Vector3f velocity;
    // Seconds since birth, and the age at which it dies.
    float age = 0.0f;
    float life = 0.0f;
    bool alive = false;
};

} // namespace Halix
