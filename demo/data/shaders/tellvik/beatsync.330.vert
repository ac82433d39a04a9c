#version 330 core
// Full-screen quad in pixel coordinates (0..w, 0..h); vUv runs 0..1 with v up.
layout(location = 0) in vec3 aPosition;

uniform mat4 model;
uniform mat4 view;
uniform mat4 projection;
uniform vec3 iResolution;

out vec2 vUv;

void main()
{
    vUv = aPosition.xy / iResolution.xy;
    gl_Position = projection * view * model * vec4(aPosition, 1.0);
}
