#pragma once

#include <Halix/Math/Vector3.h>
#include <Halix/Render/Halix3dExport.h>
#include <Halix/System/JsonPath.h>

namespace Halix {

class ParticleBehaviour;

// The "behaviour" object: {"type": "Gravity", "gravity": [x, y, z], "drag": >= 0}.
class HALIX_3D_API BehaviourParam {
public:
    UString type = "Gravity";
    Vector3f gravity{0.0f, -9.81f, 0.0f};
    float drag = 0.0f;

    void parseAttributeAsObject(const JsonPath& params, const UString& name, bool required);
    // A new behaviour owned by the caller, never null.
    ParticleBehaviour* createBehaviour() const;
    UString toString(const UString& indent) const;
};

} // namespace Halix
