#version 330 core
// Tellvik: the stone pyramid. World-space normal and position for the fragment shader.
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;

uniform mat4 model;
uniform mat4 view;
uniform mat4 projection;

out vec3 vNormal;
out vec3 vWorldPos;
out vec2 vUv;

void main()
{
    vec4 world = model * vec4(aPosition, 1.0);
    vNormal = mat3(model) * aNormal;
    vWorldPos = world.xyz;
    vUv = aUv;
    gl_Position = projection * view * world;
}
