#version 330 core
// Default post-processing node: shows its first input unchanged.
in vec2 vUv;

uniform sampler2D iChannel0;

out vec4 fragColor;

void main()
{
    fragColor = texture(iChannel0, vUv);
}
