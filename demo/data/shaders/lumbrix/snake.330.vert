#version 330 core
// The snake's body: the grid's uv is (u along the body, head at 0; v around it). Each ring of the
// grid sits on the travelling path at arc length uHeadArc - u * uBodyLength and is widened to the
// body's radius profile; the outline pass pushes it out by uOutlineExpand.

layout(location = 2) in vec2 aUv;

uniform mat4 view;
uniform mat4 projection;
uniform float uHeadArc;
uniform float uBodyLength;
uniform float uRadius;
uniform float uAmpY;
uniform float uFreqY;
uniform float uPhaseY;
uniform float uDrift;
uniform float uDriftY;
uniform float uAmpX;
uniform float uFreqX;
uniform float uPhaseX;
uniform float uBaseY;
uniform float uBaseZ;
uniform float uDepthWobble;
uniform float uOutlineExpand;

out vec3 vNormal;
out vec3 vWorldPos;
out vec2 vBody;

vec3 pathAt(float a)
{
    return vec3(a * uDrift + uAmpX * sin(uFreqX * a + uPhaseX),
                uBaseY + a * uDriftY + uAmpY * sin(uFreqY * a + uPhaseY),
                uBaseZ + uDepthWobble * sin(0.5 * uFreqY * a + uPhaseY));
}

// 0 at the tip of the snout, a rounded head with a slight neck, tapering to a thin tail.
float bodyProfile(float u)
{
    float snout = clamp(u / 0.03, 0.0, 1.0);
    float head = sqrt(snout * (2.0 - snout));
    float neck = 1.0 + 0.2 * exp(-pow((u - 0.035) / 0.018, 2.0)) - 0.12 * exp(-pow((u - 0.075) / 0.022, 2.0));
    float tail = 1.0 - 0.94 * smoothstep(0.3, 1.0, u);
    return head * neck * tail;
}

void main()
{
    float u = aUv.x;
    float theta = aUv.y * 6.2831853;
    float a = uHeadArc - u * uBodyLength;

    vec3 centre = pathAt(a);
    vec3 forward = pathAt(a + 0.01) - pathAt(a - 0.01);
    forward = length(forward) > 1e-6 ? normalize(forward) : vec3(1.0, 0.0, 0.0);
    vec3 side = cross(vec3(0.0, 0.0, 1.0), forward);
    side = length(side) > 1e-6 ? normalize(side) : vec3(0.0, 1.0, 0.0);
    vec3 depth = cross(forward, side);
    // The back is turned 55 degrees from the path's up side towards the viewer (+z), so the side
    // camera sees the pattern and the eyes on the body rather than on its silhouette.
    vec3 up = side * 0.5736 + depth * 0.8192;
    depth = depth * 0.5736 - side * 0.8192;
    side = up;

    // theta 0 is the back, pi the belly; the ring turns so that the grid's front faces look out.
    vec3 normal = side * cos(theta) - depth * sin(theta);
    vec3 world = centre + normal * (uRadius * bodyProfile(u) + uOutlineExpand);

    vNormal = normal;
    vWorldPos = world;
    vBody = vec2(u, aUv.y);
    gl_Position = projection * view * vec4(world, 1.0);
}
