#version 330 core
// Tellvik: sandstone under one directional light ("uLightDir" points from the light into the
// scene), with flickering grain ("uNoise") and the part's opacity ("uAlpha").
in vec3 vNormal;
in vec3 vWorldPos;
in vec2 vUv;

uniform sampler2D uTex;
uniform vec3 uLightDir;
uniform float uAlpha;
uniform float uNoise;
uniform float uTime;

out vec4 fragColor;

float hash(vec3 p)
{
    return fract(sin(dot(p, vec3(12.9898, 78.233, 37.719))) * 43758.5453);
}

void main()
{
    vec3 n = normalize(vNormal);
    vec3 l = normalize(-uLightDir);
    float diffuse = max(dot(n, l), 0.0);
    vec3 stone = texture(uTex, vUv).rgb;
    vec3 color = stone * (0.25 + 0.9 * diffuse) * vec3(1.05, 0.95, 0.8);
    // Warmer towards the top of the pyramid.
    color *= 0.8 + 0.4 * clamp(vWorldPos.y / 36.0, 0.0, 1.0);
    float grain = hash(floor(vec3(gl_FragCoord.xy, uTime * 30.0))) - 0.5;
    color += grain * uNoise * 0.3;
    fragColor = vec4(max(color, 0.0), uAlpha);
}
