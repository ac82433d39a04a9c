#pragma once

#include <Halix/Particle/Particle.h>
#include <Halix/Render/Halix3dExport.h>

namespace Halix {

// What happens to a living particle every frame besides moving with its velocity.
class HALIX_3D_API ParticleBehaviour {
public:
    virtual ~ParticleBehaviour();
    // Back to the state right after construction.
    virtual void restart() = 0;
    virtual void apply(Particle& particle, float dt) = 0;
};

} // namespace Halix
