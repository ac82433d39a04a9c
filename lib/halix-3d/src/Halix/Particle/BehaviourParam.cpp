/*
 * Reads the particle behaviour settings from an optional JSON object and builds the matching
 * behaviour. "Gravity" is the only accepted type, and every failed check throws through
 * particleparams.
 */
#include <Halix/Particle/BehaviourParam.h>

#include <Halix/Particle/GravityBehaviour.h>

#include "Halix/Particle/ParticleParamChecks.h"

namespace Halix {

void BehaviourParam::parseAttributeAsObject(const JsonPath& params, const UString& name, bool required)
{
    const JsonPath object = particleparams::objectAt(params, name, required);
    // Absent and optional: every field keeps its current value.
    if (object.value == nullptr) {
        return;
    }
    type = particleparams::readTypeName(object, type, {"Gravity"});
    gravity = particleparams::readVector(object, "gravity", gravity);
    drag = particleparams::readFinite(object, "drag", drag, 0.0f);
}

ParticleBehaviour* BehaviourParam::createBehaviour() const
{
    // Builds a new GravityBehaviour on each call, whatever type holds.
    return new GravityBehaviour(gravity, drag);
}

UString BehaviourParam::toString(const UString& indent) const
{
    UString text(indent);
    text.append("{ type=" + type + ", ");
    particleparams::appendVector(text, "gravity", gravity);
    text.append(", drag=");
    text.append2(drag);
    text.append(" }");
    return text;
}

} // namespace Halix
