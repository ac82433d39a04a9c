#version 330 core
// Snake skin: body colour with a diamond pattern along the back, a pale belly, two eyes near the
// snout and a glossy highlight; the outline pass paints everything in uOutlineColor.

in vec3 vNormal;
in vec3 vWorldPos;
in vec2 vBody;

uniform float uBodyLength;
uniform float uRadius;
uniform float uPatternRepeats;
uniform float uEyes;
uniform float uPattern;
uniform float uGlint;
uniform vec3 uCameraPos;
uniform vec3 uBodyColor;
uniform vec3 uPatternColor;
uniform vec3 uBellyColor;
uniform vec3 uOutlineColor;
uniform float uOutlinePass;

out vec4 fragColor;

void main()
{
    if (uOutlinePass > 0.5) {
        fragColor = vec4(uOutlineColor, 1.0);
        return;
    }

    float u = vBody.x;
    float theta = vBody.y * 6.2831853;
    float back = cos(theta); // 1 on the back, -1 on the belly
    vec3 n = normalize(vNormal);

    vec3 color = uBodyColor;

    // Diamonds along the back, fading out on the head and the last of the tail.
    float cell = abs(fract(u * uPatternRepeats) - 0.5) * 2.0;
    float fromBack = acos(clamp(back, -1.0, 1.0)) / 3.1415927;
    float diamond = 1.0 - smoothstep(0.55, 0.62, cell + fromBack * 1.7);
    diamond *= smoothstep(0.07, 0.1, u) * (1.0 - smoothstep(0.9, 0.97, u));
    color = mix(color, uPatternColor, diamond * uPattern);

    color = mix(color, uBellyColor, smoothstep(-0.3, -0.55, back));

    // Eyes on the upper sides, just behind the snout: dark with a small white spot.
    float along = (u - 0.028) * uBodyLength;
    float around = (abs(theta - 3.1415927) - 2.05) * uRadius;
    float eye = length(vec2(along, around)) / (0.2 * uRadius);
    color = mix(color, vec3(0.02), (1.0 - smoothstep(0.85, 1.0, eye)) * uEyes);
    float spot = length(vec2(along + 0.05 * uRadius, around - 0.05 * uRadius)) / (0.06 * uRadius);
    color = mix(color, vec3(1.0), (1.0 - smoothstep(0.8, 1.0, spot)) * uEyes);

    vec3 light = normalize(vec3(-0.4, 0.8, 0.6));
    vec3 toEye = normalize(uCameraPos - vWorldPos);
    float diffuse = 0.35 + 0.65 * max(dot(n, light), 0.0);
    float highlight = pow(max(dot(reflect(-light, n), toEye), 0.0), 24.0) * 0.5 * uGlint;
    fragColor = vec4(color * diffuse + vec3(highlight), 1.0);
}
