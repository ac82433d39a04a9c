#version 330 core
// Test node: half of its first input plus half of its second (the previous frame's result).
in vec2 vUv;
out vec4 fragColor;
uniform sampler2D iChannel0;
uniform sampler2D iChannel1;

void main()
{
    fragColor = vec4(0.5 * texture(iChannel0, vUv).rgb + 0.5 * texture(iChannel1, vUv).rgb, 1.0);
}
