#version 330 core
// Camera-facing quads, one instance per particle; size and colour follow the particle's age.
layout(location = 0) in vec4 aPosAge;
layout(location = 1) in vec4 aVelLife;

uniform mat4 view;
uniform mat4 projection;
uniform float uSizeStart;
uniform float uSizeEnd;
uniform vec4 uColorStart;
uniform vec4 uColorEnd;

out vec2 vUv;
out vec4 vColor;

const vec2 corners[6] = vec2[](vec2(-0.5, -0.5), vec2(0.5, -0.5), vec2(0.5, 0.5),
                               vec2(-0.5, -0.5), vec2(0.5, 0.5), vec2(-0.5, 0.5));

void main()
{
    float t = clamp(aPosAge.w / max(aVelLife.w, 1e-4), 0.0, 1.0);
    float size = mix(uSizeStart, uSizeEnd, t);
    vec2 corner = corners[gl_VertexID % 6];
    vec4 centre = view * vec4(aPosAge.xyz, 1.0);
    // Not yet born (negative age): collapsed to nothing.
    float visible = aPosAge.w >= 0.0 ? 1.0 : 0.0;
    vec4 viewPos = centre + vec4(corner * size * visible, 0.0, 0.0);
    vUv = vec2(corner.x + 0.5, 0.5 - corner.y);
    vColor = mix(uColorStart, uColorEnd, t);
    gl_Position = projection * viewPos;
}
