#version 330 core
// One textured rectangle: the corner (0..1, y up) is placed by uMvp; uUvRect = (u0, v0, du, dv).
layout(location = 0) in vec2 aPosition;

uniform mat4 uMvp;
uniform vec4 uUvRect;

out vec2 vUv;

void main()
{
    vUv = uUvRect.xy + aPosition * uUvRect.zw;
    gl_Position = uMvp * vec4(aPosition, 0.0, 1.0);
}
