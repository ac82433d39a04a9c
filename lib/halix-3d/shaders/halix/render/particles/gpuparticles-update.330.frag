#version 330 core
// Never runs: the update pass discards rasterisation. Present because a program needs a fragment
// stage on some drivers.
out vec4 fragColor;

void main()
{
    fragColor = vec4(0.0);
}
