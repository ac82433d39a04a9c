#version 330 core
// Pixel-space quad of a shader layer; vUv runs 0..1 over the render target, v up. It is taken from
// the clip-space position, so it holds for a part's y-down pixel projection as well as a y-up one.
layout(location = 0) in vec3 aPosition;

uniform mat4 model;
uniform mat4 view;
uniform mat4 projection;

out vec2 vUv;

void main()
{
    gl_Position = projection * view * model * vec4(aPosition, 1.0);
    vUv = gl_Position.xy / gl_Position.w * 0.5 + 0.5;
}
