#version 330 core
// Tellvik: the beat-synced background. uVariant picks the pattern (0 rings, 1 bars, 2 tiles,
// anything else plasma); the kick zooms it, the beat pulse strobes it, the bar count turns its hue
// and the beat within the bar lights one quarter of the screen.
in vec2 vUv;

uniform vec3 iResolution;
uniform float iTime;
uniform float uKick;
uniform float uMid;
uniform float uHigh;
uniform float uBeatPulse;
uniform float uBarPhase;
uniform float uColorShift;
uniform float uKickAmt;
uniform float uStrobe;
uniform int uBar;
uniform int uBeatInBar;
uniform int uVariant;

out vec4 fragColor;

vec3 palette(float t)
{
    return 0.5 + 0.5 * cos(6.28318 * (vec3(0.0, 0.33, 0.67) + t));
}

float hash(vec2 p)
{
    return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453);
}

void main()
{
    vec2 p = (vUv - 0.5) * vec2(iResolution.x / iResolution.y, 1.0);
    p *= 1.0 - 0.25 * uKick * uKickAmt;
    float r = length(p);
    float a = atan(p.y, p.x);

    float v;
    if (uVariant == 0) {
        v = 0.5 + 0.5 * sin(30.0 * r - 8.0 * iTime - 6.28318 * uBarPhase);
    } else if (uVariant == 1) {
        v = step(0.5, fract(p.x * 6.0 + uBarPhase * 2.0 + 0.3 * sin(p.y * 4.0 + iTime)));
    } else if (uVariant == 2) {
        vec2 cell = floor(p * 8.0 + vec2(float(uBar), 0.0));
        v = hash(cell + float(uBeatInBar)) * (0.6 + 0.4 * step(0.5, hash(cell)));
    } else {
        v = 0.5 + 0.25 * sin(p.x * 7.0 + iTime) + 0.25 * sin(r * 11.0 - iTime * 1.7 + a * 3.0);
    }

    vec3 color = palette(v * 0.6 + uColorShift + 0.1 * iTime / 8.0) * (0.35 + 0.65 * v);
    color *= 0.5 + 0.5 * uMid;
    color += vec3(0.6, 0.8, 1.0) * uHigh * 0.15 * step(0.97, hash(floor(vUv * iResolution.xy / 4.0) + iTime));

    // The quarter of the screen that belongs to the current beat of the bar.
    int quarter = int(floor(clamp(vUv.x, 0.0, 0.999) * 4.0));
    color += (quarter == uBeatInBar % 4 ? 0.12 : 0.0) * palette(uColorShift + 0.5);

    color = mix(color, vec3(1.0), clamp(uBeatPulse * uStrobe * 0.6, 0.0, 1.0));
    color *= 0.6 + 0.4 * (1.0 - r) + 0.4 * uBeatPulse * uKickAmt;
    fragColor = vec4(color, 1.0);
}
