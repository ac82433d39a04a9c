#pragma once

#include <Halix/Particle/ParticleSequencer.h>

namespace Halix {

// rate x dt particles per frame; the fraction is carried to the next frame.
class HALIX_3D_API ConstantSequencer : public ParticleSequencer {
public:
    explicit ConstantSequencer(float rate);
    void restart() override;
    void advance(const FrameTimestamp& time) override;

private:
    float rate;
    double carry = 0.0;
};

} // namespace Halix
