#pragma once

#include <Halix/Render/Halix3dExport.h>
#include <Halix/Window/FrameTimestamp.h>

namespace Halix {

class ParticleEmitter;

// Decides how many particles the emitter (`emitter`, set by the owner) makes on each frame.
class HALIX_3D_API ParticleSequencer {
public:
    virtual ~ParticleSequencer();
    virtual void restart() = 0;
    // One frame of `time.dt` seconds; nothing happens while `emitter` is null.
    virtual void advance(const FrameTimestamp& time) = 0;

    ParticleEmitter* emitter = nullptr;
};

} // namespace Halix
