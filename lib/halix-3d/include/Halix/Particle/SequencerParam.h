#pragma once

#include <Halix/Render/Halix3dExport.h>
#include <Halix/System/JsonPath.h>

namespace Halix {

class ParticleSequencer;

// The "sequencer" object: {"type": "Constant" | "Burst", "rate" (particles per second, Constant),
// "burstCount", "burstInterval" (seconds above 0, Burst)}.
class HALIX_3D_API SequencerParam {
public:
    UString type = "Constant";
    float rate = 100.0f;
    int burstCount = 50;
    float burstInterval = 1.0f;

    void parseAttributeAsObject(const JsonPath& params, const UString& name, bool required);
    ParticleSequencer* createParticleSequencer() const;
    UString toString(const UString& indent) const;
};

} // namespace Halix
