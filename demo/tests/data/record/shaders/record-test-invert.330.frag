#version 330 core
// Post-processing node of the record test: the inverted scene.
in vec2 vUv;

uniform sampler2D iChannel0;

out vec4 fragColor;

void main()
{
    fragColor = vec4(1.0 - texture(iChannel0, vUv).rgb, 1.0);
}
