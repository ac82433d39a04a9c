/*
 * Reads point-emitter settings from an optional JSON object, validating each value, and builds a
 * PointEmitter from them; "Point" is the only accepted type. Absent members keep the current
 * values, and these pass through the same checks, so the object's defaults must satisfy them.
 */
#include <Halix/Particle/EmitterParam.h>

#include <Halix/Particle/PointEmitter.h>

#include "Halix/Particle/ParticleParamChecks.h"

namespace Halix {

void EmitterParam::parseAttributeAsObject(const JsonPath& params, const UString& name, bool required)
{
    const JsonPath object = particleparams::objectAt(params, name, required);
    if (object.value == nullptr) {
        return;
    }
    type = particleparams::readTypeName(object, type, {"Point"});
    position = particleparams::readVector(object, "position", position);
    positionSpread = particleparams::readVector(object, "positionSpread", positionSpread);
    velocity = particleparams::readVector(object, "velocity", velocity);
    velocitySpread = particleparams::readVector(object, "velocitySpread", velocitySpread);
    lifeMin = particleparams::readFinite(object, "lifeMin", lifeMin, 0.0f);
    lifeMax = particleparams::readFinite(object, "lifeMax", lifeMax, 0.0f);
    // Checked after both are read, so the error names lifeMax even when lifeMin is the bad one.
    // readFinite already rejects negatives, and this also rejects lifeMin 0.
    if (!(lifeMin > 0.0f) || lifeMax < lifeMin) {
        particleparams::failValue(object, "lifeMax", "Lives must satisfy 0 < lifeMin <= lifeMax");
    }
    // Read as written: readNumberu would wrap -1 and clamp 1e20 to other seeds in silence.
    if (object.isNumber("seed")) {
        const double given = object.readNumberd("seed", false, 0.0);
        // The range of uint32_t: -1 or 5e9 fail here, and NaN fails because both comparisons are
        // false.
        if (!(given >= 0.0 && given <= 4294967295.0)) {
            particleparams::failValue(object, "seed", "Must be a whole number from 0 to 4294967295");
        }
    }
    // A seed that is not a number skips the range check and is left to readNumberu.
    seed = object.readNumberu("seed", false, seed);
}

ParticleEmitter* EmitterParam::createEmitter() const
{
    // A new PointEmitter on each call, whatever type holds.
    return new PointEmitter(position, positionSpread, velocity, velocitySpread, lifeMin, lifeMax, seed);
}

UString EmitterParam::toString(const UString& indent) const
{
    UString text(indent);
    text.append("{ type=" + type + ", ");
    particleparams::appendVector(text, "position", position);
    text.append(", ");
    particleparams::appendVector(text, "positionSpread", positionSpread);
    text.append(", ");
    particleparams::appendVector(text, "velocity", velocity);
    text.append(", ");
    particleparams::appendVector(text, "velocitySpread", velocitySpread);
    text.append(", lifeMin=");
    text.append2(lifeMin);
    text.append(", lifeMax=");
    text.append2(lifeMax);
    text.append(", seed=");
    text.append2(seed);
    text.append(" }");
    return text;
}

} // namespace Halix
