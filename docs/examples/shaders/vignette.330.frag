#version 330 core
// Darkens the corners of the frame by "strength"; brightens it on every beat.
in vec2 vUv;

uniform sampler2D iChannel0;
uniform float uBeatPulse;
uniform float strength;

out vec4 fragColor;

void main()
{
    vec3 color = texture(iChannel0, vUv).rgb;
    float edge = smoothstep(0.2, 0.75, length(vUv - 0.5));
    fragColor = vec4(color * (1.0 - strength * edge) * (1.0 + 0.3 * uBeatPulse), 1.0);
}
