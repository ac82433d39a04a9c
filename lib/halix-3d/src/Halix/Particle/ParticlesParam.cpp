/*
 * Reads the particle pool size from an optional JSON object and creates a ParticleSystem of that
 * size.
 */
#include <Halix/Particle/ParticlesParam.h>

#include <Halix/Particle/ParticleSystem.h>

#include "Halix/Particle/ParticleParamChecks.h"

namespace Halix {

void ParticlesParam::parseAttributeAsObject(const JsonPath& params, const UString& name, bool required)
{
    const JsonPath object = particleparams::objectAt(params, name, required);
    if (object.value == nullptr) {
        return;
    }
    // Absent, it reads the current value, which is in range.
    {
        // Read as a double, so 0 or 2e6 fail the range check instead of wrapping; NaN fails too.
        const double value = object.readNumberd("maxParticles", false, maxParticles);
        if (!(value >= 1.0 && value <= 1048576.0)) {
            particleparams::failValue(object, "maxParticles", "Must be 1..1048576");
        }
        // Truncates: 100.9 becomes 100.
        maxParticles = int(value);
    }
}

ParticleSystem* ParticlesParam::createParticleSystem(IWindowOpengl&, const UString& name) const
{
    // The window argument is unused; each call builds a new system.
    return new ParticleSystem(name, maxParticles);
}

UString ParticlesParam::toString(const UString& indent) const
{
    UString text(indent);
    text.append("{ maxParticles=");
    text.append2(maxParticles);
    text.append(" }");
    return text;
}

} // namespace Halix
