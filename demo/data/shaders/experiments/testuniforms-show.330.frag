#version 330 core
// The uniform test part shown in the experiments demo: channel 0 (v flipped: images are stored top
// row first) behind moving stripes coloured by the test vectors; magenta when channel 0 has no size.
in vec2 vUv;

uniform float iTime;
uniform vec3 iResolution;
uniform vec3 iChannelResolution[4];
uniform sampler2D iChannel0;
uniform vec4 testVec4;
uniform ivec3 testIVec3;
uniform uvec2 testUVec2;

out vec4 fragColor;

void main()
{
    if (iChannelResolution[0].x + iChannelResolution[1].x + iChannelResolution[2].x + iChannelResolution[3].x == 0.0) {
        fragColor = vec4(1.0, 0.0, 1.0, 1.0);
        return;
    }
    vec4 image = texture(iChannel0, vec2(vUv.x, 1.0 - vUv.y));
    vec3 tint = vec3(testVec4.xyz / testVec4.w) * vec3(testIVec3) / 9.0 * float(testUVec2.x) / 5.0;
    float stripe = step(0.5, fract(vUv.x * 6.0 + vUv.y * iResolution.y / iResolution.x * 3.0 - iTime * 0.5));
    fragColor = vec4(mix(image.rgb, tint, 0.35 * stripe), 1.0);
}
