#version 330 core
// Tellvik: the head under one hard directional light. Lambert and Blinn-Phong from the model's
// base colour, a harsh contrast curve ("uHarsh" 0 soft .. 1 hard), animated grain ("uNoise"),
// then the tone mapping chosen by "uTonemap" (0 none, 1 Reinhard, 2 ACES).
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUv;
in vec4 vTangent;

uniform sampler2D uBaseColorTexture;
uniform int uHasBaseColorTexture;
uniform vec4 uBaseColorFactor;
uniform float uMetallicFactor;
uniform float uRoughnessFactor;
uniform int uTonemap;
uniform float alpha;
uniform float uNoise;
uniform float uHarsh;
uniform float uTime;
uniform vec3 viewPos;

struct DirectionalLight {
    vec3 direction;
    vec3 ambient;
    vec3 diffuse;
    vec3 specular;
};
struct PointLight {
    vec3 position;
    float constant;
    float linear;
    float quadratic;
    vec3 ambient;
    vec3 diffuse;
    vec3 specular;
};
uniform int directionalLightsCount;
uniform DirectionalLight directionalLights[2];
uniform int pointLightsCount;
uniform PointLight pointLights[10];
uniform int spotLightsCount;

out vec4 fragColor;

float hash(vec3 p)
{
    return fract(sin(dot(p, vec3(12.9898, 78.233, 37.719))) * 43758.5453);
}

vec3 aces(vec3 x)
{
    return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
}

void main()
{
    vec4 base = uBaseColorFactor;
    if (uHasBaseColorTexture != 0) {
        base *= texture(uBaseColorTexture, vUv);
    }
    float roughness = clamp(uRoughnessFactor, 0.05, 1.0);
    float shininess = mix(96.0, 8.0, roughness);
    vec3 n = normalize(vNormal);
    vec3 toEye = normalize(viewPos - vWorldPos);

    vec3 color = vec3(0.0);
    for (int i = 0; i < min(directionalLightsCount, 2); ++i) {
        vec3 l = normalize(-directionalLights[i].direction);
        float diff = max(dot(n, l), 0.0);
        // Harsh light: the diffuse term is pushed towards a hard terminator.
        diff = mix(diff, smoothstep(0.15, 0.35, diff), clamp(uHarsh, 0.0, 1.0));
        vec3 h = normalize(l + toEye);
        float spec = diff > 0.0 ? pow(max(dot(n, h), 0.0), shininess) : 0.0;
        color += directionalLights[i].ambient * base.rgb + directionalLights[i].diffuse * diff * base.rgb +
                 directionalLights[i].specular * spec * (1.0 - 0.5 * uMetallicFactor);
    }
    for (int i = 0; i < min(pointLightsCount, 10); ++i) {
        vec3 d = pointLights[i].position - vWorldPos;
        float dist = length(d);
        float att = 1.0 / max(pointLights[i].constant + pointLights[i].linear * dist +
                              pointLights[i].quadratic * dist * dist, 1e-6);
        float diff = max(dot(n, d / max(dist, 1e-6)), 0.0);
        vec3 h = normalize(d / max(dist, 1e-6) + toEye);
        float spec = diff > 0.0 ? pow(max(dot(n, h), 0.0), shininess) : 0.0;
        color += att * ((pointLights[i].ambient + pointLights[i].diffuse * diff) * base.rgb +
                        pointLights[i].specular * spec);
    }
    // Rim light so the silhouette reads against dark backgrounds; no spot lights in this part.
    color += vec3(0.25, 0.3, 0.4) * pow(1.0 - max(dot(n, toEye), 0.0), 3.0) * float(1 - min(spotLightsCount, 1));

    float grain = hash(floor(gl_FragCoord.xyz) + vec3(floor(uTime * 24.0))) - 0.5;
    color += grain * uNoise * 0.25;

    if (uTonemap == 1) {
        color = color / (1.0 + color);
    } else if (uTonemap == 2) {
        color = aces(color);
    }
    fragColor = vec4(max(color, 0.0), base.a * alpha);
}
