/*
 * Reads a particle sequencer's settings from a JSON object and turns them into a sequencer.
 * parseAttributeAsObject validates the type name, rate, burst count and burst interval, and a
 * field that is not given keeps its current value. createParticleSequencer then builds a
 * BurstSequencer or a ConstantSequencer from those fields, and toString prints them.
 */
#include <Halix/Particle/SequencerParam.h>

#include <Halix/Particle/BurstSequencer.h>
#include <Halix/Particle/ConstantSequencer.h>

#include "Halix/Particle/ParticleParamChecks.h"

namespace Halix {

void SequencerParam::parseAttributeAsObject(const JsonPath& params, const UString& name, bool required)
{
    // When the object is absent and not required, value is null and every field keeps its current
    // value.
    const JsonPath object = particleparams::objectAt(params, name, required);
    if (object.value == nullptr) {
        return;
    }
    // Only "Constant" and "Burst" are accepted, with the current type as the default.
    type = particleparams::readTypeName(object, type, {"Constant", "Burst"});
    rate = particleparams::readFinite(object, "rate", rate, 0.0f);
    // Absent, it reads the current value, which is in range.
    {
        // The count is checked as a double before the int conversion, so a negative or oversized
        // value is reported first; the negated test also catches NaN.
        const double count = object.readNumberd("burstCount", false, burstCount);
        if (!(count >= 0.0 && count <= 1048576.0)) {
            particleparams::failValue(object, "burstCount", "Must be 0..1048576");
        }
        burstCount = int(count);
    }
    burstInterval = particleparams::readFinite(object, "burstInterval", burstInterval, 0.0f);
    // Written negated so that NaN fails as well as zero and negative intervals.
    if (!(burstInterval > 0.0f)) {
        particleparams::failValue(object, "burstInterval", "Must be above 0");
    }
}

ParticleSequencer* SequencerParam::createParticleSequencer() const
{
    // Any type other than "Burst" gives a ConstantSequencer, and the caller owns the returned
    // object.
    if (type == "Burst") {
        return new BurstSequencer(burstCount, burstInterval);
    }
    return new ConstantSequencer(rate);
}

UString SequencerParam::toString(const UString& indent) const
{
    UString text(indent);
    text.append("{ type=" + type + ", rate=");
    text.append2(rate);
    text.append(", burstCount=");
    text.append2(burstCount);
    text.append(", burstInterval=");
    text.append2(burstInterval);
    text.append(" }");
    return text;
}

} // namespace Halix
