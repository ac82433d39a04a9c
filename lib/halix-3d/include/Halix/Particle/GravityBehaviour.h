#pragma once

#include <Halix/Particle/ParticleBehaviour.h>

namespace Halix {

// velocity += gravity dt, then velocity *= max(0, 1 - drag dt).
class HALIX_3D_API GravityBehaviour : public ParticleBehaviour {
public:
    GravityBehaviour(const Vector3f& gravity, float drag);
    void restart() override;
    void apply(Particle& particle, float dt) override;

private:
    Vector3f gravity;
    float drag;
};

} // namespace Halix
