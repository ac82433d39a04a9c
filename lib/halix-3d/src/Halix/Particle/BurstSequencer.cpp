/*
 * Drives an emitter in bursts of burstCount. The first burst comes at the first advance after
 * construction or restart, then one whenever burstInterval seconds have gathered, or on every
 * frame with time passing when the interval is not positive.
 */
#include <Halix/Particle/BurstSequencer.h>

#include <Halix/Particle/ParticleEmitter.h>

namespace Halix {

BurstSequencer::BurstSequencer(int burstCount, float burstInterval) : burstCount(burstCount), burstInterval(burstInterval)
{
}

void BurstSequencer::restart()
{
    started = false;
    sinceBurst = 0.0;
}

void BurstSequencer::advance(const FrameTimestamp& time)
{
    // Without an emitter started stays false, so the first burst waits until one is set.
    if (emitter == nullptr) {
        return;
    }
    if (!started) {
        started = true;
        sinceBurst = 0.0;
        emitter->emit(burstCount);
        return;
    }
    const double dt = time.dt.asSeconds();
    if (!(dt > 0.0)) {
        return;
    }
    sinceBurst += dt;
    if (!(burstInterval > 0.0f)) {
        sinceBurst = 0.0;
        emitter->emit(burstCount);
        return;
    }
    // A long frame catches up at most one burst: the pool would be full anyway.
    if (sinceBurst >= burstInterval) {
        emitter->emit(burstCount);
        // Interval 0.5 with 1.3 s gathered: one burst, and 0.3 s is kept.
        sinceBurst -= double(burstInterval) * double(int(sinceBurst / burstInterval));
    }
}

} // namespace Halix
