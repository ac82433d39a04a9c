#version 330 core
// A grid displaced along y by a heightmap (unit 2): heightmap(uv) x uHeightScale x 0.1 world units,
// two samples (offsets A and B) cross-faded by uMixB, plus a travelling wave (uWave: amplitude,
// frequency, time). The normal is rebuilt per fragment from the displaced surface
// (heightmapphong3d.330.frag), since the grid's spacing is not known here.
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;

uniform mat4 model;
uniform mat4 view;
uniform mat4 projection;
uniform sampler2D uHeightmap;
uniform float uHeightScale;
uniform vec2 uUvOffsetA;
uniform vec2 uUvOffsetB;
uniform float uMixB;
uniform vec3 uWave;

out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUv;

float heightAt(vec2 uv)
{
    float a = texture(uHeightmap, uv + uUvOffsetA).r;
    float b = texture(uHeightmap, uv + uUvOffsetB).r;
    float wave = uWave.x * sin(6.2831853 * uWave.y * uv.x - 2.0 * uWave.z);
    return mix(a, b, uMixB) * uHeightScale * 0.1 + wave;
}

void main()
{
    vec3 position = aPosition + vec3(0.0, heightAt(aUv), 0.0);
    vec4 world = model * vec4(position, 1.0);
    vWorldPos = world.xyz;
    vNormal = mat3(transpose(inverse(model))) * aNormal;
    vUv = aUv;
    gl_Position = projection * view * world;
}
