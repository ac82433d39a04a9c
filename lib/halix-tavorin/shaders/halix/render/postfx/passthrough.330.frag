#version 330 core
// Copies iChannel0 texel for texel at the target's resolution.
in vec2 vUv;

uniform sampler2D iChannel0;
uniform vec2 iResolution;

out vec4 fragColor;

void main()
{
    vec2 uv = iResolution.x > 0.0 && iResolution.y > 0.0 ? gl_FragCoord.xy / iResolution : vUv;
    fragColor = texture(iChannel0, uv);
}
