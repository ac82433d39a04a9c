#version 330 core
// Positions as they are (no matrices) with their vertex colour.
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 aColor;

out vec4 vColor;

void main()
{
    vColor = aColor;
    gl_Position = vec4(aPosition, 1.0);
}
