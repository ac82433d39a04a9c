#version 330 core
// One transform-feedback step of the fountain. A slot whose age reached its life is born again at
// the emitter with values from a hash of (slot, step, seed); slots start with negative ages so the
// births are spread over the first life span.
layout(location = 0) in vec4 aPosAge;
layout(location = 1) in vec4 aVelLife;

uniform float uDt;
uniform float uTime;
uniform int uSeed;
uniform vec3 uEmitterPosition;
uniform vec3 uEmitterPositionSpread;
uniform vec3 uVelocity;
uniform vec3 uVelocitySpread;
uniform vec3 uGravity;
uniform float uLifeMin;
uniform float uLifeMax;

out vec4 vPosAge;
out vec4 vVelLife;

uint hash(uint x)
{
    x ^= x >> 16u;
    x *= 0x7feb352du;
    x ^= x >> 15u;
    x *= 0x846ca68bu;
    x ^= x >> 16u;
    return x;
}

// Uniform in [-1, 1).
float signedRandom(inout uint state)
{
    state = hash(state);
    return float(state >> 8u) / 8388608.0 - 1.0;
}

void main()
{
    vec3 position = aPosAge.xyz;
    float age = aPosAge.w + uDt;
    vec3 velocity = aVelLife.xyz;
    float life = aVelLife.w;
    if (age >= life) {
        uint state = hash(uint(gl_VertexID) * 747796405u + uint(uSeed)) ^ hash(floatBitsToUint(uTime));
        position = uEmitterPosition + uEmitterPositionSpread * vec3(signedRandom(state), signedRandom(state), signedRandom(state));
        velocity = uVelocity + uVelocitySpread * vec3(signedRandom(state), signedRandom(state), signedRandom(state));
        life = mix(uLifeMin, uLifeMax, 0.5 + 0.5 * signedRandom(state));
        age = max(age - aVelLife.w, 0.0);
        if (aVelLife.w <= 0.0) {
            age = 0.0;
        }
    } else if (age > 0.0) {
        float step = min(uDt, age);
        velocity += uGravity * step;
        position += velocity * step;
    }
    vPosAge = vec4(position, age);
    vVelLife = vec4(velocity, life);
}
