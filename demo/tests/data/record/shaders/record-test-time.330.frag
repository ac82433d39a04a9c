#version 330 core
// Right half: iTime / 2 in red, a fixed 0.5 in green. The left half keeps what is below.
in vec2 vUv;

uniform float iTime;

out vec4 fragColor;

void main()
{
    if (vUv.x < 0.5) {
        discard;
    }
    fragColor = vec4(iTime / 2.0, 0.5, 0.0, 1.0);
}
