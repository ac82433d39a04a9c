#version 330 core
in vec2 vUv;
in vec3 vNormal;
in vec3 vWorldPos;

struct Material {
    sampler2D diffuseTexture;
};
uniform Material material;

out vec4 fragColor;

void main()
{
    fragColor = texture(material.diffuseTexture, vUv);
}
