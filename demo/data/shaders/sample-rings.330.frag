#version 330 core
// Sample demo: rings travelling out of the centre.
in vec2 vUv;

uniform vec3 iResolution;
uniform float iTime;
uniform float alpha;

out vec4 fragColor;

void main()
{
    vec2 p = (vUv - 0.5) * vec2(iResolution.x / iResolution.y, 1.0);
    float r = length(p);
    float rings = 0.5 + 0.5 * sin(40.0 * r - 6.0 * iTime);
    vec3 color = mix(vec3(0.05, 0.2, 0.5), vec3(1.0, 0.6, 0.2), rings) * smoothstep(0.9, 0.1, r);
    fragColor = vec4(color, alpha);
}
