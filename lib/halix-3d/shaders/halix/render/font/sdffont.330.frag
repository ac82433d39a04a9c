#version 330 core
// Signed-distance text. The three marked sections may be replaced by demo snippets; each begin
// marker stands alone at the end of its line and the sections keep this order.
in vec2 vUv;
in vec2 vLocal;

uniform sampler2D uSdf;
uniform float alpha;
uniform float uWeight;
uniform float uOutlineWidth;
uniform int uStyle;
uniform vec4 uFillColor;
uniform vec4 uOutlineColor;
uniform float iTime;
uniform vec2 iResolution;

out vec4 fragColor;

void main()
{
    float d = texture(uSdf, vUv).r;
    float w = max(fwidth(d) * 0.75, 1e-4);
    vec4 fillColor = vec4(0.0);
    vec4 outlineColor = vec4(0.0);
    float visibility = 1.0;

    //BEGIN_FILL
    float edge = 1.0 - uWeight;
    fillColor = vec4(uFillColor.rgb, uFillColor.a * smoothstep(edge - w, edge + w, d));
    //END_FILL

    //BEGIN_OUTLINE
    float inner = 1.0 - uWeight;
    float outer = inner - uOutlineWidth;
    float band = smoothstep(outer - w, outer + w, d) * (1.0 - smoothstep(inner - w, inner + w, d));
    outlineColor = vec4(uOutlineColor.rgb, uOutlineColor.a * band);
    //END_OUTLINE

    //BEGIN_VISIBILITY
    visibility = 1.0;
    //END_VISIBILITY

    vec4 color;
    if (uStyle == 1) {
        color = outlineColor;
    } else if (uStyle == 2) {
        // Outline under the fill.
        color = vec4(mix(outlineColor.rgb, fillColor.rgb, fillColor.a), fillColor.a + outlineColor.a * (1.0 - fillColor.a));
    } else {
        color = fillColor;
    }
    color.a *= visibility * alpha;
    if (color.a < 1.0 / 255.0) {
        discard;
    }
    fragColor = color;
}
