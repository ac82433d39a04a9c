#version 330 core
// Diffuse (unit 0) and specular (unit 1) maps on a displaced grid: the normal comes from the
// surface itself (screen-space derivatives of the world position), facing up. As in
// lightmapsphong3d.330.frag the maps are the surface's colours and the preset gives the shininess.
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUv;

struct Material {
    vec3 ambient;
    vec3 diffuse;
    vec3 specular;
    float shininess;
    sampler2D diffuseTexture;
    sampler2D specularTexture;
};
uniform Material material;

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

// Phong with per-light ambient, diffuse and specular; kd and ks are the surface colours.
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

void main()
{
    vec3 tex = texture(material.diffuseTexture, vUv).rgb;
    vec3 normal = normalize(cross(dFdx(vWorldPos), dFdy(vWorldPos)));
    if (dot(normal, vNormal) < 0.0) {
        normal = -normal;
    }
    vec3 color = shadeLights(vWorldPos, normal, tex, tex, texture(material.specularTexture, vUv).rgb, max(material.shininess, 1.0));
    fragColor = vec4(color, 1.0);
}
