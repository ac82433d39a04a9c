#version 330 core
// Test node: the negative of its first input.
in vec2 vUv;
out vec4 fragColor;
uniform sampler2D iChannel0;

void main()
{
    fragColor = vec4(1.0 - texture(iChannel0, vUv).rgb, 1.0);
}
