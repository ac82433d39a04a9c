#pragma once

#include <Halix/Render/Halix3dExport.h>

namespace Halix {

class ParticleSystem;

// Makes particles in the system it feeds (`particleSystem`, set by the owner; nothing is emitted
// while it is null).
class HALIX_3D_API ParticleEmitter {
public:
    virtual ~ParticleEmitter();
    // Back to the state right after construction (random generators reseeded).
    virtual void restart() = 0;
    // Spawns up to `count` particles: fewer when the system is full.
    virtual void emit(int count) = 0;

    ParticleSystem* particleSystem = nullptr;
};

} // namespace Halix
