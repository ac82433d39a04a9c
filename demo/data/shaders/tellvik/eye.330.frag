#version 330 core
// Tellvik: one eye looking around. uGaze moves the iris (in screen heights), uBeat widens the
// pupil and brightens the iris, uAlpha fades the whole picture; outside the lids the earlier parts
// show through a dark veil.
in vec2 vUv;

uniform vec3 iResolution;
uniform float iTime;
uniform vec2 uGaze;
uniform float uBeat;
uniform float uAlpha;

out vec4 fragColor;

float hash(vec2 p)
{
    return fract(sin(dot(p, vec2(12.9898, 78.233))) * 43758.5453);
}

void main()
{
    vec2 p = (vUv - 0.5) * vec2(iResolution.x / iResolution.y, 1.0);

    // Lids: two arcs meeting at the corners; a slow blink every few seconds.
    float blink = 1.0 - 0.9 * smoothstep(0.0, 0.08, 0.08 - abs(mod(iTime, 5.3) - 0.08));
    float open = 0.28 * blink * (1.0 - (p.x * p.x) / (0.62 * 0.62));
    float lid = smoothstep(0.0, 0.01, open - abs(p.y));

    vec2 q = p - uGaze * 2.0;
    float r = length(q);
    float angle = atan(q.y, q.x);

    // Sclera with faint veins, iris fibres, pupil.
    vec3 sclera = vec3(0.92, 0.88, 0.86) - 0.25 * smoothstep(0.2, 0.6, length(p) * 1.2);
    sclera -= vec3(0.0, 0.3, 0.3) * step(0.985, hash(floor(vec2(angle * 40.0, r * 60.0)))) * smoothstep(0.2, 0.5, r);
    float fibres = 0.5 + 0.5 * sin(angle * 48.0 + 6.0 * r + iTime * 0.3);
    vec3 iris = mix(vec3(0.05, 0.25, 0.3), vec3(0.35, 0.75, 0.55), fibres * (0.6 + 0.4 * uBeat));
    iris *= 0.7 + 0.6 * smoothstep(0.16, 0.05, r);
    float pupilRadius = 0.045 + 0.03 * uBeat;
    vec3 color = sclera;
    color = mix(color, iris, smoothstep(0.165, 0.155, r));
    color = mix(color, vec3(0.01), smoothstep(pupilRadius + 0.005, pupilRadius, r));
    // Highlight.
    color += vec3(1.0) * smoothstep(0.025, 0.015, length(q - vec2(0.05, 0.05)));

    vec4 inside = vec4(color, 1.0);
    vec4 outside = vec4(vec3(0.02, 0.0, 0.03) * (1.0 + uBeat), 0.55);
    vec4 result = mix(outside, inside, lid);
    fragColor = vec4(result.rgb, result.a * uAlpha);
}
