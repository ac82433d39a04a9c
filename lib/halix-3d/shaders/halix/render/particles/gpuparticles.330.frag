#version 330 core
in vec2 vUv;
in vec4 vColor;

uniform int uHasTexture;
uniform sampler2D uTexture;

out vec4 fragColor;

void main()
{
    vec4 color = vColor;
    if (uHasTexture != 0) {
        color *= texture(uTexture, vUv);
    } else {
        // A soft round point without a texture.
        float d = length(vUv - 0.5) * 2.0;
        color.a *= clamp(1.0 - d, 0.0, 1.0);
    }
    if (color.a < 1.0 / 255.0) {
        discard;
    }
    fragColor = color;
}
