#version 330 core
// A shader-toy fragment shader that takes uniforms of its own besides the part's: the editor lists
// those. Every uniform is used so that none is dropped by the driver.
in vec2 vUv;

uniform vec3 iResolution;
uniform float iTime;
uniform float glow;
uniform vec3 tint;
uniform int steps;
uniform float weights[3];

out vec4 fragColor;

void main()
{
    float used = iResolution.x + iTime + glow + tint.r + tint.g + tint.b + float(steps) + weights[0] + weights[1] +
                 weights[2];
    fragColor = vec4(vUv, fract(used), 1.0);
}
