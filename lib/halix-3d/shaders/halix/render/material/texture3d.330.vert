#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;

uniform mat4 model;
uniform mat4 view;
uniform mat4 projection;

out vec2 vUv;
out vec3 vNormal;
out vec3 vWorldPos;

void main()
{
    vec4 world = model * vec4(aPosition, 1.0);
    vUv = aUv;
    vNormal = mat3(transpose(inverse(model))) * aNormal;
    vWorldPos = world.xyz;
    gl_Position = projection * view * world;
}
