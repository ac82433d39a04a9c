#version 330 core
// Default shader layer: a slowly moving colour gradient, mixed with channel 0 when one is bound.
// Channel images are stored top row first, so v is flipped to show them upright.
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
uniform sampler2D iChannel2;
uniform sampler2D iChannel3;
uniform float iSampleRate;

out vec4 fragColor;

void main()
{
    vec3 color = 0.5 + 0.5 * cos(iTime + vUv.xyx + vec3(0.0, 2.0, 4.0));
    if (iChannelResolution[0].x > 0.0 && iChannelResolution[0].y > 0.0) {
        vec3 channel = texture(iChannel0, vec2(vUv.x, 1.0 - vUv.y)).rgb;
        color = mix(color, channel, 0.5);
    }
    fragColor = vec4(color, alpha);
}
