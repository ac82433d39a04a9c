#version 330 core
// Sample demo: a soft plasma of three moving sine fields.
in vec2 vUv;

uniform vec3 iResolution;
uniform float iTime;
uniform float alpha;

out vec4 fragColor;

void main()
{
    vec2 p = (vUv - 0.5) * vec2(iResolution.x / iResolution.y, 1.0) * 4.0;
    float v = sin(p.x + iTime) + sin(0.7 * p.y - 1.3 * iTime) + sin(length(p + vec2(sin(iTime), cos(0.8 * iTime))) * 2.0);
    vec3 color = 0.5 + 0.5 * cos(v * 1.2 + iTime * 0.5 + vec3(0.0, 2.1, 4.2));
    fragColor = vec4(color, alpha);
}
