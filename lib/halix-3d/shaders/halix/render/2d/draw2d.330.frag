#version 330 core
in vec2 vUv;

uniform sampler2D uTexture;
uniform float uAlpha;

out vec4 fragColor;

void main()
{
    vec4 texel = texture(uTexture, vUv);
    fragColor = vec4(texel.rgb, texel.a * uAlpha);
}
