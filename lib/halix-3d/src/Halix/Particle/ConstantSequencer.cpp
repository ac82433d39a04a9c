/*
 * Emits particles at a steady rate per second, carrying the fractional part from one frame to the
 * next.
 */
#include <Halix/Particle/ConstantSequencer.h>

#include <Halix/Particle/ParticleEmitter.h>

#include <climits>
#include <cmath>

namespace Halix {

ConstantSequencer::ConstantSequencer(float rate) : rate(rate) {}

void ConstantSequencer::restart()
{
    carry = 0.0;
}

void ConstantSequencer::advance(const FrameTimestamp& time)
{
    const double dt = time.dt.asSeconds();
    if (emitter == nullptr || !(dt > 0.0) || !(rate > 0.0f)) {
        return;
    }
    // With rate 30 and dt 0.05 this gives 1.5: one particle now and 0.5 kept, so the next equal
    // frame emits 2.
    carry += double(rate) * dt;
    const double whole = std::floor(carry);
    carry -= whole;
    emitter->emit(whole > double(INT_MAX) ? INT_MAX : int(whole));
}

} // namespace Halix
