#pragma once

#include <Halix/Math/Vector3.h>
#include <Halix/Render/Halix3dExport.h>
#include <Halix/System/JsonPath.h>

#include <cstdint>

namespace Halix {

class ParticleEmitter;

// The "emitter" object: {"type": "Point", "position", "positionSpread", "velocity",
// "velocitySpread" (vectors), "lifeMin", "lifeMax" (seconds, 0 < lifeMin <= lifeMax), "seed"}.
class HALIX_3D_API EmitterParam {
public:
    UString type = "Point";
    Vector3f position{0.0f, 0.0f, 0.0f};
    Vector3f positionSpread{0.0f, 0.0f, 0.0f};
    Vector3f velocity{0.0f, 2.0f, 0.0f};
    Vector3f velocitySpread{0.5f, 0.5f, 0.5f};
    float lifeMin = 1.0f;
    float lifeMax = 2.0f;
    uint32_t seed = 1;

    void parseAttributeAsObject(const JsonPath& params, const UString& name, bool required);
    ParticleEmitter* createEmitter() const;
    UString toString(const UString& indent) const;
};

} // namespace Halix
