#version 330 core
// A unit quad (corners -0.5..0.5, v = 0 on top) placed by the sprite's model matrix; uUvRect
// (u, v, width, height) picks the animation frame.
layout(location = 0) in vec2 aPosition;
layout(location = 2) in vec2 aUv;

uniform mat4 model;
uniform mat4 view;
uniform mat4 projection;
uniform vec4 uUvRect;

out vec2 vUv;

void main()
{
    vUv = uUvRect.xy + aUv * uUvRect.zw;
    gl_Position = projection * view * model * vec4(aPosition, 0.0, 1.0);
}
