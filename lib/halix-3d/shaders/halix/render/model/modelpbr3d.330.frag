#version 330 core
// Metallic-roughness shading of glTF materials under the scene's lights, then tone mapping
// (uTonemap 0 none, 1 Reinhard, 2 ACES).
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
struct SpotLight {
    vec3 position;
    vec3 direction;
    float cutOff;
    float outerCutOff;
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
uniform SpotLight spotLights[10];
uniform vec3 viewPos;

// Phong approximation of the metallic-roughness model.
vec3 shadeLights(vec3 position, vec3 normal, vec3 ka, vec3 kd, vec3 ks, float shininess)
{
    vec3 n = normalize(normal);
    vec3 toEye = normalize(viewPos - position);
    vec3 result = vec3(0.0);
    for (int i = 0; i < min(directionalLightsCount, 2); ++i) {
        vec3 l = normalize(-directionalLights[i].direction);
        float diff = max(dot(n, l), 0.0);
        float spec = diff > 0.0 ? pow(max(dot(toEye, reflect(-l, n)), 0.0), shininess) : 0.0;
        result += directionalLights[i].ambient * ka + directionalLights[i].diffuse * diff * kd +
                  directionalLights[i].specular * spec * ks;
    }
    for (int i = 0; i < min(pointLightsCount, 10); ++i) {
        vec3 d = pointLights[i].position - position;
        float dist = length(d);
        vec3 l = d / max(dist, 1e-6);
        float att = 1.0 / max(pointLights[i].constant + pointLights[i].linear * dist +
                              pointLights[i].quadratic * dist * dist, 1e-6);
        float diff = max(dot(n, l), 0.0);
        float spec = diff > 0.0 ? pow(max(dot(toEye, reflect(-l, n)), 0.0), shininess) : 0.0;
        result += att * (pointLights[i].ambient * ka + pointLights[i].diffuse * diff * kd +
                         pointLights[i].specular * spec * ks);
    }
    for (int i = 0; i < min(spotLightsCount, 10); ++i) {
        vec3 d = spotLights[i].position - position;
        float dist = length(d);
        vec3 l = d / max(dist, 1e-6);
        float att = 1.0 / max(spotLights[i].constant + spotLights[i].linear * dist +
                              spotLights[i].quadratic * dist * dist, 1e-6);
        float theta = dot(l, normalize(-spotLights[i].direction));
        float cone = clamp((theta - spotLights[i].outerCutOff) /
                           max(spotLights[i].cutOff - spotLights[i].outerCutOff, 1e-6), 0.0, 1.0);
        float diff = max(dot(n, l), 0.0);
        float spec = diff > 0.0 ? pow(max(dot(toEye, reflect(-l, n)), 0.0), shininess) : 0.0;
        result += att * (spotLights[i].ambient * ka + cone * (spotLights[i].diffuse * diff * kd +
                                                              spotLights[i].specular * spec * ks));
    }
    return result;
}

out vec4 fragColor;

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
    float metallic = clamp(uMetallicFactor, 0.0, 1.0);
    float roughness = clamp(uRoughnessFactor, 0.04, 1.0);
    vec3 kd = base.rgb * (1.0 - metallic);
    vec3 ks = mix(vec3(0.04), base.rgb, metallic);
    float shininess = 2.0 / (roughness * roughness * roughness * roughness) - 2.0;
    vec3 color = shadeLights(vWorldPos, vNormal, base.rgb, kd, ks, max(shininess, 1.0));
    if (uTonemap == 1) {
        color = color / (1.0 + color);
    } else if (uTonemap == 2) {
        color = aces(color);
    }
    fragColor = vec4(color, base.a * alpha);
}
