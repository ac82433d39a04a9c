#version 330 core
// Night sky for the sky box: a dark blue gradient with a faint nebula band and hashed stars,
// computed from the view direction (the box follows the camera, whose position comes from the
// view matrix), so no texture is needed and the faces meet without seams.
in vec2 vUv;
in vec3 vNormal;
in vec3 vWorldPos;

uniform mat4 view;

out vec4 fragColor;

float hash(vec3 p)
{
    p = fract(p * vec3(443.897, 441.423, 437.195));
    p += dot(p, p.yzx + 19.19);
    return fract((p.x + p.y) * p.z);
}

void main()
{
    mat3 rotation = mat3(view);
    vec3 eye = -(transpose(rotation) * view[3].xyz);
    vec3 dir = normalize(vWorldPos - eye);

    float height = dir.y * 0.5 + 0.5;
    vec3 color = mix(vec3(0.02, 0.02, 0.06), vec3(0.05, 0.08, 0.2), height);
    float band = exp(-pow(dot(dir, normalize(vec3(0.3, 0.8, 0.5))) * 4.0, 2.0));
    color += band * vec3(0.25, 0.1, 0.3) * (0.6 + 0.4 * hash(floor(dir * 40.0)));

    vec3 cell = floor(dir * 220.0);
    float star = step(0.994, hash(cell));
    color += star * vec3(0.9, 0.9, 1.0) * (0.5 + 0.5 * hash(cell + 7.0));
    fragColor = vec4(color, 1.0);
}
