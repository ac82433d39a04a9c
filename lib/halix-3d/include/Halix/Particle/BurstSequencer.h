#pragma once

#include <Halix/Particle/ParticleSequencer.h>

namespace Halix {

// `burstCount` particles on its first frame and then every `burstInterval` seconds.
class HALIX_3D_API BurstSequencer : public ParticleSequencer {
public:
    // burstInterval must be above 0 (the reader checks it; a smaller value acts as one burst per
    // frame).
    BurstSequencer(int burstCount, float burstInterval);
    void restart() override;
    void advance(const FrameTimestamp& time) override;

private:
    int burstCount;
    float burstInterval;
    bool started = false;
    double sinceBurst = 0.0;
};

} // namespace Halix
