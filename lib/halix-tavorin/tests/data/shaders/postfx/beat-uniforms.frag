#version 330 core
// Test node: writes the beat pulse to red and a custom vec3 to green and blue. uIgnored is never
// set: it must stay 0.
out vec4 fragColor;
uniform float uBeatPulse;
uniform vec3 uTint;
uniform float uIgnored;

void main()
{
    fragColor = vec4(uBeatPulse, uTint.y, uTint.z + uIgnored, 1.0);
}
