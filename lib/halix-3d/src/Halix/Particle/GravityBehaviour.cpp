/*
 * Applies constant acceleration and linear drag to a particle's velocity on each step.
 */
#include <Halix/Particle/GravityBehaviour.h>

#include <algorithm>

namespace Halix {

GravityBehaviour::GravityBehaviour(const Vector3f& gravity, float drag) : gravity(gravity), drag(drag) {}

void GravityBehaviour::restart() {}

void GravityBehaviour::apply(Particle& particle, float dt)
{
    particle.velocity.x += gravity.x * dt;
    particle.velocity.y += gravity.y * dt;
    particle.velocity.z += gravity.z * dt;
    // Clamped at 0: drag 2 with dt 0.6 would give -0.2 and reverse the velocity, so the particle
    // stops instead.
    const float keep = std::max(0.0f, 1.0f - drag * dt);
    particle.velocity.x *= keep;
    particle.velocity.y *= keep;
    particle.velocity.z *= keep;
}

} // namespace Halix
