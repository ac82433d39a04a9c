#version 330 core
// Sample demo post-processing: brightens the frame on every kick and darkens the corners.
in vec2 vUv;

uniform sampler2D iChannel0;
uniform float uKick;
uniform float uBeatPulse;
uniform float strength;

out vec4 fragColor;

void main()
{
    vec3 color = texture(iChannel0, vUv).rgb;
    float vignette = smoothstep(0.95, 0.35, length(vUv - 0.5));
    color *= (1.0 + strength * max(uKick, uBeatPulse)) * mix(0.6, 1.0, vignette);
    fragColor = vec4(color, 1.0);
}
