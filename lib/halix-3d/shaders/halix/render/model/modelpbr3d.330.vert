#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 4) in vec4 aTangent;

uniform mat4 model;
uniform mat4 view;
uniform mat4 projection;

out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUv;
out vec4 vTangent;

void main()
{
    vec4 world = model * vec4(aPosition, 1.0);
    mat3 normalMatrix = mat3(transpose(inverse(model)));
    vWorldPos = world.xyz;
    vNormal = normalize(normalMatrix * aNormal);
    vTangent = vec4(normalize(mat3(model) * aTangent.xyz), aTangent.w);
    vUv = aUv;
    gl_Position = projection * view * world;
}
