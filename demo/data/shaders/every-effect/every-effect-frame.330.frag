#version 330 core
// Every-effect demo post-processing: the picture unchanged inside a thin magenta frame that
// pulses brighter on each beat.
in vec2 vUv;

uniform sampler2D iChannel0;
uniform vec2 iResolution;
uniform float uBeatPulse;

out vec4 fragColor;

void main()
{
    vec2 pixel = vUv * iResolution.xy;
    float edge = min(min(pixel.x, pixel.y), min(iResolution.x - pixel.x, iResolution.y - pixel.y));
    vec3 color = texture(iChannel0, vUv).rgb;
    if (edge < 3.0) {
        color = vec3(1.0, 0.0, 1.0) * mix(0.75, 1.0, clamp(uBeatPulse, 0.0, 1.0));
    }
    fragColor = vec4(color, 1.0);
}
