#version 330 core
// Self-check of the uniform test part: every uniform the part sets is compared with the value the
// part writes (and the frame inputs with those of the check run: a 160 x 90 target rendered at part
// time 2.5 s with a step of 0.25 s, frame 0). Green when all match; otherwise red, with the number
// of the first mismatch in blue (n / 64).
in vec2 vUv;

uniform vec2 testVec2;
uniform vec3 testVec3;
uniform vec4 testVec4;
uniform ivec2 testIVec2;
uniform ivec3 testIVec3;
uniform ivec4 testIVec4;
uniform uvec2 testUVec2;
uniform uvec3 testUVec3;
uniform uvec4 testUVec4;
uniform vec2 testVec2Arr[3];
uniform vec3 testVec3Arr[3];
uniform vec4 testVec4Arr[3];
uniform ivec2 testIVec2Arr[3];
uniform ivec3 testIVec3Arr[3];
uniform ivec4 testIVec4Arr[3];
uniform uvec2 testUVec2Arr[3];
uniform uvec3 testUVec3Arr[3];
uniform uvec4 testUVec4Arr[3];

uniform vec3 iResolution;
uniform float iTime;
uniform float iTimeDelta;
uniform int iFrame;
uniform float iChannelTime[4];
uniform vec3 iChannelResolution[4];
uniform float iSampleRate;
uniform mat4 model;
uniform mat4 view;
uniform mat4 projection;
uniform sampler2D iChannel0;
uniform sampler2D iChannel1;
uniform sampler2D iChannel2;
uniform sampler2D iChannel3;

out vec4 fragColor;

int failed = 0;
int index = 0;

void check(bool ok)
{
    ++index;
    if (!ok && failed == 0) {
        failed = index;
    }
}

bool near(float a, float b) { return abs(a - b) < 1e-4 * max(1.0, abs(b)); }
bool near(vec2 a, vec2 b) { return near(a.x, b.x) && near(a.y, b.y); }
bool near(vec3 a, vec3 b) { return near(a.xy, b.xy) && near(a.z, b.z); }
bool near(vec4 a, vec4 b) { return near(a.xyz, b.xyz) && near(a.w, b.w); }
bool near(mat4 a, mat4 b) { return near(a[0], b[0]) && near(a[1], b[1]) && near(a[2], b[2]) && near(a[3], b[3]); }

// Channel i's resolution entry: zero, or the size of the texture its sampler reads, with z 0.
bool channelEntry(vec3 entry, ivec2 size)
{
    return entry.z == 0.0 && (entry.xy == vec2(0.0) || entry.xy == vec2(size));
}

void main()
{
    check(near(testVec2, vec2(5.1, 7.2)));                                   // 1
    check(near(testVec3, vec3(5.1, 7.2, 9.3)));                              // 2
    check(near(testVec4, vec4(5.1, 7.2, 9.3, 10.4)));                        // 3
    check(testIVec2 == ivec2(5, 7));                                         // 4
    check(testIVec3 == ivec3(5, 7, 9));                                      // 5
    check(testIVec4 == ivec4(5, 7, 9, 10));                                  // 6
    check(testUVec2 == uvec2(5u, 7u));                                       // 7
    check(testUVec3 == uvec3(5u, 7u, 9u));                                   // 8
    check(testUVec4 == uvec4(5u, 7u, 9u, 10u));                              // 9
    for (int i = 0; i < 3; ++i) {
        float f = float(i + 1);
        int n = (i + 1) * 10;
        check(near(testVec2Arr[i], vec2(f + 0.1, f + 0.2)));                 // 10, 19, 28
        check(near(testVec3Arr[i], vec3(f + 0.1, f + 0.2, f + 0.3)));
        check(near(testVec4Arr[i], vec4(f + 0.1, f + 0.2, f + 0.3, f + 0.4)));
        check(testIVec2Arr[i] == ivec2(n + 1, n + 2));
        check(testIVec3Arr[i] == ivec3(n + 1, n + 2, n + 3));
        check(testIVec4Arr[i] == ivec4(n + 1, n + 2, n + 3, n + 4));
        check(testUVec2Arr[i] == uvec2(uint(n + 1), uint(n + 2)));
        check(testUVec3Arr[i] == uvec3(uint(n + 1), uint(n + 2), uint(n + 3)));
        check(testUVec4Arr[i] == uvec4(uint(n + 1), uint(n + 2), uint(n + 3), uint(n + 4)));
    }
    check(iResolution == vec3(160.0, 90.0, 0.0));                            // 37
    check(near(iTime, 2.5));                                                 // 38
    check(near(iTimeDelta, 0.25));                                           // 39
    check(iFrame == 0);                                                      // 40
    check(near(vec4(iChannelTime[0], iChannelTime[1], iChannelTime[2], iChannelTime[3]),
               vec4(1.1, 2.2, 3.3, 4.4)));                                   // 41
    check(channelEntry(iChannelResolution[0], textureSize(iChannel0, 0)));   // 42
    check(channelEntry(iChannelResolution[1], textureSize(iChannel1, 0)));   // 43
    check(channelEntry(iChannelResolution[2], textureSize(iChannel2, 0)));   // 44
    check(channelEntry(iChannelResolution[3], textureSize(iChannel3, 0)));   // 45
    check(iSampleRate == 44100.0);                                           // 46
    check(model == mat4(1.0));                                               // 47
    // Camera at (0, 0, 1) looking along -z: view rows (1,0,0,0), (0,1,0,0), (0,0,-1,1).
    check(near(view, mat4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 1, 1))); // 48
    // Pixels to clip space, y down, view z 0.1..100 (columns).
    check(near(projection, mat4(2.0 / 160.0, 0, 0, 0, 0, -2.0 / 90.0, 0, 0, 0, 0, 2.0 / 99.9, 0,
                                -1, 1, -100.1 / 99.9, 1)));                  // 49

    fragColor = failed == 0 ? vec4(0.0, 1.0, 0.0, 1.0) : vec4(1.0, 0.0, float(failed) / 64.0, 1.0);
}
