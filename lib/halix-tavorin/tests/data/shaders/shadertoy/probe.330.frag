#version 330 core
// Read-back probe of the shader-toy part: channel 0 shown upright (v flipped: images are stored top
// row first). Every other uniform the part sets is used in a test the driver cannot fold away, so
// none of them is dropped and each can be read back from the program.
in vec2 vUv;

uniform vec3 iResolution;
uniform float iTime;
uniform float iTimeDelta;
uniform int iFrame;
uniform float alpha;
uniform float iChannelTime[4];
uniform vec3 iChannelResolution[4];
uniform sampler2D iChannel0;
uniform sampler2D iChannel1;
uniform float iSampleRate;

out vec4 fragColor;

void main()
{
    float used = iResolution.x + iResolution.y + iResolution.z + iTime + iTimeDelta + float(iFrame) + alpha +
                 iSampleRate + texture(iChannel1, vUv).r;
    for (int i = 0; i < 4; ++i) {
        used += iChannelTime[i] + iChannelResolution[i].x + iChannelResolution[i].y + iChannelResolution[i].z;
    }
    fragColor = vec4(texture(iChannel0, vec2(vUv.x, 1.0 - vUv.y)).rgb, 1.0);
    if (used < -1e30) {
        fragColor = vec4(1.0, 0.0, 1.0, 1.0);
    }
}
