#version 330 core
// A plasma of moving sine waves; "alpha" is the part's keyframed "alpha" track.
in vec2 vUv;

uniform vec3 iResolution;
uniform float iTime;
uniform float alpha;

out vec4 fragColor;

void main()
{
    vec2 p = (vUv - 0.5) * vec2(iResolution.x / iResolution.y, 1.0) * 6.0;
    float v = sin(p.x + iTime) + sin(p.y * 0.8 - iTime * 1.5) + sin(length(p) * 1.5 - iTime);
    fragColor = vec4(0.5 + 0.5 * cos(v + vec3(0.0, 2.0, 4.0)), alpha);
}
