#pragma once

#include <Halix/Render/Halix3dExport.h>
#include <Halix/System/JsonPath.h>

namespace Halix {

class IWindowOpengl;
class ParticleSystem;

// The "particles" object: {"maxParticles": 1..1,048,576} (default 1000).
class HALIX_3D_API ParticlesParam {
public:
    int maxParticles = 1000;

    // Updates from the object at `name`; absent keys keep their values. A count outside its range
    // -> IllegalFormatException naming the member's path.
    void parseAttributeAsObject(const JsonPath& params, const UString& name, bool required);
    // A new system owned by the caller; the window is not used.
    ParticleSystem* createParticleSystem(IWindowOpengl& window, const UString& name) const;
    UString toString(const UString& indent) const;
};

} // namespace Halix
