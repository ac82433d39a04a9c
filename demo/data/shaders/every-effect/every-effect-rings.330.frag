#version 330 core
// Every-effect demo Shadertoy slot: green rings around the centre on a dark blue ground.
uniform vec3 iResolution;
uniform float iTime;

out vec4 fragColor;

void main()
{
    vec2 uv = (gl_FragCoord.xy - 0.5 * iResolution.xy) / iResolution.y;
    float ring = step(0.5, fract(length(uv) * 6.0 - iTime));
    fragColor = vec4(mix(vec3(0.0, 0.0, 0.3), vec3(0.0, 1.0, 0.0), ring), 1.0);
}
