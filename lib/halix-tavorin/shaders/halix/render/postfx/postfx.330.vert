#version 330 core
// Full-screen pass: a quad already in normalised device coordinates.
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec2 aUv;

out vec2 vUv;

void main()
{
    vUv = aUv;
    gl_Position = vec4(aPosition, 1.0);
}
